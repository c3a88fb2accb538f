// The database, its symbol tables and records, the block table record and its
// iterator, the working database and the stand-in's database hooks.
#include "db_internal.h"

#include <QChar>

#include <algorithm>

using namespace hostsdk;

// ---------------------------------------------------------------- working database

namespace {
// Holds the one working-database pointer in a function-local static and hands out a reference to
// it. setWorkingDatabase, workingDatabase, the AcDbHostApplicationServices pair and the database
// destructor all read or assign this same slot, so a change made through one route is seen by the
// others. It is null until something sets it.
AcDbDatabase*& workingDb() {
    static AcDbDatabase* db = nullptr;
    return db;
}

// The name with its case folded as namesEqual folds it: two names are equal
// exactly when their folded forms are, so the folded form keys a table's index.
std::wstring foldedName(const std::wstring& name) {
    std::wstring folded(name);
    // Each wchar_t is folded on its own as one code point, and a folded code point stays one
    // character, so the length is unchanged. For example L"Standard" and L"STANDARD" fold to the
    // same key, so they land in the same byName_ slot.
    for (wchar_t& c : folded) c = static_cast<wchar_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
    return folded;
}

// Creates the record on the heap and names it before it has an owner. ownerId() is null at this
// point, so setName only checks the name's form and skips the duplicate check. The table's add
// repeats both checks.
template <class T>
T* newRecord(const ACHAR* name) {
    auto* r = new T();
    r->setName(name);
    return r;
}
}  // namespace

namespace hostsdk {
// These two functions and the AcDbHostApplicationServices methods below go through the same
// workingDb() slot.
void setWorkingDatabase(AcDbDatabase* db) { workingDb() = db; }
AcDbDatabase* workingDatabase() { return workingDb(); }

// Reads through the layer table's folded-name index without opening anything. peekAs yields null
// for an id that does not hold the asked type, so a missing database, a missing table or an
// unknown name all give nullptr.
AcDbLayerTableRecord* findLayer(const AcDbDatabase* db, const std::wstring& name) {
    if (!db) return nullptr;
    auto* table = peekAs<AcDbLayerTable>(db->layerTableId());
    return table ? peekAs<AcDbLayerTableRecord>(table->findRecord(name.c_str())) : nullptr;
}
}  // namespace hostsdk

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const { return workingDb(); }
void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* db) { workingDb() = db; }
namespace hostsdk {
// A flag that, while set, makes acdbHostApplicationServices return null instead of its services
// object.
bool& hostServicesWithheld() {
    static bool withheld = false;
    return withheld;
}
// A counter of iterators opened over model space. AcDbBlockTableRecord::newIterator increments it,
// and nothing in this file resets it.
int& modelSpaceWalkCount() {
    static int walks = 0;
    return walks;
}
}  // namespace hostsdk

// The services object is created once, on the first call. Withholding only hides it, so clearing
// the flag gives back the same object.
AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return hostsdk::hostServicesWithheld() ? nullptr : &services;
}

// ---------------------------------------------------------------- AcDbDatabase

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool) : impl_(std::make_unique<Impl>()) {
    // The four tables are added first, with a null owner. Each takes the next handle from impl_'s
    // seed, so they get the lowest handles in this order.
    impl_->self = this;
    blockTable_ = AcDbObjectId(impl_->add(new AcDbBlockTable(), AcDbObjectId::kNull));
    layerTable_ = AcDbObjectId(impl_->add(new AcDbLayerTable(), AcDbObjectId::kNull));
    regAppTable_ = AcDbObjectId(impl_->add(new AcDbRegAppTable(), AcDbObjectId::kNull));
    textStyleTable_ = AcDbObjectId(impl_->add(new AcDbTextStyleTable(), AcDbObjectId::kNull));
    // Without the default drawing the tables stay empty. modelSpaceId() is then null, and clayer()
    // and textstyle() fall back to lookups that find nothing.
    if (!buildDefaultDrawing) return;
    using dbinternal::addRecordWithHandle;
    // A handle of 0 asks for the next handle from the seed. The newId arguments on the layer "0"
    // and "Standard" lines fill clayer_ and textstyle_.
    addRecordWithHandle(this, newRecord<AcDbBlockTableRecord>(ACDB_MODEL_SPACE), 0);
    addRecordWithHandle(this, newRecord<AcDbBlockTableRecord>(ACDB_PAPER_SPACE), 0);
    addRecordWithHandle(this, newRecord<AcDbLayerTableRecord>(L"0"), 0, &clayer_);
    addRecordWithHandle(this, newRecord<AcDbTextStyleTableRecord>(L"Standard"), 0, &textstyle_);
    addRecordWithHandle(this, newRecord<AcDbRegAppTableRecord>(L"ACAD"), 0);
}

