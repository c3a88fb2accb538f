/*
 * Helpers the commands share. They build attribute definitions and uniquely named block records,
 * copy a block definition's attributes onto a reference, and turn host selections into object ids.
 * They also convert text between UTF-8, wide strings, QString and AcString, and parse rack
 * locations. Every selection goes through RunSelection, which hands the set to a SelectionSet
 * holder only when the host filled it. Utf8ToWstring and AcStringToStdString throw
 * std::range_error on text that is not valid Unicode, while WideToQString puts in the replacement
 * character. SharedTexts, OrderKey, IndexTable and AdviseHugePages serve bulk work: interning
 * texts, ordering keys, an open-addressing table and memory advice for large arrays.
 */
#include "Classes/Attributes/CommonMethods.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>
#endif

using DrawingScopes::OpenedObject;
using DrawingScopes::SelectionSet;

namespace {

// Sets the properties of a new attribute definition in the order the host's own
// derivation of the text position expects (alignment point last).
AcDbAttributeDefinition* MakeAttributeDefinition(const AcGePoint3d& point, const std::string& layer,
                                                 const std::string& tag, const std::string& text,
                                                 double height, bool invisible,
                                                 AcDb::TextHorzMode mode, bool lockPosition)
{
    // Decode first: a text that is not UTF-8 throws before anything is allocated.
    const std::wstring wideTag = CommonMethods::Utf8ToWstring(tag);
    const std::wstring wideLayer = CommonMethods::Utf8ToWstring(layer);
    const std::wstring wideText = CommonMethods::Utf8ToWstring(text);

    // The definition is added to no database; the caller receives it and decides where it goes.
    auto* definition = new AcDbAttributeDefinition();
    definition->setTag(wideTag.c_str());
    // A layer the drawing lacks leaves the host's default layer; that is accepted.
    definition->setLayer(wideLayer.c_str());
    definition->setTextString(wideText.c_str());
    definition->setHeight(height);
    definition->setInvisible(invisible);
    // Only the centered variant asks for a locked position; the right-aligned one leaves the
    // default.
    if (lockPosition)
        definition->setLockPositionInBlock(true);
    definition->setHorizontalMode(mode);
    definition->setAlignmentPoint(point);
    return definition;
}

// The selection filter: one item of group 0 holding a DXF entity name.
struct EntityTypeFilter {
    // A null type becomes an empty name. item points into text of this same object, so the filter
    // must stay alive through the acedSSGet call that reads it.
    explicit EntityTypeFilter(const ACHAR* type) : text(type ? type : L"")
    {
        item.rbnext = nullptr;
        item.restype = 0;
        item.resval.rstring = text.data();
    }
    std::wstring text;
    resbuf item{};
};

// Runs acedSSGet once; the set is owned by `set` when the host filled it.
int RunSelection(const ACHAR* mode, const ACHAR* prompt, const ACHAR* entityType, SelectionSet& set)
{
    // The prompt array ends with a null entry and is passed only when a prompt is given. The
    // filter is passed only when a type is given, so a null entityType selects objects of any
    // kind.
    const ACHAR* prompts[2] = {prompt, nullptr};
    EntityTypeFilter filter(entityType);
    const int rc = acedSSGet(mode, prompt ? static_cast<const void*>(prompts) : nullptr, nullptr,
                             entityType ? &filter.item : nullptr, set.target());
    // On any other result the host has not filled the name, and the holder is left without a set.
    if (rc == RTNORM)
        set.adopt();
    return rc;
}

// Polylines and arbitrary objects: every entry that can be turned into an id,
// the others reported by index.
std::vector<AcDbObjectId> SelectMany(const ACHAR* mode, const ACHAR* prompt, const ACHAR* entityType,
                                     const ACHAR* emptyMessage)
{
    std::vector<AcDbObjectId> ids;
    SelectionSet set;
    // Cancel, an empty pick and every other non-RTNORM result print the same message and give no
    // ids.
    if (RunSelection(mode, prompt, entityType, set) != RTNORM) {
        acutPrintf(L"\nNothing selected.\n");
        return ids;
    }
    const Adesk::Int32 count = set.length();
    // An empty set is freed at once and reported with the caller's message, which names the kind
    // of entity asked for.
    if (count == 0) {
        set.free();
        acutPrintf(emptyMessage);
        return ids;
    }
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name entity = {0, 0};
        AcDbObjectId id;
        // An entry whose name or id cannot be had is reported by index and skipped. With 5 entries
        // and entry 2 failing, ids holds entries 0, 1, 3 and 4.
        if (acedSSName(set.name(), i, entity) != RTNORM || acdbGetObjectId(id, entity) != Acad::eOk) {
            acutPrintf(L"\nFailed to get ObjectId for item %ld.\n", static_cast<long>(i));
            continue;
        }
        ids.push_back(id);
    }
    return ids;
}

