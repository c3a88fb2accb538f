// Object ids, objects, the open/close discipline, XData and the diagnostics.
#include "db_internal.h"
#include "svc_internal.h"
#include <hostsdk/changes.h>
#include <hostsdk/testing.h>
#include <QChar>
#include <cstdio>
#include <iostream>
#include <limits>
#include <atomic>
#include <set>
#include <sstream>
#include <unordered_set>

using namespace hostsdk;

// ---------------------------------------------------------------- run-time classes

AcRxClass::AcRxClass(const ACHAR* name, const ACHAR* dxfName, AcRxClass* parent)
    : name_(name), dxfName_(dxfName), parent_(parent) {}

// The walk starts at this class, so a class counts as derived from itself. It returns false only
// after passing the root, whose parent is null.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    for (const AcRxClass* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

// The root descriptor is a function-local static, built on first call. Its null parent ends every
// chain that isDerivedFrom walks.
AcRxClass* AcRxObject::desc() {
    static AcRxClass c(L"AcRxObject", L"", nullptr);
    return &c;
}

// Each entry names a class, its parent and its DXF name, which is empty where none is given. The
// parents given here form the chains that isDerivedFrom follows, e.g. AcDbAttribute → AcDbText →
// AcDbEntity → AcDbObject → AcRxObject.
HOSTSDK_DEFINE_RX(AcDbObject, AcRxObject, L"")
HOSTSDK_DEFINE_RX(AcDbDatabase, AcRxObject, L"")
HOSTSDK_DEFINE_RX(AcDbSymbolTable, AcDbObject, L"")
HOSTSDK_DEFINE_RX(AcDbBlockTable, AcDbSymbolTable, L"BLOCK_TABLE")
HOSTSDK_DEFINE_RX(AcDbLayerTable, AcDbSymbolTable, L"LAYER_TABLE")
HOSTSDK_DEFINE_RX(AcDbRegAppTable, AcDbSymbolTable, L"APPID_TABLE")
HOSTSDK_DEFINE_RX(AcDbTextStyleTable, AcDbSymbolTable, L"STYLE_TABLE")
HOSTSDK_DEFINE_RX(AcDbSymbolTableRecord, AcDbObject, L"")
HOSTSDK_DEFINE_RX(AcDbBlockTableRecord, AcDbSymbolTableRecord, L"BLOCK_RECORD")
HOSTSDK_DEFINE_RX(AcDbLayerTableRecord, AcDbSymbolTableRecord, L"LAYER")
HOSTSDK_DEFINE_RX(AcDbRegAppTableRecord, AcDbSymbolTableRecord, L"APPID")
HOSTSDK_DEFINE_RX(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, L"STYLE")
HOSTSDK_DEFINE_RX(AcDbEntity, AcDbObject, L"")
HOSTSDK_DEFINE_RX(AcDbCurve, AcDbEntity, L"")
HOSTSDK_DEFINE_RX(AcDbLine, AcDbCurve, L"LINE")
HOSTSDK_DEFINE_RX(AcDbPolyline, AcDbCurve, L"LWPOLYLINE")
HOSTSDK_DEFINE_RX(AcDbCircle, AcDbCurve, L"CIRCLE")
HOSTSDK_DEFINE_RX(AcDbText, AcDbEntity, L"TEXT")
HOSTSDK_DEFINE_RX(AcDbAttributeDefinition, AcDbText, L"ATTDEF")
HOSTSDK_DEFINE_RX(AcDbAttribute, AcDbText, L"ATTRIB")
HOSTSDK_DEFINE_RX(AcDbMText, AcDbEntity, L"MTEXT")
HOSTSDK_DEFINE_RX(AcDbBlockReference, AcDbEntity, L"INSERT")

// ---------------------------------------------------------------- diagnostics state

namespace {
// open holds the stubs that currently have a reader or a writer, and live holds the stubs made by
// Impl::add and not yet forgotten. misuses logs every reported misuse, and internalDepth counts
// the nested InternalAccess guards.
struct DiagState {
    std::set<ObjectStub*> open;
    std::unordered_set<const ObjectStub*> live;
    std::vector<std::string> misuses;
    int internalDepth = 0;
};
// One function-local instance is shared by every database in the process and is built on first
// use.
DiagState& diagState() {
    static DiagState s;
    return s;
}

// Uppercase hex with no prefix or padding, e.g. 255 gives "FF". 32 chars is more than the 16
// digits a 64-bit value needs.
std::string hexHandle(Adesk::UInt64 h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    return buf;
}

// Converts the run-time class name to UTF-8 for messages; o must not be null.
std::string className(const AcDbObject* o) { return AcString(o->isA()->name()).utf8(); }
}  // namespace