// A working database that is destroyed is unset first. Then each stub is handed to forgetStub
// before the map drops it.
AcDbDatabase::~AcDbDatabase() {
    if (workingDb() == this) workingDb() = nullptr;
    for (auto& [h, stub] : impl_->byHandle) forgetStub(stub.get());
    impl_->byHandle.clear();
}

// Each opens the table id stored by the constructor and returns acdbOpenObject's status. The
// caller closes the table.
Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode mode) { return acdbOpenObject(t, blockTable_, mode); }
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode mode) { return acdbOpenObject(t, layerTable_, mode); }
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode mode) { return acdbOpenObject(t, regAppTable_, mode); }
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode mode) {
    return acdbOpenObject(t, textStyleTable_, mode);
}

// An explicitly set style wins. Otherwise "Standard" is looked up on each call, which gives the
// null id when the table holds no such record.
AcDbObjectId AcDbDatabase::textstyle() const {
    if (!textstyle_.isNull()) return textstyle_;
    auto* t = peekAs<AcDbTextStyleTable>(textStyleTable_);
    return t->findRecord(L"Standard");
}

// Only a text style record of this same database is accepted, and anything else gives
// eInvalidInput. Erased state is not checked here.
Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId id) {
    if (!peekAs<AcDbTextStyleTableRecord>(id) || id.database() != this) return Acad::eInvalidInput;
    textstyle_ = id;
    return Acad::eOk;
}

// Works the same way as textstyle(): an explicit current layer, else the record named "0".
AcDbObjectId AcDbDatabase::clayer() const {
    if (!clayer_.isNull()) return clayer_;
    return peekAs<AcDbLayerTable>(layerTable_)->findRecord(L"0");
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId id) {
    if (!peekAs<AcDbLayerTableRecord>(id) || id.database() != this) return Acad::eInvalidInput;
    clayer_ = id;
    return Acad::eOk;
}

// Both spaces are looked up by name on each call rather than cached. currentSpaceId() follows
// tilemode_.
AcDbObjectId AcDbDatabase::modelSpaceId() const { return peekAs<AcDbBlockTable>(blockTable_)->findRecord(ACDB_MODEL_SPACE); }
AcDbObjectId AcDbDatabase::paperSpaceId() const { return peekAs<AcDbBlockTable>(blockTable_)->findRecord(ACDB_PAPER_SPACE); }
AcDbObjectId AcDbDatabase::currentSpaceId() const { return tilemode_ ? modelSpaceId() : paperSpaceId(); }

// Switching to paper space needs a paper-space record, else the call gives eKeyNotFound. Switching
// back to model space is always accepted.
Acad::ErrorStatus AcDbDatabase::setTilemode(bool modelSpaceCurrent) {
    if (!modelSpaceCurrent && paperSpaceId().isNull()) return Acad::eKeyNotFound;
    tilemode_ = modelSpaceCurrent;
    return Acad::eOk;
}

// The create flag and the last argument are ignored. A handle that no object holds gives the null
// id and eUnknownHandle.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool, const AcDbHandle& h, Adesk::UInt32) {
    id = AcDbObjectId(impl_->find(h.value()));
    return id.isNull() ? Acad::eUnknownHandle : Acad::eOk;
}

// Gives the handle the next new object will get; per dbinternal this is 0 once every handle has
// been given out.
AcDbHandle AcDbDatabase::handseed() const { return AcDbHandle(impl_->seed); }

// ---------------------------------------------------------------- records

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
    // Gives a copy made by dupString, which the caller owns, unlike the two overloads below.
    assertReadEnabled();
    name = dupString(name_.c_str());
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
    assertReadEnabled();
    // The pointer points into name_, so a later setName invalidates it.
    name = name_.c_str();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSymbolTableRecord::getName(AcString& name) const {
    assertReadEnabled();
    name = name_;
    return Acad::eOk;
}