[[noreturn]] void BadUtf8(const char* what)
{
    // Utf8ToWstring's only way out on bad input; the message names the kind of problem found.
    throw std::range_error(std::string("invalid UTF-8: ") + what);
}

}  // namespace

AcDbAttributeDefinition* CommonMethods::AttributeAdd(const AcGePoint3d& point, const std::string& layer,
                                                     const std::string& tag, const std::string& text,
                                                     double height, bool invisible)
{
    // Centered and locked in the block; AttributeAddRight differs only by right alignment and an
    // unlocked position.
    return MakeAttributeDefinition(point, layer, tag, text, height, invisible, AcDb::kTextCenter, true);
}

AcDbAttributeDefinition* CommonMethods::AttributeAddRight(const AcGePoint3d& point, const std::string& layer,
                                                          const std::string& tag, const std::string& text,
                                                          double height, bool invisible)
{
    return MakeAttributeDefinition(point, layer, tag, text, height, invisible, AcDb::kTextRight, false);
}

Acad::ErrorStatus CommonMethods::GetModelSpace(AcDbBlockTableRecord*& out, AcDbDatabase* db, AcDb::OpenMode mode)
{
    Acad::ErrorStatus es = Acad::eOk;
    // out is written only on success, so on failure it keeps what the caller had. On success the
    // record leaves its holder, and closing it becomes the caller's duty.
    auto space = DrawingScopes::OpenModelSpace(db, mode, &es);
    if (es == Acad::eOk)
        out = space.release();
    return es;
}

AcDbBlockTableRecord* CommonMethods::CreateUniqueBlock(AcDbDatabase* /*db*/, QString base, AcDbBlockTable* table,
                                                       Acad::ErrorStatus* status)
{
    // The holder takes the raw table so the overload below can close it on failure. After a failed
    // setName or add, the table passed in is already closed and must not be used again.
    OpenedObject<AcDbBlockTable> holder(table);
    AcDbBlockTableRecord* record = CreateUniqueBlock(nullptr, base, holder, status);
    // On success the caller keeps the table it passed in; the holder lets go of it.
    if (record)
        holder.release();
    return record;
}

AcDbBlockTableRecord* CommonMethods::CreateUniqueBlock(AcDbDatabase* /*db*/, QString base,
                                                       OpenedObject<AcDbBlockTable>& table,
                                                       Acad::ErrorStatus* status)
{
    if (status)
        *status = Acad::eNullObjectPointer;
    if (!table)
        return nullptr;

    // The base goes through UTF-8 so the counter suffix can be appended with std::to_string before
    // one strict decode.
    const std::string utf8Base = base.toUtf8().toStdString();
    std::wstring candidate;
    // Tries base_1, base_2 and so on, and keeps the first name the table lacks. With Rack_1 and
    // Rack_2 present and base Rack, the record is named Rack_3.
    for (unsigned long n = 1;; ++n) {
        candidate = Utf8ToWstring(utf8Base + "_" + std::to_string(n));
        if (!table->has(candidate.c_str()))
            break;
    }

    // The unique_ptr holds the record until the table has taken it, so on any failure it is
    // deleted without ever belonging to the table.
    std::unique_ptr<AcDbBlockTableRecord> record(new AcDbBlockTableRecord());
    Acad::ErrorStatus es = record->setName(candidate.c_str());
    if (es == Acad::eOk)
        es = table->add(record.get());
    if (status)
        *status = es;
    if (es != Acad::eOk) {
        record.reset();
        table.reset();  // closes the table: it has exactly one owner, and that ends here
        return nullptr;
    }
    // The record now belongs to the table and is handed to the caller still open. The table stays
    // open in the caller's holder.
    return record.release();
}

