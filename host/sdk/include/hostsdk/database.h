#pragma once
// The in-memory drawing database of the stand-in: object ids, objects and
// their open/close discipline, the database, symbol tables and records.
//
// Rules (tested in tests/host/sdk/test_db_*.cpp):
// - Every database-resident object has a stub; an AcDbObjectId points at it, so
//   id -> object is O(1). Stubs live as long as their database; erased objects
//   stay in memory (they can be opened with openErased = true).
// - asOldId() is the object's handle: unique in its database, stable, never
//   reused, and the handle written to DXF. setFromOldId() resolves a handle in
//   the working database.
// - Opening: several readers or one writer. A write open while open for read
//   gives eWasOpenForRead; any open while open for write gives eWasOpenForWrite;
//   an erased object gives eWasErased unless openErased; an entity on a locked
//   layer refuses kForWrite with eOnLockedLayer. close() commits; a close of an
//   object that is not open counts as misuse (hostsdk::diag) and warns on stderr.
// - The document lock: an object of a document's database is opened for write
//   (or upgraded) only while that document holds a lock other than a read
//   lock; a running command holds the host's own lock. Otherwise the open
//   fails with eLockViolation and counts as misuse. Databases without a
//   document (built or read on the side) need no lock.
// - Reading: the read accessors of a database-resident object assert that it
//   is open (assertReadEnabled); a read after close counts as misuse and warns,
//   and the value is still returned. Identity (objectId, ownerId, database,
//   handle) may be asked at any time.
// - Objects that are not in a database are never "open": their setters work
//   freely, and the caller deletes them.
// - Symbol-table names compare without case. Refused (eInvalidSymbolTableName):
//   empty names, names longer than 255 characters, and names holding any of
//   < > / \ " : ; ? * | , = `  -- except that block names may start with '*'
//   (*Model_Space, *Paper_Space, anonymous blocks). A duplicate gives
//   eDuplicateRecordName.
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>
#include <hostsdk/rxobject.h>
#include <hostsdk/resbuf.h>
#include <memory>
#include <unordered_map>

class AcDbObject;
class AcDbEntity;
class AcDbDatabase;
class AcDbSymbolTable;
class AcDbSymbolTableRecord;
class AcDbBlockTable;
class AcDbBlockTableRecord;
class AcDbLayerTable;
class AcDbLayerTableRecord;
class AcDbRegAppTable;
class AcDbRegAppTableRecord;
class AcDbTextStyleTable;
class AcDbTextStyleTableRecord;

namespace hostsdk {
struct ObjectStub;  // internal: the database's record of one object
class DbAccess;     // internal: the implementation's access to private state
}

#define ACDB_MODEL_SPACE L"*Model_Space"
#define ACDB_PAPER_SPACE L"*Paper_Space"

// A handle: the object's 64-bit number in its database (hex in DXF).
class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(Adesk::UInt64 v) : v_(v) {}
    explicit AcDbHandle(const ACHAR* hex);
    bool isNull() const { return v_ == 0; }
    void setNull() { v_ = 0; }
    operator Adesk::UInt64() const { return v_; }
    Adesk::UInt64 value() const { return v_; }
    bool getIntoAsciiBuffer(ACHAR* buf, size_t len = 17) const;  // upper-case hex
    bool operator==(const AcDbHandle& o) const { return v_ == o.v_; }
    bool operator!=(const AcDbHandle& o) const { return v_ != o.v_; }
    bool operator<(const AcDbHandle& o) const { return v_ < o.v_; }

private:
    Adesk::UInt64 v_ = 0;
};