// The steps run in this order: form check, duplicate check in the owning table, write check, then
// the change and reindex. Renaming a record to a name that differs only in case passes, because
// findRecord returns the record itself. An owned record must have its name reindexed, or
// findRecord would keep answering to the old name.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
    if (!validSymbolName(name, allowsLeadingStar())) return Acad::eInvalidSymbolTableName;
    auto* table = peekAs<AcDbSymbolTable>(ownerId());
    if (table) {
        AcDbObjectId other = table->findRecord(name);
        if (!other.isNull() && other != objectId()) return Acad::eDuplicateRecordName;
    }
    assertWriteEnabled();
    std::wstring old = std::move(name_);
    name_ = name;
    if (table) table->reindex(objectId(), old, name_);
    return Acad::eOk;
}

// ---------------------------------------------------------------- symbol tables

// A table is looked up by name on every add, so a pass over all its records
// would make loading a drawing of many blocks take the square of their number.
AcDbObjectId AcDbSymbolTable::findRecord(const ACHAR* name, bool includeErased) const {
    // byName_ maps a folded name to ascending positions in records_. More than one position can
    // share a key, because add refuses only a live duplicate. Example: "A" is erased at position 2
    // and "a" is added at position 5, giving the key [2, 5]. A plain lookup returns position 5,
    // while includeErased returns position 2.
    if (!name) return AcDbObjectId::kNull;
    const auto named = byName_.find(foldedName(name));
    if (named == byName_.end()) return AcDbObjectId::kNull;
    for (size_t position : named->second) {
        const AcDbObjectId& id = records_[position];
        if (includeErased || !id.isErased()) return id;
    }
    return AcDbObjectId::kNull;
}

// Moves one record's position from the old key to the new one. A key left empty is dropped.
// lower_bound keeps each list ascending, which findRecord relies on to prefer earlier records. If
// the old key or the id is not found, nothing changes.
void AcDbSymbolTable::reindex(const AcDbObjectId& id, const std::wstring& from, const std::wstring& to) {
    const auto named = byName_.find(foldedName(from));
    if (named == byName_.end()) return;
    std::vector<size_t>& positions = named->second;
    const auto at = std::find_if(positions.begin(), positions.end(), [&](size_t p) { return records_[p] == id; });
    if (at == positions.end()) return;
    const size_t position = *at;
    positions.erase(at);
    if (positions.empty()) byName_.erase(named);
    std::vector<size_t>& moved = byName_[foldedName(to)];
    moved.insert(std::lower_bound(moved.begin(), moved.end(), position), position);
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErased) const {
    assertReadEnabled();
    id = findRecord(name, getErased);
    return id.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErased) const {
    // rec is set to null first, so every failing path leaves the caller with null.
    rec = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(name, id, openErased);
    return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);
}

bool AcDbSymbolTable::has(const ACHAR* name) const { assertReadEnabled(); return !findRecord(name).isNull(); }
// Does a linear search of records_ and treats an erased record as absent.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
    assertReadEnabled();
    return !id.isErased() && std::find(records_.begin(), records_.end(), id) != records_.end();
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec) {
    AcDbObjectId id;
    return add(id, rec);
}

// The checks run in this order, and the first failure is returned. The position pushed into the
// index is records_.size() - 1, the slot just appended. The new record is left open for write, so
// the caller must close it. eOutOfRange means the database has no handle left.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* rec) {
    id = AcDbObjectId::kNull;
    if (!rec) return Acad::eNullObjectPointer;
    if (!isDatabaseResident()) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (rec->isDatabaseResident()) return Acad::eAlreadyInDb;
    if (!rec->isKindOf(recordClass())) return Acad::eWrongObjectType;
    if (!validSymbolName(rec->nameRef().c_str(), allowsLeadingStar())) return Acad::eInvalidSymbolTableName;
    if (has(rec->nameRef().c_str())) return Acad::eDuplicateRecordName;
    ObjectStub* s = database()->impl()->add(rec, objectId());
    if (!s) return Acad::eOutOfRange;  // no handle left to give
    records_.push_back(AcDbObjectId(s));
    byName_[foldedName(rec->nameRef())].push_back(records_.size() - 1);
    openNewForWrite(s);
    id = AcDbObjectId(s);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& it, bool atBeginning, bool skipDeleted) const {
    assertReadEnabled();
    // The caller owns and deletes the iterator.
    it = new AcDbSymbolTableIterator(this);
    it->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    int n = static_cast<int>(table_->recordIds().size());
    // Starting at the end of an empty table sets the index to -1, so done() is true at once.
    index_ = atBeginning ? 0 : n - 1;
    skip(atBeginning, skipDeleted);
}

bool AcDbSymbolTableIterator::done() const { return index_ < 0 || index_ >= static_cast<int>(table_->recordIds().size()); }

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
    index_ += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

