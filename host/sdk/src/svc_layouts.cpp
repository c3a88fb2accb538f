// The layouts the host shows: model space and the one paper-space layout.
#include <hostsdk/host.h>
#include <hostsdk/database.h>

namespace {
// These two names are the only layouts reported or accepted.
const QString kModel = QStringLiteral("Model");
const QString kPaper = QStringLiteral("Layout1");
}  // namespace

namespace hostsdk {

QStringList layoutNames(const AcDbDatabase* db)
{
    if (!db) return {};
    QStringList names{kModel};
    // The paper layout is listed only when the database has a paper space.
    if (!db->paperSpaceId().isNull()) names << kPaper;
    return names;
}

QString currentLayout(const AcDbDatabase* db)
{
    if (!db) return {};
    return db->tilemode() ? kModel : kPaper;
}

// Names match case-insensitively; "model" sets tilemode on, and any name other than the two
// returns false without touching the database.
bool setCurrentLayout(AcDbDatabase* db, const QString& name)
{
    if (!db) return false;
    if (name.compare(kModel, Qt::CaseInsensitive) == 0) return db->setTilemode(true) == Acad::eOk;
    if (name.compare(kPaper, Qt::CaseInsensitive) == 0) return db->setTilemode(false) == Acad::eOk;
    return false;
}

}  // namespace hostsdk
