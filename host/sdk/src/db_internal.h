#pragma once
// Private state of the stand-in's database half: object stubs, the database's
// table of them, and access to the private members of the public classes.
#include <hostsdk/dbinternal.h>
#include <map>
#include <memory>

namespace hostsdk {

// The database's record of one object: owns it; AcDbObjectId points here.
struct ObjectStub {
    std::unique_ptr<AcDbObject> obj;
    AcDbDatabase* db = nullptr;
    Adesk::UInt64 handle = 0;
    AcDbObjectId owner;
    bool erased = false;
    int readers = 0;
    bool writer = false;
    bool isOpen() const { return readers > 0 || writer; }
};

// Test hooks (see testing.h): host services withheld, objects whose text
// changes are refused with the given status, and objects whose opens for write
// are refused with the given status.
bool& hostServicesWithheld();
std::map<const ObjectStub*, Acad::ErrorStatus>& refusedTextChanges();
std::map<const ObjectStub*, Acad::ErrorStatus>& refusedWriteOpens();
// Iterators made over a model space record since the last reset.
int& modelSpaceWalkCount();

// Access to private members for the implementation files.
class DbAccess {
public:
    static ObjectStub* stub(const AcDbObject* o) { return o ? o->stub_ : nullptr; }
    static void setStub(AcDbObject* o, ObjectStub* s) { o->stub_ = s; }
    static std::vector<resbuf*>& xdata(AcDbObject* o) { return o->xdata_; }
    static const std::vector<resbuf*>& xdata(const AcDbObject* o) { return o->xdata_; }
    static std::vector<AcDbObjectId>& entities(AcDbBlockTableRecord* b) { return b->entities_; }
    static std::vector<AcDbObjectId>& attributes(AcDbBlockReference* r) { return r->attributes_; }
    static std::wstring& layer(AcDbEntity* e) { return e->layer_; }
};

// Suppresses the open-state checks while the stand-in reads or changes objects
// on its own (cascades such as moving a reference's attributes, the extents of
// a definition's entities).
using InternalChange = dbinternal::InternalAccess;

// Whether an object of db may be opened for write now: a database without a
// document may always be written; a document's database only while the
// document holds a lock that is not a read lock (a command's own lock counts).
// why says what is missing when not.
bool documentAllowsWrite(const AcDbDatabase* db, std::string& why);

// Open-state bookkeeping of the diagnostics.
void noteOpened(ObjectStub* s);
void noteClosed(ObjectStub* s);
void forgetStub(ObjectStub* s);  // the database is going away
bool isLiveStub(const ObjectStub* s);
void reportMisuse(const std::string& what);

// Case-insensitive equality of symbol names.
bool namesEqual(const std::wstring& a, const std::wstring& b);
// Validity of a symbol name; leading '*' allowed when allowStar.
bool validSymbolName(const ACHAR* name, bool allowStar);

// Opens a freshly added object for write (as add/append leave it).
void openNewForWrite(ObjectStub* s);

}  // namespace hostsdk

struct AcDbDatabase::Impl {
    AcDbDatabase* self = nullptr;
    std::map<Adesk::UInt64, std::unique_ptr<hostsdk::ObjectStub>> byHandle;  // handle order
    Adesk::UInt64 seed = 1;
    // Makes obj resident in this database; handle 0 takes the seed. Null when the
    // handle is in use or, for handle 0, when no handle is left (seed 0).
    hostsdk::ObjectStub* add(AcDbObject* obj, AcDbObjectId owner, Adesk::UInt64 handle = 0);
    hostsdk::ObjectStub* find(Adesk::UInt64 handle) const;
};

// Helpers used across the implementation files.
namespace hostsdk {
inline AcDbObject* peekObject(AcDbObjectId id) { return id.stub() ? id.stub()->obj.get() : nullptr; }
template <class T>
T* peekAs(AcDbObjectId id) { return T::cast(peekObject(id)); }
// The layer table record of a name in db (null when absent).
AcDbLayerTableRecord* findLayer(const AcDbDatabase* db, const std::wstring& name);
}  // namespace hostsdk