class AcDbObjectId {
public:
    AcDbObjectId() = default;
    static const AcDbObjectId kNull;
    bool isNull() const { return stub_ == nullptr; }
    void setNull() { stub_ = nullptr; }
    bool isValid() const { return stub_ != nullptr; }
    bool isErased() const;
    bool isEffectivelyErased() const { return isErased(); }
    AcDbDatabase* database() const;
    AcDbDatabase* originalDatabase() const { return database(); }
    AcDbHandle handle() const;
    Adesk::IntDbId asOldId() const;
    // Resolves the handle in the working database; unknown handles give the null id.
    AcDbObjectId& setFromOldId(Adesk::IntDbId oldId);
    AcRxClass* objectClass() const;  // null for the null id
    bool operator==(const AcDbObjectId& o) const { return stub_ == o.stub_; }
    bool operator!=(const AcDbObjectId& o) const { return stub_ != o.stub_; }
    bool operator<(const AcDbObjectId& o) const;  // by handle, then database
    bool operator>(const AcDbObjectId& o) const { return o < *this; }
    bool operator<=(const AcDbObjectId& o) const { return !(o < *this); }
    bool operator>=(const AcDbObjectId& o) const { return !(*this < o); }

    // Stand-in internals.
    explicit AcDbObjectId(hostsdk::ObjectStub* s) : stub_(s) {}
    hostsdk::ObjectStub* stub() const { return stub_; }

private:
    hostsdk::ObjectStub* stub_ = nullptr;
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;
using AcDbHardPointerId = AcDbObjectId;
using AcDbSoftPointerId = AcDbObjectId;

// Opens an object: see the rules at the top. `cls` (when given) must be a base
// of the object's class, else eNotThatKindOfClass and nothing is opened.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false, const AcRxClass* cls = nullptr);
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    AcDbObject* o = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(o, id, mode, openErased, T::desc());
    obj = es == Acad::eOk ? static_cast<T*>(o) : nullptr;
    return es;
}

// A database object. Derived classes are declared in entities.h and below.
class AcDbObject : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcDbObject)
public:
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const;
    AcDbDatabase* database() const;
    AcDbHandle handle() const;  // stand-in convenience; the null handle outside a database
    void getAcDbHandle(AcDbHandle& h) const { h = handle(); }
    bool isDatabaseResident() const;

    // Open state.
    Acad::ErrorStatus close();
    Acad::ErrorStatus upgradeOpen();    // sole reader -> writer
    Acad::ErrorStatus downgradeOpen();  // writer -> reader
    bool isWriteEnabled() const;
    bool isReadEnabled() const;
    bool isNotifyEnabled() const { return false; }
    bool isNewObject() const { return false; }
    // Counts a misuse (and warns) when a database object is changed while not
    // open for write; the change still happens.
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertReadEnabled() const;

    // Erasing needs an open for write. Erasing a block reference erases its attributes.
    Acad::ErrorStatus erase(bool erasing = true);
    bool isErased() const;

    // XData: see resbuf.h and the rules in database.cpp. xData(app) returns a
    // copy of that application's chain (1001 first) or null; xData() every
    // application's chain one after the other. The caller frees it with acutRelRb.
    resbuf* xData(const ACHAR* regappName = nullptr) const;
    Acad::ErrorStatus setXData(const resbuf* xdata);

    // A new, non-database copy (xdata included). Callers delete it.
    virtual AcDbObject* clone() const;

protected:
    AcDbObject(const AcDbObject& other);  // copies data and xdata, never the id or open state

private:
    friend struct hostsdk::ObjectStub;
    friend class hostsdk::DbAccess;
    hostsdk::ObjectStub* stub_ = nullptr;
    std::vector<resbuf*> xdata_;  // one chain per application, each starting with 1001
};