Acad::ErrorStatus CommonMethods::UpdateAttributes(std::vector<std::wstring> tags, AcDbBlockReference* reference,
                                                  AcDbBlockTableRecord* /*space*/, AcDbObjectId blockDefinition)
{
    AcDbBlockTableRecord* rawDefinition = nullptr;
    // The block definition is opened for read only; every return below closes it through the
    // holder's release.
    Acad::ErrorStatus es = acdbOpenObject(rawDefinition, blockDefinition, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    OpenedObject<AcDbBlockTableRecord> definition(rawDefinition);
    // A null reference changes nothing; the result is the status from closing the definition.
    if (!reference)
        return definition.release()->close();

    // Already open for write is fine: the upgrade then reports it and changes nothing.
    reference->upgradeOpen();

    // Each entity of the definition is tried as an attribute definition; entities of other kinds
    // fail to open and are skipped.
    DrawingScopes::ForEachEntity(definition.get(), [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbAttributeDefinition> attributeDefinition(id, AcDb::kForRead);
        if (attributeDefinition.openStatus() != Acad::eOk)
            return;
        const std::wstring tag = attributeDefinition->tagConst() ? attributeDefinition->tagConst() : L"";
        // Tags match exactly, case included: a definition tagged "NAME" is not copied when the
        // list holds "name".
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            return;
        std::unique_ptr<AcDbAttribute> attribute(new AcDbAttribute());
        // The attribute takes the definition's values placed by the reference's block transform,
        // so it sits where the reference shows the definition.
        attribute->setAttributeFromBlock(attributeDefinition.object(), reference->blockTransform());
        attribute->setLockPositionInBlock(true);
        AcDbObjectId attributeId;
        if (reference->appendAttribute(attributeId, attribute.get()) != Acad::eOk)
            return;  // discarded by the holder
        // Only after the reference has taken the attribute is it released from the holder and
        // closed.
        attribute.release()->close();
    });
    return definition.release()->close();
}

AcString CommonMethods::MakeXDataString(const ConnectorInfo& info)
{
    // Assembled rather than printed: no width limit and no format surprises.
    std::wstring text;
    // Fields are joined by '|' with an empty field after the port. Name P1, connector C, port 2,
    // location L and model M give "P1|C|2||L|M".
    text += info.name.wstring();
    text += L'|';
    text += info.connector.wstring();
    text += L'|';
    text += info.port.wstring();
    text += L"||";
    text += info.location.wstring();
    text += L'|';
    text += info.model.wstring();
    return AcString(std::move(text));
}

std::wstring CommonMethods::Utf8ToWstring(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // Each lead byte fixes how many continuation bytes follow and the smallest value that length
    // may carry, which rejects overlong forms such as C0 80.
    while (p < end) {
        const unsigned char lead = *p++;
        char32_t cp = 0;
        int more = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F; more = 1; minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F; more = 2; minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07; more = 3; minimum = 0x10000;
        } else {
            BadUtf8("unexpected byte");
        }
        // The length is checked before continuations are read, so a sequence cut off at the end
        // throws instead of reading past the text.
        if (end - p < more)
            BadUtf8("truncated sequence");
        for (int i = 0; i < more; ++i) {
            const unsigned char c = *p++;
            if ((c & 0xC0) != 0x80)
                BadUtf8("bad continuation byte");
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum)
            BadUtf8("overlong sequence");
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            BadUtf8("not a scalar value");
        // Values beyond the basic plane are written as a high and a low surrogate. U+1F600 gives
        // D83D DE00, since 0x1F600 - 0x10000 = 0xF600, 0xF600 >> 10 = 0x3D and 0xF600 & 0x3FF =
        // 0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
    }
    return out;
}

AcString CommonMethods::formatQStringToAcString(const QString& text)
{
    std::wstring out;
    out.reserve(static_cast<size_t>(text.size()));
    // Each UTF-16 unit becomes one wide unit unchanged, so a character beyond the basic plane
    // stays as its two surrogate units.
    for (const QChar c : text)
        out.push_back(static_cast<wchar_t>(c.unicode()));
    return AcString(std::move(out));
}

AcString CommonMethods::formatStringToAcString(const QList<QString>& parts)
{
    // The parts are joined with no separator before one conversion.
    QString joined;
    for (const QString& part : parts)
        joined += part;
    return formatQStringToAcString(joined);
}

std::vector<wchar_t> CommonMethods::QStringToWCharBuffer(const QString& text)
{
    std::vector<wchar_t> buffer;
    buffer.reserve(static_cast<size_t>(text.size()) + 1);
    for (const QChar c : text)
        buffer.push_back(static_cast<wchar_t>(c.unicode()));
    // The terminating zero lets data() serve as a C wide string; size() counts it.
    buffer.push_back(0);
    return buffer;
}

