/*
 * Keeps, for each open document, the file it was read from or last saved as and the block names
 * that file carries, and brings the project database beside that file into line on host events.
 * Opened finishes a save the database missed; Saved compares the folder's record with the
 * drawing's names, applies the resulting plan and, on a save into another folder, carries values
 * typed for unsaved blocks. Destroyed drops values typed for blocks no save carried. The reactors
 * route host events into these three, and CurrentPlan gives the public functions the same
 * comparison without writing. The document map and gAttached are the shared state; Detach clears
 * the map.
 */
#include "core/ProjectRecord.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "GUI/SqliteMethods/projectattributerows.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "hostsdk.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <cwchar>
#include <map>
#include <memory>
#include <vector>

using ProjectAttributeRows::FolderRecord;
using ProjectAttributeRows::Names;
using ProjectAttributeRows::Plan;
using ProjectAttributeRows::TypedRows;

namespace {

// True between Attach and Detach; it keeps a second Attach from adding the reactors twice and a
// second Detach from removing them twice.
bool gAttached = false;

// What a document is known to be on disk: the file it was opened from or last
// saved as, and the names that file carries (when it was read or written).
struct Known {
    QString file;
    Names names;
    // Set only when the names were taken from the file on disk (an open of an existing file, or a
    // save); later code uses those names as the base only when this is set.
    bool read = false;
};

// A function-local static keyed by document pointer. Entries are made by operator[] in Opened and
// Saved, erased in Destroyed, and all dropped by Detach.
std::map<AcApDocument*, Known>& Documents()
{
    static std::map<AcApDocument*, Known> documents;
    return documents;
}

// Canonical folder path, so two spellings of one folder compare equal. canonicalFilePath is empty
// for a folder that does not exist, and then the cleaned absolute path is used.
QString FolderOf(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

QString DatabaseBeside(const QString& file)
{
    return QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("DolviParameters.sqlite3"));
}

// The file name without its folder: the key the database's record of a drawing file is read and
// written under.
QString NameIn(const QString& file)
{
    return QFileInfo(file).fileName();
}

void Say(const QString& text)
{
    // Passed through %ls, so text holding a percent sign is printed as it stands.
    acutPrintf(L"%ls", text.toStdWString().c_str());
}

// For example, AMP1 and AMP2 become "AMP1", "AMP2".
QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// The device, panel and rack blocks of model space of the working drawing, by
// handle, with their names: one walk, each block's attributes read once. A
// block's name is its first tag of SYSNAME, PATCHNAME, TERMNAME and RACKNAME,
// in that order, as the equipment list reads it.
Names DrawingNames()
{
    // The tag order is the priority: the lowest-indexed tag a block has decides its name.
    static const std::array<const wchar_t*, 4> kTags{L"SYSNAME", L"PATCHNAME", L"TERMNAME", L"RACKNAME"};
    Names names;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    if (!db)
        return names;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        // Entities that are not block references fail to open as AcDbBlockReference and are
        // skipped.
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        if (block.openStatus() != Acad::eOk)
            return;
        std::array<QString, 4> found;
        std::array<bool, 4> has{};
        std::unique_ptr<AcDbObjectIterator> attributes(block->attributeIterator());
        for (; attributes && !attributes->done(); attributes->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(attributes->objectId(), AcDb::kForRead);
            const ACHAR* tag = attribute.openStatus() == Acad::eOk ? attribute->tagConst() : nullptr;
            if (!tag)
                continue;
            // Only the first attribute with a given tag counts; a later duplicate is ignored.
            for (size_t t = 0; t < kTags.size(); ++t)
                if (!has[t] && wcscmp(tag, kTags[t]) == 0) {
                    has[t] = true;
                    const ACHAR* text = attribute->textStringConst();
                    found[t] = text ? QString::fromWCharArray(text) : QString();
                }
        }
        // A block with PATCHNAME P1 and RACKNAME R1 is named P1. A block with an empty SYSNAME and
        // a PATCHNAME P1 gets no name at all, because the return below ends its walk at the first
        // tag it has.
        for (size_t t = 0; t < kTags.size(); ++t) {
            if (!has[t])
                continue;
            // Room for the handle in hex plus its terminator; a block whose handle does not
            // convert is left out.
            ACHAR hex[17] = {};
            if (!found[t].isEmpty() && id.handle().getIntoAsciiBuffer(hex, 17))
                names.insert(QString::fromWCharArray(hex), found[t]);
            return;
        }
    });
    return names;
}