// Typed object pointer: opens in the constructor, closes in the destructor.
template <class T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) { open(id, mode, openErased); }
    ~AcDbObjectPointer() { reset(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        reset();
        status_ = acdbOpenObject(ptr_, id, mode, openErased);
        return status_;
    }
    Acad::ErrorStatus openStatus() const { return status_; }
    T* object() const { return ptr_; }
    T* operator->() const { return ptr_; }
    operator T*() const { return ptr_; }
    // Takes a new, non-database object (deleted by the pointer unless released).
    Acad::ErrorStatus acquire(T*& p) {
        reset();
        ptr_ = p;
        p = nullptr;
        status_ = ptr_ ? Acad::eOk : Acad::eNullObjectPointer;
        return status_;
    }
    Acad::ErrorStatus release(T*& p) {
        p = ptr_;
        ptr_ = nullptr;
        status_ = Acad::eNullObjectPointer;
        return Acad::eOk;
    }
    Acad::ErrorStatus create() {
        reset();
        ptr_ = new T();
        status_ = Acad::eOk;
        return status_;
    }
    Acad::ErrorStatus close() {
        if (!ptr_) return Acad::eNullObjectPointer;
        Acad::ErrorStatus es = ptr_->isDatabaseResident() ? ptr_->close() : Acad::eOk;
        if (!ptr_->isDatabaseResident()) delete ptr_;
        ptr_ = nullptr;
        status_ = Acad::eNullObjectPointer;
        return es;
    }

private:
    void reset() {
        if (ptr_) close();
    }
    T* ptr_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eNullObjectPointer;
};

// ---------------------------------------------------------------- symbol tables

class AcDbSymbolTableRecord : public AcDbObject {
    HOSTSDK_DECLARE_RX(AcDbSymbolTableRecord)
public:
    AcDbSymbolTableRecord() = default;
    Acad::ErrorStatus getName(ACHAR*& name) const;        // malloc'ed copy; free with acutDelString
    Acad::ErrorStatus getName(const ACHAR*& name) const;  // points into the record
    Acad::ErrorStatus getName(AcString& name) const;
    // Refused names keep the old name: eInvalidSymbolTableName; a name another
    // record of the same table has: eDuplicateRecordName.
    Acad::ErrorStatus setName(const ACHAR* name);
    const std::wstring& nameRef() const { return name_; }  // stand-in convenience
    bool isDependent() const { return false; }
    bool isResolved() const { return true; }

protected:
    // Whether a leading '*' is allowed (block names).
    virtual bool allowsLeadingStar() const { return false; }
    AcDbSymbolTableRecord(const AcDbSymbolTableRecord&) = default;

private:
    std::wstring name_;
};

class AcDbSymbolTableIterator {
public:
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode, bool openErased = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);

protected:
    friend class AcDbSymbolTable;
    explicit AcDbSymbolTableIterator(const AcDbSymbolTable* t) : table_(t) {}
    void skip(bool forward, bool skipDeleted);
    const AcDbSymbolTable* table_;
    int index_ = 0;
};

#define HOSTSDK_TYPED_TABLE_ITERATOR(Iter, Rec)                                                        \
    class Iter : public AcDbSymbolTableIterator {                                                      \
    public:                                                                                            \
        using AcDbSymbolTableIterator::getRecord;                                                      \
        Acad::ErrorStatus getRecord(Rec*& rec, AcDb::OpenMode mode, bool openErased = false) const {   \
            AcDbObjectId id;                                                                           \
            Acad::ErrorStatus es = getRecordId(id);                                                    \
            if (es != Acad::eOk) { rec = nullptr; return es; }                                         \
            return acdbOpenObject(rec, id, mode, openErased);                                          \
        }                                                                                              \
    protected:                                                                                         \
        friend class AcDbSymbolTable;                                                                  \
        explicit Iter(const AcDbSymbolTable* t) : AcDbSymbolTableIterator(t) {}                        \
    };

class AcDbSymbolTable : public AcDbObject {
    HOSTSDK_DECLARE_RX(AcDbSymbolTable)
public:
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                            bool openErased = false) const;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // The table must be open for write. The record becomes database-resident and
    // open for write; the caller closes it. On failure the caller still owns it.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* rec);
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* rec);
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& it, bool atBeginning = true, bool skipDeleted = true) const;

    // Stand-in internals.
    const std::vector<AcDbObjectId>& recordIds() const { return records_; }
    AcDbObjectId findRecord(const ACHAR* name, bool includeErased = false) const;
    virtual const AcRxClass* recordClass() const = 0;
    virtual bool allowsLeadingStar() const { return false; }

