#include "core/ProjectJournal.h"

#include "hostsdk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using ProjectAttributeRows::Changes;

namespace {

bool gAttached = false;

// A folder the document has stood in: its project database, and how many of
// the document's name edits that database has taken.
struct Folder {
    QString databasePath;
    size_t savedAt = 0;
};

struct Journal {
    // Every rename and delete of the document, in order, wherever it was made.
    std::vector<ProjectAttributeRows::NameEdit> edits;
    // Row changes since the saved point of the folder the drawing lives in, in
    // the order made: put back when it leaves that folder unsaved there.
    std::vector<Changes> pending;
    // The folder the drawing lives in, and whether its database still owes the
    // edits from its saved point on (its catch-up failed).
    QString living;
    bool owed = false;
    // Every folder the document has stood in.
    std::map<QString, Folder> folders;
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

// The project database beside a drawing file.
QString DatabaseBeside(const QString& file)
{
    return QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("DolviParameters.sqlite3"));
}

QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

void Say(const QString& text)
{
    acutPrintf(L"%ls", text.toStdWString().c_str());
}

// The journal of a document, begun with the folder its file is in: the
// document stands there from the start, before any edit.
Journal& JournalOf(AcApDocument* doc)
{
    auto [found, added] = Journals().try_emplace(doc);
    Journal& journal = found->second;
    if (added) {
        const QString file = QString::fromWCharArray(doc->fileName());
        if (!file.isEmpty()) {
            journal.living = SavedFolder(file);
            journal.folders[journal.living] = Folder{DatabaseBeside(file), 0};
        }
    }
    return journal;
}

// Puts the changes back; a database that cannot be written is named on the
// command line with the devices whose values stay changed, and the folder it
// is in stands at the edits of this moment: it keeps the names the drawing has.
void PutBack(Journal& journal, const std::vector<Changes>& changes)
{
    for (const ProjectAttributeRows::UndoFailure& failure : ProjectAttributeRows::Undo(changes)) {
        Say(QStringLiteral("\nThe project attribute values of %1 could not be put back under their saved names in "
                           "%2. %3\n")
                .arg(Quoted(failure.devices), QDir::toNativeSeparators(failure.databasePath), failure.why));
        const auto folder = journal.folders.find(SavedFolder(failure.databasePath));
        if (folder != journal.folders.end())
            folder->second.savedAt = journal.edits.size();
    }
}

// The folder's database takes the edits from its saved point on; empty when
// it has them all, otherwise why not (and its saved point stays).
QString TakeEdits(const Journal& journal, Folder& folder)
{
    if (folder.savedAt >= journal.edits.size())
        return QString();
    const std::vector<ProjectAttributeRows::NameEdit> since(
        journal.edits.begin() + static_cast<std::ptrdiff_t>(folder.savedAt), journal.edits.end());
    const QString error = ProjectAttributeRows::Replay(folder.databasePath, since);
    if (error.isEmpty())
        folder.savedAt = journal.edits.size();
    return error;
}

// The names whose values stay behind in a folder that did not take the edits
// from its saved point on: those the edits renamed or removed.
QStringList NamesBehind(const Journal& journal, const Folder& folder)
{
    QStringList names;
    for (size_t i = folder.savedAt; i < journal.edits.size(); ++i) {
        const ProjectAttributeRows::NameEdit& edit = journal.edits[i];
        for (auto it = edit.newByOld.constBegin(); it != edit.newByOld.constEnd(); ++it)
            if (it.key() != it.value() && !names.contains(it.key()))
                names << it.key();
        for (const QString& name : edit.removed)
            if (!names.contains(name))
                names << name;
    }
    return names;
}

// The folder the drawing lives in takes the edits it owes; the command line
// names it when it cannot, with `say`.
QString TakeOwed(Journal& journal, bool say)
{
    if (!journal.owed)
        return QString();
    Folder& folder = journal.folders[journal.living];
    const QStringList behind = NamesBehind(journal, folder);
    const QString error = TakeEdits(journal, folder);
    if (error.isEmpty()) {
        journal.owed = false;
        return error;
    }
    if (say)
        Say(QStringLiteral("\nThe project attribute values of %1 could not be given the names the drawing carries "
                           "in %2. %3\n")
                .arg(Quoted(behind), QDir::toNativeSeparators(folder.databasePath), error));
    return error;
}

// The journal of the current document, when the journal is attached.
Journal* Current()
{
    AcApDocument* doc = acDocManager->curDocument();
    if (!gAttached || !doc)
        return nullptr;
    return &JournalOf(doc);
}

// Notes an edit of the current document, and the rows it changed.
void Keep(Journal* journal, ProjectAttributeRows::NameEdit edit, Changes changes)
{
    if (!journal)
        return;
    journal->edits.push_back(std::move(edit));
    if (!changes.rows.empty())
        journal->pending.push_back(std::move(changes));
}

// The drawing was written to `file`. Saved where it lives, its changes there
// are now in the file. Saved into another folder, the folder it leaves is put
// back to its saved point and the one it comes to takes the edits since its
// own (a folder it never stood in starts at the newest edit).
void Saved(AcApDocument* doc, const QString& file)
{
    Journal& journal = JournalOf(doc);
    const QString folder = SavedFolder(file);
    if (folder == journal.living) {
        TakeOwed(journal, true);
        // Rows changed in another folder's database belong to a file that keeps
        // the old names.
        std::vector<Changes> elsewhere;
        for (Changes& changes : journal.pending)
            if (SavedFolder(changes.databasePath) != folder)
                elsewhere.push_back(std::move(changes));
        journal.pending.clear();
        PutBack(journal, elsewhere);
        if (!journal.owed)
            journal.folders[folder].savedAt = journal.edits.size();
        return;
    }
    std::vector<Changes> left = std::move(journal.pending);
    journal.pending.clear();
    PutBack(journal, left);
    journal.living = folder;
    const auto [place, added] = journal.folders.try_emplace(folder, Folder{DatabaseBeside(file), journal.edits.size()});
    journal.owed = !added;
    if (!added)
        TakeOwed(journal, true);
}

// The document goes unsaved: the folder it lives in is put back.
void Destroyed(AcApDocument* doc)
{
    auto found = Journals().find(doc);
    if (found == Journals().end())
        return;
    Journal journal = std::move(found->second);
    Journals().erase(found);
    PutBack(journal, journal.pending);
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
    void documentCreated(AcApDocument* doc) override { JournalOf(doc); }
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
    // The drawings open already stand in their folders.
    std::unique_ptr<AcApDocumentIterator> docs(acDocManager->newAcApDocumentIterator());
    for (; docs && !docs->done(); docs->step())
        JournalOf(docs->document());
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
    Journal* journal = Current();
    if (journal)
        if (QString error = TakeOwed(*journal, false); !error.isEmpty())
            return error;
    Changes changes;
    const QString error = ProjectAttributeRows::Rename(databasePath, newByOld, &changes);
    if (error.isEmpty())
        Keep(journal, {newByOld, {}}, std::move(changes));
    return error;
}

QString Remove(const QString& databasePath, const QStringList& sysnames)
{
    Journal* journal = Current();
    if (journal)
        if (QString error = TakeOwed(*journal, false); !error.isEmpty())
            return error;
    Changes changes;
    const QString error = ProjectAttributeRows::Remove(databasePath, sysnames, &changes);
    if (error.isEmpty())
        Keep(journal, {{}, sysnames}, std::move(changes));
    return error;
}

QString CaughtUp()
{
    Journal* journal = Current();
    return journal ? TakeOwed(*journal, false) : QString();
}

void Added(const QString& databasePath, const QString& sysname, const QList<qlonglong>& ids)
{
    Journal* journal = Current();
    if (!journal || ids.isEmpty() || sysname.isEmpty())
        return;
    const auto living = journal->folders.find(journal->living);
    const size_t savedAt = living == journal->folders.end() ? 0 : living->second.savedAt;
    // Back from the newest edit: a rename that gave the name makes the name it
    // replaced the one followed; a delete of that name, or a rename away that
    // does not give it back, means the device carrying it came later.
    QString name = sysname;
    bool newcomer = false;
    for (size_t i = journal->edits.size(); i > savedAt && !newcomer; --i) {
        const ProjectAttributeRows::NameEdit& edit = journal->edits[i - 1];
        const auto gave = std::find_if(edit.newByOld.constKeyValueBegin(), edit.newByOld.constKeyValueEnd(),
                                       [&](const auto& rename) { return rename.second == name; });
        if (gave != edit.newByOld.constKeyValueEnd())
            name = (*gave).first;
        else
            newcomer = edit.removed.contains(name) || edit.newByOld.contains(name);
    }
    if (!newcomer && name == sysname)
        return;
    Changes changes{databasePath, {}};
    for (const qlonglong id : ids)
        changes.rows.push_back(ProjectAttributeRows::ChangedRow{id, newcomer ? QString() : name, sysname, {}, {}});
    journal->pending.push_back(std::move(changes));
}

int PendingRows(AcApDocument* doc)
{
    const auto journal = Journals().find(doc);
    if (journal == Journals().end())
        return 0;
    int rows = 0;
    for (const Changes& changes : journal->second.pending)
        rows += static_cast<int>(changes.rows.size());
    return rows;
}

}  // namespace ProjectJournal