namespace hostsdk::dbinternal {
// A depth counter rather than a flag lets guards nest: checks stay off until the outermost guard
// is destroyed.
InternalAccess::InternalAccess() { ++diagState().internalDepth; }
InternalAccess::~InternalAccess() { --diagState().internalDepth; }
bool InternalAccess::active() { return diagState().internalDepth > 0; }
}  // namespace hostsdk::dbinternal

namespace hostsdk {

// Inserting a stub that is already in the set does nothing, so a second reader adds no entry.
void noteOpened(ObjectStub* s) { diagState().open.insert(s); }
// Leaves the set only when the last reader or the writer is gone. With two readers, the first
// close leaves readers at 1 and the stub stays listed.
void noteClosed(ObjectStub* s) {
    if (!s->isOpen()) diagState().open.erase(s);
}
// Every per-stub record keyed by address is dropped here, because the address may be reused.
void forgetStub(ObjectStub* s) {
    diagState().open.erase(s);
    diagState().live.erase(s);
    // A later object may take the same memory; it must not inherit a test's refusal.
    refusedWriteOpens().erase(s);
    refusedTextChanges().erase(s);
}
bool isLiveStub(const ObjectStub* s) { return diagState().live.count(s) > 0; }
// Each misuse is recorded for misuseCount, printed to stderr and forwarded to detail::noteMisuse.
void reportMisuse(const std::string& what) {
    diagState().misuses.push_back(what);
    std::cerr << "hostsdk warning: " << what << std::endl;
    detail::noteMisuse(QString::fromStdString(what));
}

// Sets the writer flag directly, skipping the lock, locked-layer and refusal checks that
// acdbOpenAcDbObject applies.
void openNewForWrite(ObjectStub* s) {
    s->writer = true;
    noteOpened(s);
}

// Compares one wchar_t unit at a time, using case folding only where the units differ, so "Layer1"
// equals "LAYER1". Names of different lengths are never equal.
bool namesEqual(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && QChar::toCaseFolded(static_cast<char32_t>(a[i])) != QChar::toCaseFolded(static_cast<char32_t>(b[i])))
            return false;
    return true;
}

// Null or empty names and names over 255 units are invalid. A '*' passes only at index 0 and only
// with allowStar: "*Model_Space" passes then, but "A*B" never does.
bool validSymbolName(const ACHAR* name, bool allowStar) {
    if (!name || !*name) return false;
    size_t n = std::wcslen(name);
    if (n > 255) return false;
    static const std::wstring refused = L"<>/\\\":;?*|,=`";
    for (size_t i = 0; i < n; ++i) {
        if (i == 0 && allowStar && name[i] == L'*') continue;
        if (refused.find(name[i]) != std::wstring::npos) return false;
    }
    return true;
}
}  // namespace hostsdk

namespace hostsdk::diag {
// Counts distinct open stubs, not open calls: two readers of one object count 1.
int openObjectCount() { return static_cast<int>(diagState().open.size()); }

// The set is ordered by address, so the stubs are sorted by handle to keep the output stable. Each
// line reads like "AcDbLine 2A read x2" or "AcDbLine 2A write".
std::string openObjectsDescription() {
    std::vector<const ObjectStub*> v(diagState().open.begin(), diagState().open.end());
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a->handle < b->handle; });
    std::ostringstream out;
    for (const ObjectStub* s : v) {
        out << className(s->obj.get()) << " " << hexHandle(s->handle) << " ";
        if (s->writer) out << "write";
        else out << "read x" << s->readers;
        out << "\n";
    }
    return out.str();
}

int misuseCount() { return static_cast<int>(diagState().misuses.size()); }
std::vector<std::string> misuses() { return diagState().misuses; }
// Clears only the misuse log; the open and live sets are kept.
void resetDiagnostics() { diagState().misuses.clear(); }
}  // namespace hostsdk::diag

// ---------------------------------------------------------------- AcDbDatabase::Impl