// Steps past erased records in the walking direction until it reaches a live one or runs off
// either end.
void AcDbSymbolTableIterator::skip(bool forward, bool skipDeleted) {
    while (skipDeleted && !done() && table_->recordIds()[static_cast<size_t>(index_)].isErased()) index_ += forward ? 1 : -1;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) return Acad::eInvalidIndex;
    id = table_->recordIds()[static_cast<size_t>(index_)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode, bool openErased) const {
    rec = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getRecordId(id);
    return es != Acad::eOk ? es : acdbOpenObject(rec, id, mode, openErased);
}

// Jumps to the id even when it is erased, because no skip follows. An id not in this table gives
// eInvalidInput and leaves the index as it was.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) {
    const auto& ids = table_->recordIds();
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return Acad::eInvalidInput;
    index_ = static_cast<int>(it - ids.begin());
    return Acad::eOk;
}

// ---------------------------------------------------------------- block table records

AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

AcDbObject* AcDbBlockTableRecord::clone() const {
    auto* c = new AcDbBlockTableRecord(*this);
    // The copy keeps the record's own fields but owns no entities.
    c->entities_.clear();
    return c;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* ent) {
    AcDbObjectId id;
    return appendAcDbEntity(id, ent);
}

// The checks are the same as in the table's add. The appended entity is left open for write, so
// the caller must close it.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent) {
    id = AcDbObjectId::kNull;
    if (!ent) return Acad::eNullEntityPointer;
    if (!isDatabaseResident()) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (ent->isDatabaseResident()) return Acad::eAlreadyInDb;
    ObjectStub* s = database()->impl()->add(ent, objectId());
    if (!s) return Acad::eOutOfRange;  // no handle left to give
    entities_.push_back(AcDbObjectId(s));
    openNewForWrite(s);
    id = AcDbObjectId(s);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const {
    assertReadEnabled();
    it = nullptr;
    if (!isDatabaseResident()) return Acad::eNoDatabase;
    it = new AcDbBlockTableRecordIterator(objectId());
    it->start(atBeginning, skipDeleted);
    // Only iterators over model space are counted, after the iterator has been started.
    if (namesEqual(nameRef(), ACDB_MODEL_SPACE)) ++hostsdk::modelSpaceWalkCount();
    return Acad::eOk;
}

bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
    assertReadEnabled();
    return std::any_of(entities_.begin(), entities_.end(), [](const AcDbObjectId& id) {
        // Peeks at each entity without opening it and skips erased ones.
        return !id.isErased() && peekAs<AcDbAttributeDefinition>(id);
    });
}

bool AcDbBlockTableRecord::isLayout() const {
    assertReadEnabled();
    // A name whose first 12 characters match ACDB_PAPER_SPACE, compared without case, also counts
    // as a layout.
    return namesEqual(nameRef(), ACDB_MODEL_SPACE) || namesEqual(nameRef().substr(0, 12), ACDB_PAPER_SPACE);
}

// Anonymous means a leading '*' on a name that is not a layout.
bool AcDbBlockTableRecord::isAnonymous() const { assertReadEnabled(); return !nameRef().empty() && nameRef()[0] == L'*' && !isLayout(); }

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& p) {
    assertWriteEnabled();
    origin_ = p;
    return Acad::eOk;
}

// Both flags are ignored. Every object in the database is scanned, so the cost grows with the
// database's size, not with the number of references. InternalChange lets the references be read
// without opening them, and erased ones are skipped.
Acad::ErrorStatus AcDbBlockTableRecord::getBlockReferenceIds(AcDbObjectIdArray& ids, bool, bool) const {
    assertReadEnabled();
    ids.removeAll();
    if (!database()) return Acad::eOk;
    InternalChange internal;  // the references are not opened
    for (auto& [h, stub] : database()->impl()->byHandle) {
        auto* ref = AcDbBlockReference::cast(stub->obj.get());
        if (ref && !stub->erased && ref->blockTableRecord() == objectId()) ids.append(AcDbObjectId(stub.get()));
    }
    return Acad::eOk;
}

const std::vector<AcDbObjectId>* AcDbBlockTableRecordIterator::ids() const {
    // Peeks at the record on each call, so the iterator sees entities appended after it started. A
    // record that no longer resolves gives null, and done() then reports true.
    auto* btr = peekAs<AcDbBlockTableRecord>(btr_);
    return btr ? &btr->entityIds() : nullptr;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    index_ = atBeginning ? 0 : static_cast<int>(ids() ? ids()->size() : 0) - 1;
    skip(atBeginning, skipDeleted);
}

