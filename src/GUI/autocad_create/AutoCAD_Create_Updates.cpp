/*
 * Checks for a newer version on request and lets the user open its download page. The endpoint and
 * the running version both come from AppSettings, and UpdateCheck fetches and turns the fetch into
 * a decision that carries its own title and text. Any result other than an available update is
 * only shown to the user. The download address is checked before the desktop opens it.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "GUI/appsettings.h"
#include "GUI/updatecheck/updatecheck.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QUrl>

namespace {

// A plain message with only an OK button; the empty pixmap keeps the box without an icon.
void ShowInformation(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setIconPixmap(QPixmap());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void AutoCAD_Create::CheckUpdates()
{
    const AppSettings settings;
    const UpdateCheck::FetchResult fetched = UpdateCheck::Fetch(UpdateCheck::EndpointFrom(settings));
    const UpdateCheck::Decision decision = UpdateCheck::Decide(fetched, settings.versionNumber());
    if (decision.outcome != UpdateCheck::Outcome::UpdateAvailable) {
        ShowInformation(decision.title, decision.text);
        return;
    }
    QMessageBox question(QMessageBox::NoIcon, decision.title, decision.text, QMessageBox::Yes | QMessageBox::No);
    question.setIconPixmap(QPixmap());
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() != QMessageBox::Yes)
        return;
    const QString page = settings.downloadUrl();
    // Only a web page we chose is opened, never whatever a setting was made to hold.
    if (!UpdateCheck::IsHttpsUrl(page)) {
        ShowInformation(QStringLiteral("Update Check"),
                        QStringLiteral("The download page is not an HTTPS address: ") + page);
        return;
    }
    QDesktopServices::openUrl(QUrl(page));
}