ObjectStub* AcDbDatabase::Impl::add(AcDbObject* obj, AcDbObjectId owner, Adesk::UInt64 handle) {
    // An explicit handle bypasses the seed. With seed 5, adding handle 10 moves the seed to 11,
    // and adding handle 3 afterwards leaves it at 11. When null is returned, obj has not been
    // taken and the caller still owns it.
    if (handle == 0) handle = seed;
    // Seed 0: the last handle was given, none is left (handles never wrap round).
    if (handle == 0 || byHandle.count(handle)) return nullptr;
    // From here the stub owns obj, and the database's map owns the stub.
    auto stub = std::make_unique<ObjectStub>();
    stub->obj.reset(obj);
    stub->db = self;
    stub->handle = handle;
    stub->owner = owner;
    ObjectStub* s = stub.get();
    // The back-pointer lets objectId(), database() and handle() on the object find this record.
    DbAccess::setStub(obj, s);
    byHandle.emplace(handle, std::move(stub));
    diagState().live.insert(s);
    // Taking the maximum handle leaves no next handle, so the seed becomes 0 and every later add
    // with handle 0 fails. Explicit handles below the maximum still work.
    if (handle == std::numeric_limits<Adesk::UInt64>::max()) seed = 0;
    else if (seed != 0) seed = std::max(seed, handle + 1);
    return s;
}

// Null when no object has this handle.
ObjectStub* AcDbDatabase::Impl::find(Adesk::UInt64 handle) const {
    auto it = byHandle.find(handle);
    return it == byHandle.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- AcDbHandle, AcDbObjectId

AcDbHandle::AcDbHandle(const ACHAR* hex) : v_(hex ? std::wcstoull(hex, nullptr, 16) : 0) {}

// Fails on a null or zero-length buffer. swprintf returns a negative value when the digits and
// terminator don't fit, so handle 0x1F needs len of at least 3.
bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buf, size_t len) const {
    if (!buf || len == 0) return false;
    return std::swprintf(buf, len, L"%llX", static_cast<unsigned long long>(v_)) >= 0;
}

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isErased() const { return stub_ && stub_->erased; }
AcDbDatabase* AcDbObjectId::database() const { return stub_ ? stub_->db : nullptr; }
AcDbHandle AcDbObjectId::handle() const { return stub_ ? AcDbHandle(stub_->handle) : AcDbHandle(); }
// The handle doubles as the old-style id; a null id gives 0.
Adesk::IntDbId AcDbObjectId::asOldId() const { return stub_ ? static_cast<Adesk::IntDbId>(stub_->handle) : 0; }
AcRxClass* AcDbObjectId::objectClass() const { return stub_ ? stub_->obj->isA() : nullptr; }

// Looks only in the working database, so an old id from another database resolves to whatever has
// that handle here, or null. A missing working database or an id ≤ 0 gives a null id.
AcDbObjectId& AcDbObjectId::setFromOldId(Adesk::IntDbId oldId) {
    AcDbDatabase* db = hostsdk::workingDatabase();
    stub_ = (db && oldId > 0) ? db->impl()->find(static_cast<Adesk::UInt64>(oldId)) : nullptr;
    return *this;
}

// Null ids sort before all others, and two null ids compare equal. Equal handles in different
// databases are ordered by database address; std::less gives a total order on those pointers.
bool AcDbObjectId::operator<(const AcDbObjectId& o) const {
    if (!stub_ || !o.stub_) return !stub_ && o.stub_;
    if (stub_->handle != o.stub_->handle) return stub_->handle < o.stub_->handle;
    return std::less<const AcDbDatabase*>()(stub_->db, o.stub_->db);
}

// ---------------------------------------------------------------- opening

namespace {
// Objects that are not entities are never on a locked layer. The guard keeps the lookup of the
// layer name and record from being reported as a read of unopened objects. A layer name with no
// record counts as unlocked.
bool onLockedLayer(const AcDbObject* obj) {
    auto* ent = AcDbEntity::cast(obj);
    if (!ent) return false;
    InternalChange internal;
    AcDbLayerTableRecord* layer = findLayer(ent->database(), ent->layerName());
    return layer && layer->isLocked();
}

// The host refuses a write open in a document nobody locked: a window's slot
// must lock the document itself, a command has the host's lock. The refusal
// is also counted, so a script step or a test that causes it fails.
bool writeRefused(const ObjectStub* s) {
    if (InternalChange::active()) return false;
    std::string why;
    if (documentAllowsWrite(s->db, why)) return false;
    reportMisuse("open for write of " + className(s->obj.get()) + " " + hexHandle(s->handle) + " refused (eLockViolation): " + why);
    return true;
}

// The status a test has the host refuse write opens of this object with
// (another application holding it, say); eOk when none.
Acad::ErrorStatus refusedWriteOpen(const ObjectStub* s) {
    // Entries are keyed by stub address and put in place by the test hooks.
    const auto& refused = hostsdk::refusedWriteOpens();
    const auto found = refused.find(s);
    return found == refused.end() ? Acad::eOk : found->second;
}
}  // namespace