std::string CommonMethods::AcStringToStdString(const AcString& text)
{
    std::string out;
    const std::wstring& wide = text.wstring();
    out.reserve(wide.size());
    for (const wchar_t w : wide) {
        const auto cp = static_cast<std::uint32_t>(w);
        // The first surrogate or value above 0x10FFFF throws, and no partial result is returned.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw std::range_error("wide text holds a value that is not a Unicode scalar value");
        // Encoded by value range: U+00E9 gives C3 A9, since 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 |
        // (0xE9 & 0x3F) = 0xA9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

AcDbObjectId CommonMethods::SelectSingleBlockReference()
{
    SelectionSet set;
    if (RunSelection(L"_+.:S:$", L"\nSelect a block reference", L"INSERT", set) != RTNORM) {
        acutPrintf(L"\nNothing selected.\n");
        return AcDbObjectId::kNull;
    }
    // A pick that yields more than one entry is refused as a whole rather than cut down to its
    // first entry.
    if (set.length() != 1) {
        set.free();
        acutPrintf(L"\nPlease select only one BlockReference.\n");
        return AcDbObjectId::kNull;
    }
    ads_name entity = {0, 0};
    // The entity name is read before the set is freed, and the id is then looked up from that
    // name.
    const bool named = acedSSName(set.name(), 0, entity) == RTNORM;
    set.free();
    AcDbObjectId id;
    if (!named || acdbGetObjectId(id, entity) != Acad::eOk) {
        acutPrintf(L"\nFailed to get ObjectId.\n");
        return AcDbObjectId::kNull;
    }
    return id;
}

std::vector<AcDbObjectId> CommonMethods::SelectMultipleBlockReferences()
{
    std::vector<AcDbObjectId> ids;
    SelectionSet set;
    if (RunSelection(nullptr, nullptr, L"INSERT", set) != RTNORM) {
        acutPrintf(L"\nNothing selected.\n");
        return ids;
    }
    const Adesk::Int32 count = set.length();
    // Unlike SelectMany, entries that give no id are dropped without a message, and an empty set
    // returns no ids silently.
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name entity = {0, 0};
        AcDbObjectId id;
        if (acedSSName(set.name(), i, entity) == RTNORM && acdbGetObjectId(id, entity) == Acad::eOk)
            ids.push_back(id);
    }
    return ids;
}

std::vector<AcDbObjectId> CommonMethods::SelectSinglePolyline()
{
    // The single-pick variant still returns a vector, so callers treat both polyline selections
    // alike.
    return SelectMany(L"_+.:S:$", L"\nSelect the reference polyline", L"LWPOLYLINE", L"\nNo polylines selected.\n");
}

std::vector<AcDbObjectId> CommonMethods::SelectMultiplePolylines()
{
    return SelectMany(L"_:S", nullptr, L"LWPOLYLINE", L"\nNo polylines selected.\n");
}

std::vector<AcDbObjectId> CommonMethods::SelectMultipleObjects()
{
    return SelectMany(L"_:S", nullptr, nullptr, L"\nNo objects selected.\n");
}

QString CommonMethods::WideToQString(const std::wstring& wide)
{
    return WideToQString(std::wstring_view(wide));
}

QString CommonMethods::WideToQString(const ACHAR* wide)
{
    // A null pointer gives a null QString, not the empty one an empty text gives.
    return wide ? WideToQString(std::wstring_view(wide)) : QString();
}

QString CommonMethods::WideToQString(std::wstring_view wide)
{
    // Most texts lie in the basic plane, one code unit per character: written
    // straight into a text of the right length.
    const bool basic = std::all_of(wide.begin(), wide.end(), [](wchar_t w) {
        return static_cast<std::uint32_t>(w) <= 0xFFFF;
    });
    if (basic) {
        // The text is made at full length without filling, since the loop below writes every unit.
        QString out(static_cast<qsizetype>(wide.size()), Qt::Uninitialized);
        char16_t* unit = reinterpret_cast<char16_t*>(out.data());
        for (const wchar_t w : wide)
            *unit++ = static_cast<char16_t>(w);
        return out;
    }
    QString out;
    out.reserve(static_cast<qsizetype>(wide.size()));
    for (const wchar_t w : wide) {
        const auto v = static_cast<char32_t>(static_cast<std::uint32_t>(w));
        // Values up to 0xFFFF pass as one unit, lone surrogate values included. Values from
        // 0x10000 to 0x10FFFF become a pair, and larger ones become U+FFFD.
        if (v <= 0xFFFF) {
            out.append(QChar(static_cast<char16_t>(v)));
        } else if (v <= 0x10FFFF) {
            out.append(QChar(QChar::highSurrogate(v)));
            out.append(QChar(QChar::lowSurrogate(v)));
        } else {
            out.append(QChar(QChar::ReplacementCharacter));
        }
    }
    return out;
}

QString CommonMethods::SharedTexts::Get(std::wstring_view wide)
{
    const bool basic = std::all_of(wide.begin(), wide.end(), [](wchar_t w) {
        return static_cast<std::uint32_t>(w) <= 0xFFFF;
    });
    // Empty texts and texts beyond the basic plane are rare: converted as they come.
    if (wide.empty() || !basic)
        return WideToQString(wide);
    // buffer_ is reused across calls, so a text already known is found without building a new
    // string.
    buffer_.resize(static_cast<qsizetype>(wide.size()));
    char16_t* unit = reinterpret_cast<char16_t*>(buffer_.data());
    for (const wchar_t w : wide)
        *unit++ = static_cast<char16_t>(w);
    // A hit returns the stored text, which shares its data with every earlier result for the same
    // characters.
    const auto known = texts_.constFind(buffer_);
    if (known != texts_.constEnd())
        return *known;
    // A copy of its own: the buffer stays unshared for the next text.
    const QString text(buffer_.constData(), buffer_.size());
    texts_.insert(text);
    return text;
}

unsigned __int128 CommonMethods::OrderKey(const QString& text)
{
    // Packs the first eight UTF-16 units, most significant first, and pads shorter texts with zero
    // units. Keys then order like those eight-unit prefixes, with a prefix before its longer text.
    // "AB" puts 0x0041 and 0x0042 in the top two units. Texts equal in their first eight units get
    // equal keys.
    unsigned __int128 key = 0;
    const qsizetype n = std::min<qsizetype>(text.size(), 8);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < 8; ++i)
        key = (key << 16) | (i < n ? units[i] : 0u);
    return key;
}

