#include "core/ProjectJournal.h"

#include "hostsdk.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

using ProjectAttributeRows::Changes;

namespace {

bool gAttached = false;

std::map<AcApDocument*, std::vector<Changes>>& Journals()
{
    static std::map<AcApDocument*, std::vector<Changes>> journals;
    return journals;
}

// The folder of a file, in one spelling for files reached by different paths.
QString SavedFolder(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

// Puts the changes back; a database that cannot be written is named on the
// command line with the devices whose values stay changed.
void PutBack(const std::vector<Changes>& changes)
{
    for (const ProjectAttributeRows::UndoFailure& failure : ProjectAttributeRows::Undo(changes)) {
        QStringList quoted;
        for (const QString& name : failure.devices)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        const QString text =
            QStringLiteral("\nThe project attribute values of %1 could not be put back under their saved names in "
                           "%2. %3\n")
                .arg(quoted.join(QStringLiteral(", ")), QDir::toNativeSeparators(failure.databasePath), failure.why);
        acutPrintf(L"%ls", text.toStdWString().c_str());
    }
}

void KeepChanges(AcApDocument* doc, Changes changes)
{
    if (!gAttached || !doc || changes.rows.empty())
        return;
    Journals()[doc].push_back(std::move(changes));
}

// The drawing was written to `file`: changes in that folder are now in its
// file; those of other folders belong to files that keep the old names.
void Saved(AcApDocument* doc, const QString& file)
{
    auto journal = Journals().find(doc);
    if (journal == Journals().end())
        return;
    const QString folder = SavedFolder(file);
    std::vector<Changes> otherFolders;
    for (Changes& changes : journal->second)
        if (SavedFolder(changes.databasePath) != folder)
            otherFolders.push_back(std::move(changes));
    Journals().erase(journal);
    PutBack(otherFolders);
}

void Destroyed(AcApDocument* doc)
{
    auto journal = Journals().find(doc);
    if (journal == Journals().end())
        return;
    const std::vector<Changes> changes = std::move(journal->second);
    Journals().erase(journal);
    PutBack(changes);
}

class SaveReactor : public AcEditorReactor {
public:
    void saveComplete(AcDbDatabase* db, const ACHAR* actualName) override
    {
        if (AcApDocument* doc = acDocManager->document(db); doc && actualName)
            Saved(doc, QString::fromWCharArray(actualName));
    }
};

class DocumentReactor : public AcApDocManagerReactor {
public:
    void documentToBeDestroyed(AcApDocument* doc) override { Destroyed(doc); }
};

SaveReactor gSaveReactor;
DocumentReactor gDocumentReactor;

}  // namespace

namespace ProjectJournal {

void Attach()
{
    if (gAttached)
        return;
    acedEditor->addReactor(&gSaveReactor);
    acDocManager->addReactor(&gDocumentReactor);
    gAttached = true;
}

void Detach()
{
    if (!gAttached)
        return;
    acedEditor->removeReactor(&gSaveReactor);
    acDocManager->removeReactor(&gDocumentReactor);
    gAttached = false;
    // Nothing hears of these documents any more.
    Journals().clear();
}

bool Attached()
{
    return gAttached;
}

QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld)
{
    Changes changes;
    const QString error = ProjectAttributeRows::Rename(databasePath, newByOld, &changes);
    if (error.isEmpty())
        KeepChanges(acDocManager->curDocument(), std::move(changes));
    return error;
}

QString Remove(const QString& databasePath, const QStringList& sysnames)
{
    Changes changes;
    const QString error = ProjectAttributeRows::Remove(databasePath, sysnames, &changes);
    if (error.isEmpty())
        KeepChanges(acDocManager->curDocument(), std::move(changes));
    return error;
}

int PendingRows(AcApDocument* doc)
{
    const auto journal = Journals().find(doc);
    if (journal == Journals().end())
        return 0;
    int rows = 0;
    for (const Changes& changes : journal->second)
        rows += static_cast<int>(changes.rows.size());
    return rows;
}

}  // namespace ProjectJournal