namespace hostsdk {
// forgetStub removes entries when their database goes away.
std::map<const ObjectStub*, Acad::ErrorStatus>& refusedWriteOpens() {
    static std::map<const ObjectStub*, Acad::ErrorStatus> refused;
    return refused;
}
}  // namespace hostsdk

// obj is nulled first, so every failure leaves it null. The checks run in a fixed order: null id,
// class, erased, open for write, then the write-only checks. Reading twice gives readers 2; a
// write open then returns eWasOpenForRead.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased,
                                     const AcRxClass* cls) {
    obj = nullptr;
    ObjectStub* s = id.stub();
    if (!s) return Acad::eNullObjectId;
    AcDbObject* o = s->obj.get();
    if (cls && !o->isKindOf(cls)) return Acad::eNotThatKindOfClass;
    if (s->erased && !openErased) return Acad::eWasErased;
    // A writer excludes every further open, whether for read or for write.
    if (s->writer) return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite) {
        if (s->readers > 0) return Acad::eWasOpenForRead;
        if (writeRefused(s)) return Acad::eLockViolation;
        if (onLockedLayer(o)) return Acad::eOnLockedLayer;
        // The test refusal is checked last, so a real lock violation or locked layer is reported
        // first.
        if (const Acad::ErrorStatus refused = refusedWriteOpen(s); refused != Acad::eOk) return refused;
        s->writer = true;
    } else {
        ++s->readers;
    }
    noteOpened(s);
    obj = o;
    return Acad::eOk;
}

// Testing the kind first yields eNotAnEntity instead of eNotThatKindOfClass for non-entities. A
// null id still reaches eNullObjectId, and on failure o stays null, so ent is null.
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    AcDbObject* o = nullptr;
    ent = nullptr;
    if (id.stub() && !id.stub()->obj->isKindOf(AcDbEntity::desc())) return Acad::eNotAnEntity;
    Acad::ErrorStatus es = acdbOpenAcDbObject(o, id, mode, openErased, AcDbEntity::desc());
    ent = static_cast<AcDbEntity*>(o);
    return es;
}

// ---------------------------------------------------------------- AcDbObject

namespace {
// Objects made and not yet deleted, for the tests' leak checks.
std::atomic<int> liveObjectCount{0};
}  // namespace

// Counts constructions minus destructions of every AcDbObject, resident or not.
int hostsdk::testing::liveObjects() { return liveObjectCount.load(); }

AcDbObject::AcDbObject() { ++liveObjectCount; }

// Each XData chain is duplicated, so the copy and the original free their own chains in their
// destructors.
AcDbObject::AcDbObject(const AcDbObject& other) : AcRxObject() {
    ++liveObjectCount;
    for (const resbuf* rb : other.xdata_) xdata_.push_back(acutDupChain(rb));
}

AcDbObject::~AcDbObject() {
    for (resbuf* rb : xdata_) acutRelRb(rb);
    --liveObjectCount;
}

// Copies only the AcDbObject part, XData included.
AcDbObject* AcDbObject::clone() const { return new AcDbObject(*this); }

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(stub_); }
AcDbObjectId AcDbObject::ownerId() const { return stub_ ? stub_->owner : AcDbObjectId::kNull; }
AcDbDatabase* AcDbObject::database() const { return stub_ ? stub_->db : nullptr; }
AcDbHandle AcDbObject::handle() const { return stub_ ? AcDbHandle(stub_->handle) : AcDbHandle(); }
bool AcDbObject::isDatabaseResident() const { return stub_ != nullptr; }
bool AcDbObject::isErased() const { return stub_ && stub_->erased; }
// Objects outside a database count as always open for read and write; only resident objects track
// the open state.
bool AcDbObject::isWriteEnabled() const { return !stub_ || stub_->writer; }
bool AcDbObject::isReadEnabled() const { return !stub_ || stub_->isOpen(); }