protected:
    AcDbSymbolTable() = default;
    template <class It>
    Acad::ErrorStatus makeIterator(It*& it, bool atBeginning, bool skipDeleted) const {
        it = new It(this);
        it->start(atBeginning, skipDeleted);
        return Acad::eOk;
    }

private:
    friend class AcDbSymbolTableRecord;
    // A renamed record moves in the index of names.
    void reindex(const AcDbObjectId& id, const std::wstring& from, const std::wstring& to);

    std::vector<AcDbObjectId> records_;
    // Where in records_ the records of each name stand, in table order, by the
    // name with its case folded (names are compared without case). More than one
    // only when all but one of them are erased.
    std::unordered_map<std::wstring, std::vector<size_t>> byName_;
};

// Typed getAt/add/newIterator of one kind of table.
#define HOSTSDK_TYPED_TABLE(Rec, Iter)                                                                \
public:                                                                                               \
    using AcDbSymbolTable::getAt;                                                                     \
    using AcDbSymbolTable::add;                                                                       \
    using AcDbSymbolTable::newIterator;                                                               \
    Acad::ErrorStatus getAt(const ACHAR* name, Rec*& rec, AcDb::OpenMode mode, bool openErased = false) const { \
        AcDbObjectId id;                                                                              \
        rec = nullptr;                                                                                \
        Acad::ErrorStatus es = getAt(name, id, openErased);                                           \
        return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);                      \
    }                                                                                                 \
    Acad::ErrorStatus newIterator(Iter*& it, bool atBeginning = true, bool skipDeleted = true) const { \
        return makeIterator(it, atBeginning, skipDeleted);                                            \
    }                                                                                                 \
    const AcRxClass* recordClass() const override { return Rec::desc(); }                              \
                                                                                                      \
private:

class AcDbBlockTableRecordIterator;

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    HOSTSDK_DECLARE_RX(AcDbBlockTableRecord)
public:
    AcDbBlockTableRecord() = default;
    ~AcDbBlockTableRecord() override;
    // The record must be database-resident and open for write; the entity must
    // not be in a database. The entity becomes resident and open for write.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent);
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* ent);
    // Iterates in append order; erasing entities during the walk is safe.
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    bool hasAttributeDefinitions() const;
    bool isLayout() const;      // *Model_Space and *Paper_Space
    bool isAnonymous() const;   // "*U..." and similar, not the layouts
    bool isFromExternalReference() const { return false; }
    AcGePoint3d origin() const { assertReadEnabled(); return origin_; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
    // References to this block in its database (not erased).
    Acad::ErrorStatus getBlockReferenceIds(AcDbObjectIdArray& ids, bool directOnly = true,
                                           bool forceValidity = false) const;
    AcDbObject* clone() const override;

    // Stand-in internals: entity ids in append order (erased ones included).
    const std::vector<AcDbObjectId>& entityIds() const { return entities_; }

protected:
    bool allowsLeadingStar() const override { return true; }

private:
    friend class hostsdk::DbAccess;
    std::vector<AcDbObjectId> entities_;
    AcGePoint3d origin_;
};

class AcDbBlockTableRecordIterator {
public:
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErased = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);
    Acad::ErrorStatus seek(const AcDbEntity* ent);

