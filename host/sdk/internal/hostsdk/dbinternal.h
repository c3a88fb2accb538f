#pragma once
// Stand-in-only hooks of the drawing database, for the DXF loader and writer
// and the test hooks. The plug-in never includes this header.
#include <hostsdk/entities.h>
#include <functional>
#include <string>
#include <vector>

namespace hostsdk::dbinternal {

// One object of a database as the walk reports it.
struct ObjectInfo {
    AcDbObjectId id;
    AcDbObjectId ownerId;  // table for records, block table record for entities, reference for attributes
    AcDbObject* object;    // not opened: read only, do not close
    bool erased;
};

// Every object of the database in handle order: tables, their records,
// entities of every block table record (model space, paper space, definitions)
// and attributes of references. Erased objects only when includeErased.
void forEachObject(const AcDbDatabase* db, const std::function<void(const ObjectInfo&)>& visit,
                   bool includeErased = false);

// The handle the next new object of db gets, and setting it (for a loader): a
// seed at or below a handle already used is refused with eHandleInUse. Handles
// are never reused; after each allocation the seed moves past the new handle.
// Once the last handle (all bits set) is given, the seed is 0: no new object
// can be added, and every add fails with eOutOfRange.
Adesk::UInt64 handleSeed(const AcDbDatabase* db);
Acad::ErrorStatus setHandleSeed(AcDbDatabase* db, Adesk::UInt64 seed);
// The highest handle any object of db holds (0 for none).
Adesk::UInt64 highestHandle(const AcDbDatabase* db);

// Appends a new entity to a block table record with the given handle (for a
// loader). The owner need not be open; the entity is left closed. Fails with
// eHandleInUse when the handle is taken, eAlreadyInDb for a resident entity.
Acad::ErrorStatus appendWithHandle(AcDbObjectId owner, AcDbEntity* ent, Adesk::UInt64 handle,
                                   AcDbObjectId* newId = nullptr);
// The same for a symbol table record (added to the table of its kind) and for
// an attribute (appended to a reference).
Acad::ErrorStatus addRecordWithHandle(AcDbDatabase* db, AcDbSymbolTableRecord* rec, Adesk::UInt64 handle,
                                      AcDbObjectId* newId = nullptr);
Acad::ErrorStatus appendAttributeWithHandle(AcDbObjectId reference, AcDbAttribute* attr, Adesk::UInt64 handle,
                                            AcDbObjectId* newId = nullptr);

// While one lives, the stand-in's own code reads and changes objects it has
// not opened (the DXF loader and writer, the dump, the selection of entities)
// without the open-state checks and the document lock rule that apply to the
// plug-in. Nests.
class InternalAccess {
public:
    InternalAccess();
    ~InternalAccess();
    InternalAccess(const InternalAccess&) = delete;
    InternalAccess& operator=(const InternalAccess&) = delete;
    static bool active();
};

// The object behind an id without opening it (null for the null id), for
// reading only. Whether it is erased.
AcDbObject* peek(AcDbObjectId id);
bool isErased(AcDbObjectId id);
// A copy of the object's XData (all applications) without opening; free with acutRelRb.
resbuf* rawXData(AcDbObjectId id);
// Bytes the XData of an object counts against the 16 KB limit (see database.cpp).
int xdataSize(const AcDbObject* obj);
constexpr int kXDataLimit = 16384;

}  // namespace hostsdk::dbinternal

namespace hostsdk::diag {
// Objects currently open, over all databases.
int openObjectCount();
// One line per open object: "<class> <hex handle> <read xN | write>".
std::string openObjectsDescription();
// Misuse seen: close of an object that is not open (double close), change of
// a resident object that is not open for write, read of a resident object
// that is not open (read after close), an open for write refused for want of
// a document lock. Each also warns on stderr.
int misuseCount();
// What each misuse was, in order.
std::vector<std::string> misuses();
// Clears the misuses (the open objects stay as they are).
void resetDiagnostics();
}  // namespace hostsdk::diag