// The names other drawing files of the folder carry. Compare is given these so their values are
// not treated as lost.
QSet<QString> Others(const FolderRecord& record)
{
    QSet<QString> names;
    for (auto it = record.fileByOtherName.constBegin(); it != record.fileByOtherName.constEnd(); ++it)
        names.insert(it.key());
    return names;
}

// base is taken by value, so the caller's map is left as it is; each entry of more is inserted
// into the copy.
Names Merged(Names base, const Names& more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QString FileOf(AcApDocument* doc)
{
    return doc ? QString::fromWCharArray(doc->fileName()) : QString();
}

// The drawing was read from its file: a save the database missed is finished
// (moves only; the marked values of blocks the file lacks go), and the record
// takes the file's names.
void Opened(AcApDocument* doc)
{
    // operator[] makes the entry even when the early returns below are taken, so a later save or
    // destroy still finds the document.
    Known& known = Documents()[doc];
    known.file = FileOf(doc);
    // A new drawing has a name but no file on disk; its names are not read and read stays false.
    if (known.file.isEmpty() || !QFileInfo(known.file).isFile())
        return;
    known.names = DrawingNames();
    known.read = true;
    const QString database = DatabaseBeside(known.file);
    if (!QFileInfo(database).isFile())
        return;
    FolderRecord record;
    QString error = ProjectAttributeRows::ReadRecord(database, NameIn(known.file), record);
    Plan plan;
    // A record that says what the file says is left as it is.
    const bool same = record.recorded && record.unsaved.isEmpty() && record.saved == known.names;
    if (error.isEmpty() && record.devices && !same) {
        QSet<QString> marked;
        for (const QString& name : record.unsaved)
            marked.insert(name);
        // With neither a record of this file nor any unsaved marks, the plan stays empty and
        // ApplySave only records the file's names.
        if (record.recorded || !record.unsaved.isEmpty())
            plan = ProjectAttributeRows::Compare(Merged(record.saved, record.unsaved), known.names, Others(record),
                                                 &marked);
        // An empty list of marked files is passed, unlike Saved, which names the file saved.
        error = ProjectAttributeRows::ApplySave(database, NameIn(known.file), plan, known.names, {});
    }
    if (!error.isEmpty())
        Say(QStringLiteral("\nThe project database %1 was left as it is: %2\n")
                .arg(QDir::toNativeSeparators(database), error));
}

// Values typed for unsaved blocks in the folder the drawing leaves go with the
// blocks, under the names they carry now.
std::vector<TypedRows> Carried(const QString& file, const Names& now)
{
    // Returns the typed rows renamed to the names their blocks carry now; an empty result means
    // nothing to carry.
    std::vector<TypedRows> carried;
    const QString database = DatabaseBeside(file);
    if (!QFileInfo(database).isFile())
        return carried;
    FolderRecord record;
    std::vector<TypedRows> rows;
    QString error = ProjectAttributeRows::ReadRecord(database, NameIn(file), record);
    if (error.isEmpty())
        error = ProjectAttributeRows::TakeUnsaved(database, NameIn(file), true, &rows);
    if (!error.isEmpty()) {
        Say(QStringLiteral("\nThe values typed for devices not yet saved could not be taken from %1: %2\n")
                .arg(QDir::toNativeSeparators(database), error));
        return carried;
    }
    // For example, unsaved maps handle 2A to stored name S and the drawing now names 2A AMP2: each
    // row under S is carried as AMP2. If 2A is gone, now gives an empty name and its rows are
    // skipped.
    for (auto it = record.unsaved.constBegin(); it != record.unsaved.constEnd(); ++it) {
        const QString to = now.value(it.key());
        if (to.isEmpty())
            continue;
        // row is a copy, so renaming it leaves rows intact for another handle that shares the same
        // stored name.
        for (TypedRows row : rows)
            if (row.sysname == it.value()) {
                row.sysname = to;
                carried.push_back(row);
            }
    }
    return carried;
}

// The drawing was written to `file`.
void Saved(AcApDocument* doc, const QString& file)
{
    Known& known = Documents()[doc];
    // A copy taken before known is overwritten; the sameFolder test and the fallbacks below need
    // the previous file and names.
    const Known before = known;
    const Names names = DrawingNames();
    known = Known{file, names, true};
    const QString folder = FolderOf(file);
    const bool sameFolder = !before.file.isEmpty() && FolderOf(before.file) == folder;
    std::vector<TypedRows> carried;
    // Carrying happens only when the drawing leaves one folder for another; a save in the same
    // folder keeps its marked rows where they are.
    if (!before.file.isEmpty() && !sameFolder)
        carried = Carried(before.file, names);
    const QString database = DatabaseBeside(file);
    if (!carried.empty()) {
        static const char* const kCreate =
            "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
            "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer "
            "STRING, model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES "
            "Parameters(id));";
        // The tables are made only when there is something to carry, so a folder without a
        // database gets one only in that case.
        SqliteMethods::EnsureProjectTables(database, kCreate);
    }
    if (!QFileInfo(database).isFile())
        return;
    FolderRecord record;
    QString error = ProjectAttributeRows::ReadRecord(database, NameIn(file), record);
    // A database without a device table is left alone. A read error does not return here; it is
    // reported below with an empty plan.
    if (error.isEmpty() && !record.devices)
        return;
    Plan plan;
    // The file saved is always marked; the file the drawing came from is added when its record is
    // used as the base.
    QStringList marked{NameIn(file)};
    if (error.isEmpty()) {
        // The record of the file saved; else of the file the drawing came from
        // in this folder; else none.
        Names base = record.saved;
        bool known = record.recorded;
        Names unsaved = record.unsaved;
        // A Save As under a new name in the same folder with no record yet for the new name uses
        // the record of the file the drawing came from.
        if (!known && sameFolder && NameIn(before.file) != NameIn(file)) {
            FolderRecord from;
            error = ProjectAttributeRows::ReadRecord(database, NameIn(before.file), from);
            known = from.recorded;
            base = from.saved;
            unsaved = Merged(unsaved, from.unsaved);
            marked << NameIn(before.file);
        }
        // With no record at all, the names read when the drawing was opened in this folder serve
        // as the base.
        if (!known && sameFolder && before.read) {
            known = true;
            base = before.names;
        }
        if (error.isEmpty() && (known || !unsaved.isEmpty()))
            plan = ProjectAttributeRows::Compare(Merged(base, unsaved), names, Others(record));
    }
    // The write is skipped only when this file's record already holds exactly these names, has no
    // unsaved marks, no other file's record was used, and the plan moves nothing.
    const bool unchanged = error.isEmpty() && record.recorded && marked.size() == 1 && record.unsaved.isEmpty()
                           && record.saved == names && !plan.changes();
    if (error.isEmpty() && !unchanged)
        error = ProjectAttributeRows::ApplySave(database, NameIn(file), plan, names, marked);
    if (!error.isEmpty()) {
        const QStringList behind = plan.behind();
        Say(QStringLiteral("\nThe project attribute values %1could not be given the names %2 carries in %3. %4\n")
                .arg(behind.isEmpty() ? QString() : QStringLiteral("of ") + Quoted(behind) + QLatin1Char(' '),
                     NameIn(file), QDir::toNativeSeparators(database), error));
    }
    // The carried rows are written after ApplySave, under the names the drawing carries now.
    if (!carried.empty())
        if (const QString put = ProjectAttributeRows::PutTyped(database, carried); !put.isEmpty())
            Say(QStringLiteral("\nThe values typed for devices not yet saved could not be written to %1: %2\n")
                    .arg(QDir::toNativeSeparators(database), put));
}

// The document goes: what was typed for blocks no save carried goes with it.
void Destroyed(AcApDocument* doc)
{
    const auto found = Documents().find(doc);
    // A document never seen by Opened falls back to its own file name.
    const QString file = found == Documents().end() ? FileOf(doc) : found->second.file;
    if (found != Documents().end())
        Documents().erase(found);
    if (file.isEmpty())
        return;
    const QString database = DatabaseBeside(file);
    if (!QFileInfo(database).isFile())
        return;
    // A null row list means the unsaved rows are removed, not returned.
    if (const QString error = ProjectAttributeRows::TakeUnsaved(database, NameIn(file), true, nullptr);
        !error.isEmpty())
        Say(QStringLiteral("\nThe values typed for devices never saved stay in %1: %2\n")
                .arg(QDir::toNativeSeparators(database), error));
}

class SaveReactor : public AcEditorReactor {
public:
    void saveComplete(AcDbDatabase* db, const ACHAR* actualName) override
    {
        // A save of a database that belongs to no document, or one with no name, is ignored.
        if (AcApDocument* doc = acDocManager->document(db); doc && actualName)
            Saved(doc, QString::fromWCharArray(actualName));
    }
};

class DocumentReactor : public AcApDocManagerReactor {
public:
    void documentCreated(AcApDocument* doc) override { Opened(doc); }
    void documentToBeDestroyed(AcApDocument* doc) override { Destroyed(doc); }
};

// Registered by address in Attach; these must stay alive while attached.
SaveReactor gSaveReactor;
DocumentReactor gDocumentReactor;

// The record as the current drawing reads it: the names it carries and the
// plan a save would follow.
QString CurrentPlan(const QString& databasePath, Plan& plan, FolderRecord& record, Names& names)
{
    AcApDocument* doc = acDocManager->curDocument();
    const QString file = FileOf(doc);
    names = DrawingNames();
    // The default plan maps each name to itself. It is returned unchanged, with no error, for an
    // unsaved drawing, a missing database, or a database outside the drawing's folder.
    plan = Plan();
    for (const QString& name : names)
        plan.storedByName.insert(name, name);
    if (!doc || file.isEmpty() || !QFileInfo(databasePath).isFile()
        || FolderOf(file) != FolderOf(databasePath))
        return QString();
    if (QString error = ProjectAttributeRows::ReadRecord(databasePath, NameIn(file), record); !error.isEmpty())
        return error;
    Names base = record.saved;
    bool known = record.recorded;
    const auto documented = Documents().find(doc);
    // Without a record, the names read at open stand in as the saved names, but only if that file
    // was in this same folder.
    if (!known && documented != Documents().end() && documented->second.read
        && FolderOf(documented->second.file) == FolderOf(file)) {
        known = true;
        base = documented->second.names;
    }
    if (known || !record.unsaved.isEmpty())
        plan = ProjectAttributeRows::Compare(Merged(base, record.unsaved), names, Others(record));
    return QString();
}

}  // namespace