bool AcDbBlockTableRecordIterator::done() const { return !ids() || index_ < 0 || index_ >= static_cast<int>(ids()->size()); }

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
    index_ += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

void AcDbBlockTableRecordIterator::skip(bool forward, bool skipDeleted) {
    while (skipDeleted && !done() && (*ids())[static_cast<size_t>(index_)].isErased()) index_ += forward ? 1 : -1;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    if (done()) return Acad::eInvalidIndex;
    id = (*ids())[static_cast<size_t>(index_)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErased) const {
    ent = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getEntityId(id);
    return es != Acad::eOk ? es : acdbOpenAcDbEntity(ent, id, mode, openErased);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) {
    if (!ids()) return Acad::eInvalidInput;
    auto it = std::find(ids()->begin(), ids()->end(), id);
    if (it == ids()->end()) return Acad::eInvalidInput;
    index_ = static_cast<int>(it - ids()->begin());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(const AcDbEntity* ent) {
    return ent ? seek(ent->objectId()) : Acad::eNullEntityPointer;
}

// ---------------------------------------------------------------- ads names, regapps

int acdbRegApp(const ACHAR* appName) {
    // Needs a working database and a well-formed name. An application already registered gives
    // RTNORM without adding anything. InternalChange lets the add run without the plug-in's open
    // and lock rules.
    AcDbDatabase* db = workingDb();
    if (!db || !validSymbolName(appName, false)) return RTERROR;
    InternalChange internal;
    if (peekAs<AcDbRegAppTable>(db->regAppTableId())->has(appName)) return RTNORM;
    return dbinternal::addRecordWithHandle(db, newRecord<AcDbRegAppTableRecord>(appName), 0) == Acad::eOk ? RTNORM : RTERROR;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    // The first slot of an ads name carries the stub pointer written by acdbGetAdsName. isLiveStub
    // turns away stubs that are no longer registered.
    auto* s = reinterpret_cast<ObjectStub*>(static_cast<std::intptr_t>(name[0]));
    if (!s || !isLiveStub(s)) {
        id = AcDbObjectId::kNull;
        return Acad::eInvalidAdsName;
    }
    id = AcDbObjectId(s);
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& name, AcDbObjectId id) {
    // The name is written even for the null id, as zeros, which acdbNameNil reports as nil. The
    // status is then eNullObjectId.
    name[0] = static_cast<Adesk::Int64>(reinterpret_cast<std::intptr_t>(id.stub()));
    name[1] = 0;
    return id.isNull() ? Acad::eNullObjectId : Acad::eOk;
}

bool acdbNameNil(const ads_name name) { return name[0] == 0 && name[1] == 0; }

// ---------------------------------------------------------------- stand-in hooks

namespace hostsdk::dbinternal {

void forEachObject(const AcDbDatabase* db, const std::function<void(const ObjectInfo&)>& visit, bool includeErased) {
    if (!db) return;
    // byHandle iterates in ascending handle order, and highestHandle relies on the same order
    // through rbegin.
    for (auto& [h, stub] : db->impl()->byHandle) {
        if (stub->erased && !includeErased) continue;
        visit(ObjectInfo{AcDbObjectId(stub.get()), stub->owner, stub->obj.get(), stub->erased});
    }
}

Adesk::UInt64 handleSeed(const AcDbDatabase* db) { return db ? db->impl()->seed : 0; }

Adesk::UInt64 highestHandle(const AcDbDatabase* db) {
    if (!db || db->impl()->byHandle.empty()) return 0;
    return db->impl()->byHandle.rbegin()->first;
}

Acad::ErrorStatus setHandleSeed(AcDbDatabase* db, Adesk::UInt64 seed) {
    if (!db) return Acad::eNoDatabase;
    auto& byHandle = db->impl()->byHandle;
    // The seed must be above every handle in use. Example: if the highest handle is 0x1F, then a
    // seed of 0x1F is refused and 0x20 is accepted. A seed of 0 is refused too.
    if (seed == 0 || (!byHandle.empty() && seed <= byHandle.rbegin()->first)) return Acad::eHandleInUse;
    db->impl()->seed = seed;
    return Acad::eOk;
}

Acad::ErrorStatus appendWithHandle(AcDbObjectId owner, AcDbEntity* ent, Adesk::UInt64 handle, AcDbObjectId* newId) {
    auto* btr = peekAs<AcDbBlockTableRecord>(owner);
    if (!btr) return Acad::eInvalidInput;
    if (!ent) return Acad::eNullEntityPointer;
    if (ent->isDatabaseResident()) return Acad::eAlreadyInDb;
    // A handle of 0 takes the next handle from the seed, so a failure then means no handle is
    // left. A nonzero handle that fails is reported as in use. The entity is never opened, so it
    // stays closed.
    ObjectStub* s = btr->database()->impl()->add(ent, owner, handle);
    if (!s) return handle != 0 ? Acad::eHandleInUse : Acad::eOutOfRange;
    DbAccess::entities(btr).push_back(AcDbObjectId(s));
    if (newId) *newId = AcDbObjectId(s);
    return Acad::eOk;
}

Acad::ErrorStatus addRecordWithHandle(AcDbDatabase* db, AcDbSymbolTableRecord* rec, Adesk::UInt64 handle, AcDbObjectId* newId) {
    if (!db) return Acad::eNoDatabase;
    if (!rec) return Acad::eNullObjectPointer;
    // Picks the target table from the record's class. A record of any other class finds no table
    // and gives eWrongObjectType.
    AcDbObjectId tableId = AcDbBlockTableRecord::cast(rec) ? db->blockTableId()
                           : AcDbLayerTableRecord::cast(rec) ? db->layerTableId()
                           : AcDbRegAppTableRecord::cast(rec) ? db->regAppTableId()
                           : AcDbTextStyleTableRecord::cast(rec) ? db->textStyleTableId()
                                                                  : AcDbObjectId::kNull;
    auto* table = peekAs<AcDbSymbolTable>(tableId);
    if (!table) return Acad::eWrongObjectType;
    if (handle != 0 && db->impl()->find(handle)) return Acad::eHandleInUse;
    // Reuse the table's own checks by opening it for write for the add (the
    // stand-in's own doing: no document lock is asked for).
    InternalChange internal;
    AcDbSymbolTable* open = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(open, tableId, AcDb::kForWrite);
    if (es != Acad::eOk) return es;
    Adesk::UInt64 savedSeed = db->impl()->seed;
    // The seed is pointed at the wanted handle so the table's add takes it, then the larger seed
    // is kept. Example: with a saved seed of 0x30, loading handle 0x10 moves the seed to 0x11, and
    // the max restores 0x30. Loading 0x40 leaves 0x41.
    if (handle != 0) db->impl()->seed = handle;
    AcDbObjectId id;
    es = open->add(id, rec);
    db->impl()->seed = std::max(savedSeed, db->impl()->seed);
    open->close();
    if (es != Acad::eOk) return es;
    // add left the record open for write. Clearing the writer flag and calling noteClosed leaves
    // it closed, as appendWithHandle leaves its entities.
    id.stub()->writer = false;
    noteClosed(id.stub());
    if (newId) *newId = id;
    return Acad::eOk;
}

Acad::ErrorStatus appendAttributeWithHandle(AcDbObjectId reference, AcDbAttribute* attr, Adesk::UInt64 handle,
                                            AcDbObjectId* newId) {
    // The reference is peeked at, not opened. Handle 0 and failures are treated as in
    // appendWithHandle, and the attribute is left closed.
    auto* ref = peekAs<AcDbBlockReference>(reference);
    if (!ref) return Acad::eInvalidInput;
    if (!attr) return Acad::eNullObjectPointer;
    if (attr->isDatabaseResident()) return Acad::eAlreadyInDb;
    ObjectStub* s = ref->database()->impl()->add(attr, reference, handle);
    if (!s) return handle != 0 ? Acad::eHandleInUse : Acad::eOutOfRange;
    DbAccess::attributes(ref).push_back(AcDbObjectId(s));
    if (newId) *newId = AcDbObjectId(s);
    return Acad::eOk;
}

AcDbObject* peek(AcDbObjectId id) { return peekObject(id); }
bool isErased(AcDbObjectId id) { return id.isErased(); }

resbuf* rawXData(AcDbObjectId id) {
    AcDbObject* o = peekObject(id);
    if (!o) return nullptr;
    // Copies each application's chain and links the copies into one chain. tail is walked to the
    // last rbnext after each copy, so the next copy is appended there. The caller frees the result
    // with acutRelRb, and an object without XData gives null.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const resbuf* chain : DbAccess::xdata(o)) {
        *tail = acutDupChain(chain);
        while (*tail) tail = &(*tail)->rbnext;
    }
    return head;
}

}  // namespace hostsdk::dbinternal