private:
    friend class AcDbBlockTableRecord;
    explicit AcDbBlockTableRecordIterator(AcDbObjectId btr) : btr_(btr) {}
    void skip(bool forward, bool skipDeleted);
    const std::vector<AcDbObjectId>* ids() const;
    AcDbObjectId btr_;
    int index_ = 0;
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    HOSTSDK_DECLARE_RX(AcDbLayerTableRecord)
public:
    AcDbLayerTableRecord() = default;
    bool isLocked() const { assertReadEnabled(); return locked_; }
    void setIsLocked(bool v) { assertWriteEnabled(); locked_ = v; }
    bool isOff() const { assertReadEnabled(); return off_; }
    void setIsOff(bool v) { assertWriteEnabled(); off_ = v; }
    bool isFrozen() const { assertReadEnabled(); return frozen_; }
    Acad::ErrorStatus setIsFrozen(bool v) { assertWriteEnabled(); frozen_ = v; return Acad::eOk; }
    bool isHidden() const { return false; }
    bool isPlottable() const { assertReadEnabled(); return plottable_; }
    Acad::ErrorStatus setIsPlottable(bool v) { assertWriteEnabled(); plottable_ = v; return Acad::eOk; }
    AcCmColor color() const { assertReadEnabled(); return color_; }
    void setColor(const AcCmColor& c) { assertWriteEnabled(); color_ = c; }
    AcDb::LineWeight lineWeight() const { assertReadEnabled(); return lineWeight_; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight w) { assertWriteEnabled(); lineWeight_ = w; return Acad::eOk; }
    AcDbObjectId linetypeObjectId() const { return AcDbObjectId::kNull; }
    AcDbObject* clone() const override { return new AcDbLayerTableRecord(*this); }

private:
    bool locked_ = false, off_ = false, frozen_ = false, plottable_ = true;
    AcCmColor color_ = [] { AcCmColor c; c.setColorIndex(7); return c; }();
    AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLwDefault;
};

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
    HOSTSDK_DECLARE_RX(AcDbRegAppTableRecord)
public:
    AcDbRegAppTableRecord() = default;
    AcDbObject* clone() const override { return new AcDbRegAppTableRecord(*this); }
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    HOSTSDK_DECLARE_RX(AcDbTextStyleTableRecord)
public:
    AcDbTextStyleTableRecord() = default;
    double textSize() const { assertReadEnabled(); return textSize_; }
    Acad::ErrorStatus setTextSize(double h) { assertWriteEnabled(); textSize_ = h; return Acad::eOk; }
    double xScale() const { assertReadEnabled(); return xScale_; }
    Acad::ErrorStatus setXScale(double s) { assertWriteEnabled(); xScale_ = s; return Acad::eOk; }
    Acad::ErrorStatus fileName(const ACHAR*& f) const { assertReadEnabled(); f = file_.c_str(); return Acad::eOk; }
    Acad::ErrorStatus setFileName(const ACHAR* f) { assertWriteEnabled(); file_ = f ? f : L""; return Acad::eOk; }
    AcDbObject* clone() const override { return new AcDbTextStyleTableRecord(*this); }

private:
    double textSize_ = 0, xScale_ = 1;
    std::wstring file_ = L"txt";
};

HOSTSDK_TYPED_TABLE_ITERATOR(AcDbBlockTableIterator, AcDbBlockTableRecord)
HOSTSDK_TYPED_TABLE_ITERATOR(AcDbLayerTableIterator, AcDbLayerTableRecord)
HOSTSDK_TYPED_TABLE_ITERATOR(AcDbRegAppTableIterator, AcDbRegAppTableRecord)
HOSTSDK_TYPED_TABLE_ITERATOR(AcDbTextStyleTableIterator, AcDbTextStyleTableRecord)

