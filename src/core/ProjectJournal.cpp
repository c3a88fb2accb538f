#include "core/ProjectJournal.h"

#include "hostsdk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using ProjectAttributeRows::Changes;

namespace {

bool gAttached = false;

// Changes made by one edit of the document's list of name edits (or by a save
// of the project-attributes tab under a name such an edit gave).
struct Kept {
    Changes changes;
    size_t edit = 0;
};

// A folder the drawing left, whose rows were put back: the database stands as
// before edit `from`, its rows (id -> name) as the putting-back left them.
struct Left {
    QString databasePath;
    size_t from = 0;
    QMap<qlonglong, QString> rows;
};

struct Journal {
    // Every rename and delete of the document, in order, wherever it was made.
    std::vector<ProjectAttributeRows::NameEdit> edits;
    // Row changes not yet in a file saved beside them, in the order made.
    std::vector<Kept> pending;
    // How many edits there were at the last save.
    size_t savedAt = 0;
    // By folder.
    std::map<QString, Left> left;
};

std::map<AcApDocument*, Journal>& Journals()
{
    static std::map<AcApDocument*, Journal> journals;
    return journals;
}

// The folder of a file, in one spelling for files reached by different paths.
QString SavedFolder(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// Puts the changes back; a database that cannot be written is named on the
// command line with the devices whose values stay changed.
void PutBack(const std::vector<Changes>& changes)
{
    for (const ProjectAttributeRows::UndoFailure& failure : ProjectAttributeRows::Undo(changes)) {
        const QString text =
            QStringLiteral("\nThe project attribute values of %1 could not be put back under their saved names in "
                           "%2. %3\n")
                .arg(Quoted(failure.devices), QDir::toNativeSeparators(failure.databasePath), failure.why);
        acutPrintf(L"%ls", text.toStdWString().c_str());
    }
}

// Notes an edit of the current document, and the rows it changed.
void Keep(ProjectAttributeRows::NameEdit edit, Changes changes)
{
    AcApDocument* doc = acDocManager->curDocument();
    if (!gAttached || !doc)
        return;
    Journal& journal = Journals()[doc];
    journal.edits.push_back(std::move(edit));
    if (!changes.rows.empty())
        journal.pending.push_back(Kept{std::move(changes), journal.edits.size() - 1});
}

// The folder the drawing came back to stands where the putting-back left it:
// what was edited since is applied to it.
void CatchUp(Journal& journal, const QString& folder)
{
    const auto found = journal.left.find(folder);
    if (found == journal.left.end())
        return;
    const Left left = std::move(found->second);
    journal.left.erase(found);
    if (left.from >= journal.edits.size())
        return;
    const std::vector<ProjectAttributeRows::NameEdit> since(journal.edits.begin() + static_cast<long>(left.from),
                                                            journal.edits.end());
    Changes done;
    const QString error = ProjectAttributeRows::Replay(left.databasePath, since, left.rows, &done);
    if (!error.isEmpty()) {
        QStringList devices;
        for (const QString& name : left.rows)
            if (!devices.contains(name))
                devices << name;
        const QString text = QStringLiteral("\nThe project attribute values of %1 could not be given the names the "
                                            "drawing carries in %2. %3\n")
                                 .arg(Quoted(devices), QDir::toNativeSeparators(left.databasePath), error);
        acutPrintf(L"%ls", text.toStdWString().c_str());
        return;
    }
    if (!done.rows.empty())
        journal.pending.push_back(Kept{std::move(done), journal.edits.size()});
}

// The drawing was written to `file`: changes in that folder are now in its
// file; those of other folders belong to files that keep the old names, and
// are put back, each folder remembering how far its database stands.
void Saved(AcApDocument* doc, const QString& file)
{
    auto found = Journals().find(doc);
    if (found == Journals().end())
        return;
    Journal& journal = found->second;
    const QString folder = SavedFolder(file);
    CatchUp(journal, folder);
    std::vector<Changes> otherFolders;
    for (Kept& kept : journal.pending) {
        const QString changedFolder = SavedFolder(kept.changes.databasePath);
        if (changedFolder == folder)
            continue;
        auto [place, added] = journal.left.try_emplace(changedFolder);
        Left& left = place->second;
        if (added) {
            left.databasePath = kept.changes.databasePath;
            left.from = kept.edit;
        }
        left.from = std::min(left.from, kept.edit);
        // The earliest change of a row tells the name it is put back under.
        for (const ProjectAttributeRows::ChangedRow& row : kept.changes.rows)
            if (!left.rows.contains(row.id))
                left.rows.insert(row.id, row.sysname);
        otherFolders.push_back(std::move(kept.changes));
    }
    journal.pending.clear();
    journal.savedAt = journal.edits.size();
    PutBack(otherFolders);
}

// Kept entries go with their document: its rows are back already.
void Destroyed(AcApDocument* doc)
{
    auto found = Journals().find(doc);
    if (found == Journals().end())
        return;
    std::vector<Changes> changes;
    for (Kept& kept : found->second.pending)
        changes.push_back(std::move(kept.changes));
    Journals().erase(found);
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
        Keep({newByOld, {}}, std::move(changes));
    return error;
}

QString Remove(const QString& databasePath, const QStringList& sysnames)
{
    Changes changes;
    const QString error = ProjectAttributeRows::Remove(databasePath, sysnames, &changes);
    if (error.isEmpty())
        Keep({{}, sysnames}, std::move(changes));
    return error;
}

void Added(const QString& databasePath, const QString& sysname, const QList<qlonglong>& ids)
{
    AcApDocument* doc = acDocManager->curDocument();
    if (!gAttached || !doc || ids.isEmpty() || sysname.isEmpty())
        return;
    const auto found = Journals().find(doc);
    if (found == Journals().end())
        return;
    Journal& journal = found->second;
    // The name the device had before the renames since the last save.
    QString name = sysname;
    size_t edit = journal.edits.size();
    for (size_t i = journal.edits.size(); i > journal.savedAt; --i) {
        const ProjectAttributeRows::NameEdit& earlier = journal.edits[i - 1];
        const QString from = earlier.newByOld.key(name);
        if (from.isEmpty() || from == name)
            break;
        name = from;
        edit = i - 1;
    }
    if (name == sysname)
        return;
    Changes changes{databasePath, {}};
    for (const qlonglong id : ids)
        changes.rows.push_back(ProjectAttributeRows::ChangedRow{id, name, sysname, {}, {}});
    journal.pending.push_back(Kept{std::move(changes), edit});
}

int PendingRows(AcApDocument* doc)
{
    const auto journal = Journals().find(doc);
    if (journal == Journals().end())
        return 0;
    int rows = 0;
    for (const Kept& kept : journal->second.pending)
        rows += static_cast<int>(kept.changes.rows.size());
    return rows;
}

}  // namespace ProjectJournal
