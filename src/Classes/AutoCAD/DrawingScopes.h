#pragma once
// Small scope types for what the host hands out during a drawing operation:
// an open object, the document lock, a selection set, the temporary pieces of an
// exploded block. Each releases its resource in its destructor, so every exit of
// an operation (return, cancel, exception) gives it back exactly once.
#include "hostsdk.h"

#include <memory>
#include <utility>

namespace DrawingScopes {

// Closes an opened database object (table, record, entity) when the holder goes.
struct ObjectCloser {
    void operator()(AcDbObject* object) const
    {
        if (object)
            object->close();
    }
};

// An object opened with acdbOpenObject or a table getter; closed on scope exit.
// release() hands the object back to the caller, who closes it.
template <typename T>
using OpenedObject = std::unique_ptr<T, ObjectCloser>;

// Frees a whole result-buffer chain (XData read back, a built list) when the
// holder goes.
struct ChainReleaser {
    void operator()(resbuf* chain) const
    {
        if (chain)
            acutRelRb(chain);
    }
};
using ResultChain = std::unique_ptr<resbuf, ChainReleaser>;

// The document the user works in; null when there is none (or no document
// manager). The editors act on it:
//
//     DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
//     if (!lock.locked())
//         return;  // no document, or the host refused the lock: nothing changed
inline AcApDocument* CurrentDocument()
{
    return acDocManager ? acDocManager->curDocument() : nullptr;
}

// The drawing the host works on; null when the host offers no services or no
// drawing, which every reader and editor treats as "nothing to do".
inline AcDbDatabase* WorkingDatabase()
{
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}

// Holds the document write lock for one operation; released on every exit.
// Locks nest in the host, so an operation may take one inside another. A null
// document is never locked.
class DocumentLock {
public:
    explicit DocumentLock(AcApDocument* doc)
    {
        if (doc && acDocManager
            && acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true) == Acad::eOk)
            doc_ = doc;
    }
    ~DocumentLock()
    {
        if (doc_ && acDocManager)
            acDocManager->unlockDocument(doc_);
    }
    bool locked() const { return doc_ != nullptr; }
    AcApDocument* document() const { return doc_; }
    // The locked document's database; null when the lock was refused.
    AcDbDatabase* database() const { return doc_ ? doc_->database() : nullptr; }

    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

private:
    AcApDocument* doc_ = nullptr;
};

// One selection set of acedSSGet; freed when the scope ends, whatever happened.
class SelectionSet {
public:
    SelectionSet() { name_[0] = name_[1] = 0; }
    ~SelectionSet() { free(); }

    // The name to pass to acedSSGet; call adopt() once the host has filled it.
    Adesk::Int64* target() { return name_; }
    void adopt() { live_ = true; }
    const Adesk::Int64* name() const { return name_; }
    bool live() const { return live_; }

    Adesk::Int32 length() const
    {
        Adesk::Int32 n = 0;
        if (!live_ || acedSSLength(name_, &n) != RTNORM)
            return 0;
        return n;
    }

    // Frees the set now (the destructor then does nothing).
    void free()
    {
        if (live_) {
            acedSSFree(name_);
            live_ = false;
        }
    }

    SelectionSet(const SelectionSet&) = delete;
    SelectionSet& operator=(const SelectionSet&) = delete;

private:
    ads_name name_;
    bool live_ = false;
};

// The temporary, non-database pieces of an exploded block reference. They are
// deleted when the scope ends; nothing of them reaches the drawing.
class ExplodedPieces {
public:
    ExplodedPieces() = default;
    ~ExplodedPieces() { clear(); }

    // Explodes the reference into this holder; false (and no pieces) on failure.
    bool explode(const AcDbBlockReference* reference)
    {
        clear();
        if (!reference)
            return false;
        if (reference->explode(pieces_) != Acad::eOk) {
            clear();
            return false;
        }
        return true;
    }

    int length() const { return pieces_.length(); }
    AcDbEntity* at(int i) const { return static_cast<AcDbEntity*>(pieces_.at(i)); }

    void clear()
    {
        for (int i = 0; i < pieces_.length(); ++i)
            delete static_cast<AcDbEntity*>(pieces_.at(i));
        pieces_.removeAll();
    }

    ExplodedPieces(const ExplodedPieces&) = delete;
    ExplodedPieces& operator=(const ExplodedPieces&) = delete;

private:
    AcDbVoidPtrArray pieces_;
};

// Model space of a database opened in the given mode (through the block table,
// which is closed at once). Empty on failure; the status says why.
inline OpenedObject<AcDbBlockTableRecord> OpenModelSpace(AcDbDatabase* db, AcDb::OpenMode mode,
                                                         Acad::ErrorStatus* status = nullptr)
{
    Acad::ErrorStatus es = Acad::eNoDatabase;
    OpenedObject<AcDbBlockTableRecord> space;
    if (db) {
        AcDbBlockTable* rawTable = nullptr;
        es = db->getBlockTable(rawTable, AcDb::kForRead);
        if (es == Acad::eOk) {
            OpenedObject<AcDbBlockTable> table(rawTable);
            AcDbBlockTableRecord* rawSpace = nullptr;
            es = table->getAt(ACDB_MODEL_SPACE, rawSpace, mode);
            if (es == Acad::eOk)
                space.reset(rawSpace);
        }
    }
    if (status)
        *status = es;
    return space;
}

// Calls visit(id) for every entity of the record that is not erased, in the
// record's order. False (nothing visited) when the record gives no iterator;
// status, when given, then says why. The record stays open as it was.
template <typename Visit>
bool ForEachEntity(const AcDbBlockTableRecord* record, Visit&& visit, Acad::ErrorStatus* status = nullptr)
{
    Acad::ErrorStatus es = Acad::eNullObjectPointer;
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    if (record)
        es = record->newIterator(rawIterator, true, true);
    std::unique_ptr<AcDbBlockTableRecordIterator> iterator(rawIterator);
    if (es == Acad::eOk && !iterator)
        es = Acad::eNullObjectPointer;
    if (status)
        *status = es;
    if (es != Acad::eOk)
        return false;
    for (; !iterator->done(); iterator->step(true, true)) {
        AcDbObjectId id;
        if (iterator->getEntityId(id) == Acad::eOk)
            visit(id);
    }
    return true;
}

// The same over model space of db, opened for read for the walk and closed after
// it. False when model space cannot be read (status: eNoDatabase without db).
template <typename Visit>
bool ForEachModelSpaceEntity(AcDbDatabase* db, Visit&& visit, Acad::ErrorStatus* status = nullptr)
{
    OpenedObject<AcDbBlockTableRecord> space = OpenModelSpace(db, AcDb::kForRead, status);
    if (!space)
        return false;
    return ForEachEntity(space.get(), std::forward<Visit>(visit), status);
}

}  // namespace DrawingScopes