class AcDbBlockTable : public AcDbSymbolTable {
    HOSTSDK_DECLARE_RX(AcDbBlockTable)
    HOSTSDK_TYPED_TABLE(AcDbBlockTableRecord, AcDbBlockTableIterator)
public:
    bool allowsLeadingStar() const override { return true; }
};
class AcDbLayerTable : public AcDbSymbolTable {
    HOSTSDK_DECLARE_RX(AcDbLayerTable)
    HOSTSDK_TYPED_TABLE(AcDbLayerTableRecord, AcDbLayerTableIterator)
};
class AcDbRegAppTable : public AcDbSymbolTable {
    HOSTSDK_DECLARE_RX(AcDbRegAppTable)
    HOSTSDK_TYPED_TABLE(AcDbRegAppTableRecord, AcDbRegAppTableIterator)
};
class AcDbTextStyleTable : public AcDbSymbolTable {
    HOSTSDK_DECLARE_RX(AcDbTextStyleTable)
    HOSTSDK_TYPED_TABLE(AcDbTextStyleTableRecord, AcDbTextStyleTableIterator)
};

// ---------------------------------------------------------------- the database

class AcDbDatabase : public AcRxObject {
    HOSTSDK_DECLARE_RX(AcDbDatabase)
public:
    // buildDefaultDrawing: block table with *Model_Space and *Paper_Space, layer
    // "0", text style "Standard", registered application "ACAD". Without it the
    // four tables exist but are empty (the DXF loader fills them).
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& t, AcDb::OpenMode mode = AcDb::kForRead) { return getBlockTable(t, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& t, AcDb::OpenMode mode = AcDb::kForRead) { return getLayerTable(t, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& t, AcDb::OpenMode mode = AcDb::kForRead) { return getRegAppTable(t, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& t, AcDb::OpenMode mode = AcDb::kForRead) { return getTextStyleTable(t, mode); }
    AcDbObjectId blockTableId() const { return blockTable_; }
    AcDbObjectId layerTableId() const { return layerTable_; }
    AcDbObjectId regAppTableId() const { return regAppTable_; }
    AcDbObjectId textStyleTableId() const { return textStyleTable_; }

    AcDbObjectId textstyle() const;       // "Standard" (or the one set)
    Acad::ErrorStatus setTextstyle(AcDbObjectId id);
    AcDbObjectId clayer() const;          // layer "0" (or the one set)
    Acad::ErrorStatus setClayer(AcDbObjectId id);
    // The space the user works in: model space while tilemode() is on, else
    // the paper-space layout. Selections and picks see only its entities, and
    // the host's own drawing (jigs) goes there.
    AcDbObjectId currentSpaceId() const;
    bool tilemode() const { return tilemode_; }
    // Off switches to the paper-space layout; eKeyNotFound (and no change)
    // when the drawing has none.
    Acad::ErrorStatus setTilemode(bool modelSpaceCurrent);
    AcDbObjectId modelSpaceId() const;    // stand-in convenience
    AcDbObjectId paperSpaceId() const;    // stand-in convenience
    double textsize() const { return 0.2; }

    // An id for a handle of this database, or eUnknownHandle.
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& h,
                                      Adesk::UInt32 xRefId = 0);
    AcDbHandle handseed() const;

    // Stand-in internals (see dbinternal.h).
    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
    AcDbObjectId blockTable_, layerTable_, regAppTable_, textStyleTable_;
    AcDbObjectId textstyle_, clayer_;
    bool tilemode_ = true;
};

class AcDbHostApplicationServices {
public:
    virtual ~AcDbHostApplicationServices() = default;
    AcDbDatabase* workingDatabase() const;
    void setWorkingDatabase(AcDbDatabase* db);
};
AcDbHostApplicationServices* acdbHostApplicationServices();

namespace hostsdk {
// The stand-in's working database (null = none). The services half sets it
// with the current document; a database that is destroyed stops being it.
void setWorkingDatabase(AcDbDatabase* db);
AcDbDatabase* workingDatabase();
}  // namespace hostsdk

// Registers an application in the working database: RTNORM (also when already
// registered), RTERROR without a working database or for an invalid name.
int acdbRegApp(const ACHAR* appName);
// ads_name <-> id: an ads_name holds the stub pointer in [0] and 0 in [1].
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
Acad::ErrorStatus acdbGetAdsName(ads_name& name, AcDbObjectId id);
bool acdbNameNil(const ads_name name);