// A write open is closed before any read count is lowered. A close with neither is reported as a
// likely double close and changes nothing.
Acad::ErrorStatus AcDbObject::close() {
    if (!stub_) {
        reportMisuse("close() of " + className(this) + " that is not in a database");
        return Acad::eNotInDatabase;
    }
    const bool wrote = stub_->writer;
    if (stub_->writer) {
        stub_->writer = false;
    } else if (stub_->readers > 0) {
        --stub_->readers;
    } else {
        reportMisuse("close() of " + className(this) + " " + hexHandle(stub_->handle) +
                     " that is not open (double close?)");
        return Acad::eNotOpenForRead;
    }
    noteClosed(stub_);
    // Only a write session reports a change. The stub is already marked closed when the
    // notification goes out.
    if (wrote) hostsdk::detail::notifyObjectChanged(stub_->db, objectId());
    return Acad::eOk;
}

// Only the sole reader may upgrade, and it passes the same lock, locked-layer and test checks as a
// write open. The stub is already in the open set, so noteOpened is not needed.
Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (!stub_) return Acad::eOk;
    if (stub_->writer) return Acad::eWasOpenForWrite;
    if (stub_->readers == 0) return Acad::eNotOpenForRead;
    if (stub_->readers > 1) return Acad::eHadMultipleReaders;
    if (writeRefused(stub_)) return Acad::eLockViolation;
    if (onLockedLayer(this)) return Acad::eOnLockedLayer;
    if (const Acad::ErrorStatus refused = refusedWriteOpen(stub_); refused != Acad::eOk) return refused;
    stub_->readers = 0;
    stub_->writer = true;
    return Acad::eOk;
}

// The writer becomes exactly one reader and stays in the open set. The change is reported now
// because the write session has ended.
Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (!stub_) return Acad::eOk;
    if (!stub_->writer) return Acad::eNotOpenForWrite;
    stub_->writer = false;
    stub_->readers = 1;
    hostsdk::detail::notifyObjectChanged(stub_->db, objectId());
    return Acad::eOk;
}

// Only reports the misuse; the change still goes ahead. Non-resident objects and internal changes
// are never reported.
void AcDbObject::assertWriteEnabled(bool, bool) {
    if (stub_ && !stub_->writer && !InternalChange::active())
        reportMisuse("change of " + className(this) + " " + hexHandle(stub_->handle) + " that is not open for write");
}

void AcDbObject::assertReadEnabled() const {
    if (stub_ && !stub_->isOpen() && !InternalChange::active())
        reportMisuse("read of " + className(this) + " " + hexHandle(stub_->handle) + " that is not open");
}

// Repeating the current state fails with eWasErased or eWasNotErased. For a block reference, the
// attributes' erased flags follow directly on their stubs, without opening them.
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (!stub_) return Acad::eNotInDatabase;
    if (!stub_->writer && !InternalChange::active()) return Acad::eNotOpenForWrite;
    if (erasing == stub_->erased) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    stub_->erased = erasing;
    if (auto* ref = AcDbBlockReference::cast(this))
        for (const AcDbObjectId& a : ref->attributeIds())
            if (a.stub()) a.stub()->erased = erasing;
    return Acad::eOk;
}

// ---------------------------------------------------------------- XData
//
// Size rule (approximating the DWG format; limit 16384 bytes per object over
// all applications): every item counts 1 byte for its code plus its value:
// strings (1000, 1001, 1003) 2 + UTF-8 bytes, 1002 one byte, 1004 1 + length,
// 1005 8, points (1010-1013) 24, reals (1040-1042) 8, 1070 2, 1071 4.

namespace {
// The search starts after rb, so from a 1001 item it finds the next group's 1001, or null at the
// end.
const resbuf* nextGroup(const resbuf* rb) {
    for (rb = rb->rbnext; rb && rb->restype != AcDb::kDxfRegAppName; rb = rb->rbnext) {}
    return rb;
}

bool validXDataCode(int code) {
    return (code >= 1000 && code <= 1005) || (code >= 1010 && code <= 1013) || (code >= 1040 && code <= 1042) ||
           code == 1070 || code == 1071;
}

// Each size includes 1 byte for the code: the string "abc" costs 1+2+3 = 6, and a point costs 1+24
// = 25. A negative binary length counts as 0.
int itemSize(const resbuf* rb) {
    switch (rb->restype) {
    case 1000: case 1001: case 1003:
        return 1 + 2 + static_cast<int>(AcString(rb->resval.rstring ? rb->resval.rstring : L"").utf8().size());
    case 1002: return 2;
    case 1004: return 2 + std::max<int>(0, rb->resval.rbinary.clen);
    case 1005: return 9;
    case 1010: case 1011: case 1012: case 1013: return 25;
    case 1040: case 1041: case 1042: return 9;
    case 1070: return 3;
    case 1071: return 5;
    default: return 1;
    }
}

// Sums every item, so each group's leading 1001 app name is charged as a string too.
int chainsSize(const std::vector<resbuf*>& chains) {
    int n = 0;
    for (const resbuf* c : chains)
        for (const resbuf* rb = c; rb; rb = rb->rbnext) n += itemSize(rb);
    return n;
}

// A chain's first item is its 1001 app name; a null string becomes empty.
const ACHAR* appOf(const resbuf* chain) { return chain->resval.rstring ? chain->resval.rstring : L""; }

// Checks the object's own database, else the working one, and accepts any name when neither
// exists. A database without a RegApp table refuses every name.
bool appRegistered(const AcDbObject* obj, const ACHAR* app) {
    AcDbDatabase* db = obj->database() ? obj->database() : hostsdk::workingDatabase();
    if (!db) return true;  // nothing to check against
    auto* table = peekAs<AcDbRegAppTable>(db->regAppTableId());
    return table && !table->findRecord(app).isNull();
}
}  // namespace