namespace ProjectRecord {

void Attach()
{
    if (gAttached)
        return;
    acedEditor->addReactor(&gSaveReactor);
    acDocManager->addReactor(&gDocumentReactor);
    gAttached = true;
    std::unique_ptr<AcApDocumentIterator> docs(acDocManager->newAcApDocumentIterator());
    // After Detach the map is empty, so every open document is taken again.
    for (; docs && !docs->done(); docs->step())
        if (!Documents().count(docs->document()))
            Opened(docs->document());
}

void Detach()
{
    if (!gAttached)
        return;
    acedEditor->removeReactor(&gSaveReactor);
    acDocManager->removeReactor(&gDocumentReactor);
    gAttached = false;
    Documents().clear();
}

bool Attached()
{
    return gAttached;
}

QMap<QString, QString> StoredNames(const QString& databasePath, QString* error)
{
    Plan plan;
    FolderRecord record;
    Names names;
    const QString why = CurrentPlan(databasePath, plan, record, names);
    if (error)
        *error = why;
    // On any error the map is empty, never a partial plan.
    return why.isEmpty() ? plan.storedByName : QMap<QString, QString>();
}

QString StoredName(const QString& databasePath, const QString& sysname)
{
    // A name missing from the map, or any error, gives the name itself.
    return StoredNames(databasePath).value(sysname, sysname);
}

QString RenameRefusal(const QString& databasePath, const QStringList& newNames)
{
    AcApDocument* doc = acDocManager->curDocument();
    const QString file = FileOf(doc);
    // An unsaved drawing or a missing database refuses nothing. The first new name another file of
    // the folder carries refuses the whole rename.
    if (file.isEmpty() || !QFileInfo(databasePath).isFile())
        return QString();
    FolderRecord record;
    if (QString error = ProjectAttributeRows::ReadRecord(databasePath, NameIn(file), record); !error.isEmpty())
        return error + QStringLiteral(" Nothing was renamed.");
    for (const QString& name : newNames)
        if (const auto other = record.fileByOtherName.constFind(name); other != record.fileByOtherName.constEnd())
            return QStringLiteral("%1 is a device of %2 in this folder; nothing was renamed.").arg(name, other.value());
    return QString();
}

QString TypingName(const QString& databasePath, const QString& sysname, QString* error)
{
    Plan plan;
    FolderRecord record;
    Names names;
    if (QString why = CurrentPlan(databasePath, plan, record, names); !why.isEmpty()) {
        if (error)
            *error = why;
        return sysname;
    }
    const QString stored = plan.storedByName.value(sysname, sysname);
    // A name another drawing file of the folder carries is that file's device.
    if (stored != sysname || !record.devices || record.fileByOtherName.contains(sysname))
        return stored;
    // A block drawn since the last save under a name the saved file gives a
    // device that is gone keeps its typed values apart until the save.
    bool savedBlock = false;
    // Whether some block carrying sysname was in the saved file, by handle.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        savedBlock = savedBlock || (it.value() == sysname && record.saved.contains(it.key()));
    // For example, the saved file had block 1F named AMP1, it was deleted, and a new block 3C is
    // drawn as AMP1. No handle carrying AMP1 is saved but AMP1 is a saved name, so its values go
    // under UnsavedName(AMP1) until the save.
    if (!savedBlock && record.recorded && record.saved.values().contains(sysname))
        return ProjectAttributeRows::UnsavedName(sysname);
    return stored;
}

void Typed(const QString& databasePath, const QString& sysname, const QString& storedName)
{
    Plan plan;
    FolderRecord record;
    Names names;
    AcApDocument* doc = acDocManager->curDocument();
    const QString file = FileOf(doc);
    // Errors end this silently; TypingName has already reported them.
    if (file.isEmpty() || !CurrentPlan(databasePath, plan, record, names).isEmpty() || !record.devices)
        return;
    // A plain stored name that a saved file of the folder carries already belongs to a saved
    // device, so nothing is marked.
    if (!ProjectAttributeRows::IsUnsavedName(storedName)) {
        if (record.fileByOtherName.contains(storedName) || record.saved.values().contains(storedName))
            return;
        const auto documented = Documents().find(doc);
        if (!record.recorded && documented != Documents().end() && documented->second.read
            && documented->second.names.values().contains(storedName))
            return;
    }
    // Every block carrying sysname is marked, so a save carries the values with whichever of them
    // remains.
    QStringList handles;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        if (it.value() == sysname)
            handles << it.key();
    if (handles.isEmpty())
        return;
    if (const QString error = ProjectAttributeRows::MarkUnsaved(databasePath, NameIn(file), handles, storedName);
        !error.isEmpty())
        Say(QStringLiteral("\nThe values of %1 were written but not marked as typed for a device not yet saved: %2\n")
                .arg(sysname, error));
}

}  // namespace ProjectRecord