void CommonMethods::IndexTable::Grow()
{
    // The size must be a power of two so that hash & (size - 1) gives the slot, and doubling keeps
    // it one. An entry of 0 marks an empty slot. Each live slot is placed again by linear probing
    // from its stored hash.
    std::vector<Slot> grown(slots_.size() * 2);
    for (const Slot& slot : slots_) {
        if (slot.entry == 0)
            continue;
        std::size_t at = slot.hash & (grown.size() - 1);
        while (grown[at].entry != 0)
            at = (at + 1) & (grown.size() - 1);
        grown[at] = slot;
    }
    slots_.swap(grown);
}

void CommonMethods::AdviseHugePages(const void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Arrays under 32 MiB are left alone, and the advice is given in 2 MiB huge pages.
    constexpr std::size_t kLargeArray = std::size_t{32} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (!data || bytes < kLargeArray)
        return;
    // Only the huge pages lying wholly inside the array: the advice must not
    // reach memory the array shares a page with.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to huge-page boundaries. Data at 3 MiB with 32 MiB
    // of bytes gets advice for 4 MiB up to 34 MiB, 30 MiB in all.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // An array that holds no whole huge page gets no advice.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

// Rack placement writes "<rack>, Unit N, FRONT|REAR|SIDE": the position in the
// rack, after the rack's name.
QRegularExpressionMatch RackPosition(const QString& location)
{
    // Anchored at the very end of the text, so only a trailing position counts; "Main Rack, Unit
    // 12, SIDE" matches from its first comma.
    static const QRegularExpression rackPosition(QStringLiteral(", Unit \\d+, (?:FRONT|REAR|SIDE)\\z"));
    return rackPosition.match(location);
}

}  // namespace

QString CommonMethods::RackOfLocation(const QString& location)
{
    const QRegularExpressionMatch position = RackPosition(location);
    // The rack is everything before the match; a location with no trailing position gives a null
    // QString.
    return position.hasMatch() ? location.left(position.capturedStart()) : QString();
}

bool CommonMethods::ReplaceLocationName(const QString& location, const QString& oldName, const QString& newName,
                                        QString& out)
{
    // The rack of a position is the whole text before it, as a rack's delete
    // reads it: a rack whose name begins another's ("R1" beside "R1 Hall") never
    // reaches the other's devices, and the unit number and the view word stay.
    const QRegularExpressionMatch position = RackPosition(location);
    // An empty old name never matches, so a location whose rack part is empty is never rewritten.
    if (oldName.isEmpty() || !position.hasMatch() || location.left(position.capturedStart()) != oldName)
        return false;
    // Only the rack part is swapped: "R1, Unit 4, REAR" renamed from R1 to R2 gives "R2, Unit 4,
    // REAR".
    out = newName + location.mid(position.capturedStart());
    return true;
}


void CommonMethods::PrintLine(const QString& text)
{
    // The text is passed as an argument of "%ls" rather than as the format, so a percent sign in
    // it prints as itself.
    acutPrintf(L"%ls", formatQStringToAcString(text).kwszPtr());
}