namespace hostsdk::dbinternal {
int xdataSize(const AcDbObject* obj) { return obj ? chainsSize(DbAccess::xdata(obj)) : 0; }
}  // namespace hostsdk::dbinternal

// A resident object that is not open is reported and yields null. A null regappName returns all
// chains joined in stored order; the names are matched case-insensitively. The caller owns the
// returned copy.
resbuf* AcDbObject::xData(const ACHAR* regappName) const {
    if (stub_ && !stub_->isOpen()) {
        reportMisuse("xData() of " + className(this) + " " + hexHandle(stub_->handle) + " that is not open");
        return nullptr;
    }
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const resbuf* chain : xdata_) {
        if (regappName && !namesEqual(appOf(chain), regappName)) continue;
        *tail = acutDupChain(chain);
        while (*tail) tail = &(*tail)->rbnext;
    }
    return head;
}

// Every code in the chain is validated before anything changes. The current chains are then
// copied, and each group replaces, removes or appends one app's data in the copy. The copy becomes
// xdata_ only if the result fits the limit.
Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if (stub_ && !stub_->writer) return Acad::eNotOpenForWrite;
    // The chain must begin with a 1001 app name.
    if (!xdata || xdata->restype != AcDb::kDxfRegAppName) return Acad::eInvalidInput;
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext)
        if (!validXDataCode(rb->restype)) return Acad::eInvalidInput;
    // Build the new set of chains, then commit it only when it is acceptable.
    std::vector<resbuf*> next;
    // Working on copies leaves xdata_ untouched whenever a later step fails.
    for (const resbuf* c : xdata_) next.push_back(acutDupChain(c));
    auto discard = [&next] { for (resbuf* c : next) acutRelRb(c); };
    for (const resbuf* group = xdata; group; group = nextGroup(group)) {
        const ACHAR* app = appOf(group);
        if (!appRegistered(this, app)) {
            discard();
            return Acad::eRegappIdNotFound;
        }
        // The group's items: from its 1001 up to the next 1001.
        resbuf* copy = acutDupRb(group);
        resbuf** tail = &copy->rbnext;
        const resbuf* end = nextGroup(group);
        for (const resbuf* rb = group->rbnext; rb != end; rb = rb->rbnext) {
            *tail = acutDupRb(rb);
            tail = &(*tail)->rbnext;
        }
        auto it = std::find_if(next.begin(), next.end(), [app](const resbuf* c) { return namesEqual(appOf(c), app); });
        // A group holding only its 1001 item deletes that app's data and adds nothing.
        bool removeOnly = copy->rbnext == nullptr;
        if (it != next.end()) {
            acutRelRb(*it);
            if (removeOnly) next.erase(it);
            else *it = copy;
        } else if (!removeOnly) {
            next.push_back(copy);
        }
        // The copy is not kept when only removing, so it is freed here.
        if (removeOnly) acutRelRb(copy);
    }
    // The limit applies to the merged result across all apps. Replacing a large chain with a
    // smaller one can pass even when old and new together would exceed it.
    if (chainsSize(next) > hostsdk::dbinternal::kXDataLimit) {
        discard();
        return Acad::eXdataSizeExceeded;
    }
    // The old chains are freed only once the new set is accepted.
    for (resbuf* c : xdata_) acutRelRb(c);
    xdata_ = std::move(next);
    return Acad::eOk;
}
