/*
 * Reads and writes block references for the cabling tools: attribute lookup and update, block kind
 * detection, connector details under a picked point, small geometry helpers and model-space text
 * searches. Attribute access goes through ForEachAttribute, which opens each attribute in turn and
 * closes it before the next, so no helper holds an attribute open once it returns. Readers that
 * need geometry explode the reference into a temporary ExplodedPieces set, copy out what they need
 * and let the set go. In GetConnectorInfo, CheckBlockType picks the kind, and the kind decides
 * whether row texts come from attribute definitions in block coordinates or from the nearest
 * MTexts.
 */
#include "Classes/AutoCAD/StaticGeometry.h"

#include "Classes/AutoCAD/DrawingScopes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using DrawingScopes::ExplodedPieces;
using DrawingScopes::OpenedObject;

namespace {

// A line whose two ends differ in x (or y) by less than this counts as vertical (or horizontal).
constexpr double kLineTolerance = 1e-6;

// A host-allocated string copied into a host string and freed.
AcString TakeString(ACHAR* raw)
{
    // A null pointer gives an empty string; otherwise the text is copied before acutDelString
    // frees it, so callers never free anything.
    AcString text(raw ? raw : L"");
    if (raw)
        acutDelString(raw);
    return text;
}

// Walks the reference's attributes in order, each opened for read and closed at
// once; stops when the visitor returns true. Attributes that cannot be opened are
// skipped.
template <typename Visitor>
void ForEachAttribute(AcDbBlockReference* reference, AcDb::OpenMode mode, Visitor visit)
{
    if (!reference)
        return;
    // The iterator is owned here and deleted at return; a null iterator ends the walk at once.
    std::unique_ptr<AcDbObjectIterator> iterator(reference->attributeIterator());
    if (!iterator)
        return;
    for (iterator->start(); !iterator->done(); iterator->step()) {
        AcDbAttribute* raw = nullptr;
        if (acdbOpenObject(raw, iterator->objectId(), mode) != Acad::eOk || !raw)
            continue;
        // Closed when this scope ends on each turn, also on the early return after the visitor
        // says stop.
        OpenedObject<AcDbAttribute> attribute(raw);
        if (visit(*attribute))
            return;
    }
}

std::wstring TagOf(const AcDbAttribute& attribute)
{
    // A null tag reads as empty, so it never equals a non-empty wanted tag.
    const ACHAR* tag = attribute.tagConst();
    return tag ? std::wstring(tag) : std::wstring();
}

// An attribute definition of an exploded device block, read back into the
// block's own coordinates: its anchor is the point its alignment hangs on (the
// alignment point of right-aligned text, else its position).
struct DefinitionPiece {
    // In block coordinates; any alignment but left, not only right, anchors on the alignment
    // point.
    AcGePoint2d anchor;
    AcDb::TextHorzMode alignment = AcDb::kTextLeft;
    // Only constant definitions can be row texts; HasRole rejects the others.
    bool constant = false;
    AcString text;
    AcString layer;
};

// The two texts of a connector row, as the device block writes them: the type
// outside the border, right-aligned on the input side (left of the insertion
// point) and left-aligned on the output side; the port name inside the border,
// aligned the other way. The type stands 0.5 above the stub, the port 0.6 below.
enum class RowRole { Type, Port };
constexpr double kTypeAboveStub = 0.5;
constexpr double kPortBelowStub = -0.6;

bool HasRole(const DefinitionPiece& d, RowRole role, bool inputSide)
{
    // The side comes from the sign of the anchor's x: negative is input, and zero counts as
    // output.
    if (!d.constant || (d.anchor.x < 0) != inputSide)
        return false;
    // On the input side a right-aligned constant is a Type and a left-aligned one a Port; on the
    // output side the reverse. Centred texts are neither.
    const bool typeAlignment = inputSide ? d.alignment == AcDb::kTextRight : d.alignment == AcDb::kTextLeft;
    const bool portAlignment = inputSide ? d.alignment == AcDb::kTextLeft : d.alignment == AcDb::kTextRight;
    return role == RowRole::Type ? typeAlignment : portAlignment;
}

// The definition of one role in the row whose stub lies at the height of p
// (block coordinates): the row is found by its height alone, so neither the
// lengths of the texts nor the block's width can make a neighbour's text win.
const DefinitionPiece* RowText(const std::vector<DefinitionPiece>& definitions, const AcGePoint2d& p, RowRole role)
{
    const bool inputSide = p.x < 0;
    // Example: a stub at y = -2 looks for a Type anchor nearest -1.5 and a Port anchor nearest
    // -2.6; x only picks the side.
    const double wanted = p.y + (role == RowRole::Type ? kTypeAboveStub : kPortBelowStub);
    const DefinitionPiece* best = nullptr;
    for (const DefinitionPiece& d : definitions) {
        if (!HasRole(d, role, inputSide))
            continue;
        // Strict less-than keeps the earlier definition on a tie; with no candidate the result
        // stays null.
        if (!best || std::fabs(d.anchor.y - wanted) < std::fabs(best->anchor.y - wanted))
            best = &d;
    }
    return best;
}

struct TextPiece {
    AcGePoint2d location;
    AcString contents;
};

void SortByDistance(std::vector<TextPiece>& texts, const AcGePoint2d& p)
{
    // stable_sort keeps the exploded order among texts at equal distance, so ties resolve the same
    // way on every call.
    std::stable_sort(texts.begin(), texts.end(), [&p](const TextPiece& a, const TextPiece& b) {
        return a.location.distanceTo(p) < b.location.distanceTo(p);
    });
}

}  // namespace

AcGePoint3d StaticGeometry::Point2dTo3d(const AcGePoint2d& p, double z)
{
    return AcGePoint3d(p.x, p.y, z);
}

AcGePoint2d StaticGeometry::Point3dTo2d(const AcGePoint3d& p)
{
    return AcGePoint2d(p.x, p.y);
}

int StaticGeometry::GetQuantityOfEntities(AcDbBlockReference* reference)
{
    ExplodedPieces pieces;
    // 0 when the reference cannot be exploded.
    if (!pieces.explode(reference))
        return 0;
    return pieces.length();
}

double StaticGeometry::TriangleArea(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& c)
{
    const double ab = a.distanceTo(b);
    const double bc = b.distanceTo(c);
    const double ca = c.distanceTo(a);
    // Heron's formula, with s as half the perimeter.
    const double s = (ab + bc + ca) / 2.0;
    // A point on a side makes a flat triangle whose product can come out a hair
    // below zero; clamped so that such a point counts as inside, not as NaN.
    const double product = s * (s - ab) * (s - bc) * (s - ca);
    return std::sqrt(std::max(0.0, product));
}

bool StaticGeometry::IsPointInsideExtents2d(const AcGePoint2d& p, const AcDbExtents2d& box)
{
    const AcGePoint2d min = box.minPoint();
    const AcGePoint2d max = box.maxPoint();
    const AcGePoint2d ul(min.x, max.y);
    const AcGePoint2d lr(max.x, min.y);
    // Inside or on the border, the four triangles from p to the sides tile the box and their areas
    // add up to its area; outside they overshoot. For the box (0,0)-(10,4), p = (5,2) gives
    // 10+10+10+10 = 40, the area, and p = (11,2) gives 22+10+2+10 = 44, so area - sum is -4.
    double sum = TriangleArea(min, ul, p);
    sum += TriangleArea(ul, max, p);
    sum += TriangleArea(max, lr, p);
    sum += TriangleArea(lr, min, p);
    const double area = min.distanceTo(ul) * ul.distanceTo(max);
    // The difference is rounded to a whole number, so an overshoot below 0.5 square units still
    // counts as inside.
    return std::round(area - sum) == 0.0;
}

std::wstring StaticGeometry::GetAttributeValue(AcDbBlockReference* reference, const wchar_t* tag, TagMatch match)
{
    // kNotFound is returned for a null reference or tag and when no attribute matches; the first
    // match in attribute order wins.
    std::wstring result = kNotFound;
    if (!reference || !tag)
        return result;
    const std::wstring wanted(tag);
    ForEachAttribute(reference, AcDb::kForRead, [&](AcDbAttribute& attribute) {
        const std::wstring have = TagOf(attribute);
        // Prefix means the tag starts with wanted, e.g. SYS matches SYSNAME; a tag shorter than
        // wanted never matches.
        const bool matches =
            match == TagMatch::Exact ? have == wanted : have.compare(0, wanted.size(), wanted) == 0;
        if (!matches)
            return false;
        const ACHAR* text = attribute.textStringConst();
        result = text ? text : L"";
        return true;
    });
    return result;
}

void StaticGeometry::VisitAttributes(AcDbBlockReference* reference,
                                     const std::function<bool(const wchar_t* tag, const wchar_t* text)>& visit)
{
    ForEachAttribute(reference, AcDb::kForRead, [&](AcDbAttribute& attribute) {
        const ACHAR* tag = attribute.tagConst();
        const ACHAR* text = attribute.textStringConst();
        // A null tag or text reaches the visitor as an empty string; returning true from visit
        // stops the walk.
        return visit(tag ? tag : L"", text ? text : L"");
    });
}

StaticGeometry::BlockAttributes::BlockAttributes(AcDbBlockReference* reference)
{
    Read(reference);
}

void StaticGeometry::BlockAttributes::Read(AcDbBlockReference* reference)
{
    // Entries past count_ are kept from an earlier read and reused, so re-reading does not
    // reallocate; only the first count_ are valid.
    count_ = 0;
    ForEachAttribute(reference, AcDb::kForRead, [&](AcDbAttribute& attribute) {
        if (count_ == attributes_.size())
            attributes_.emplace_back();
        auto& [tag, text] = attributes_[count_++];
        const ACHAR* tagText = attribute.tagConst();
        const ACHAR* value = attribute.textStringConst();
        tag.assign(tagText ? tagText : L"");
        text.assign(value ? value : L"");
        // false: every attribute is read.
        return false;
    });
}

const std::wstring* StaticGeometry::BlockAttributes::Find(std::wstring_view tag, TagMatch match) const
{
    for (size_t i = 0; i < count_; ++i) {
        const auto& [have, text] = attributes_[i];
        // substr clips to the stored tag's length, so a stored tag shorter than the wanted one
        // cannot match; the first match in read order wins.
        const bool matches = match == TagMatch::Exact ? have == tag : std::wstring_view(have).substr(0, tag.size()) == tag;
        if (matches)
            return &text;
    }
    return nullptr;
}

std::wstring StaticGeometry::BlockAttributes::Value(std::wstring_view tag, TagMatch match) const
{
    const std::wstring* text = Find(tag, match);
    // Falls back to kNotFound, the same text GetAttributeValue gives when nothing matches.
    return text ? *text : std::wstring(kNotFound);
}

const std::wstring* StaticGeometry::BlockAttributes::Known(std::wstring_view tag, TagMatch match) const
{
    const std::wstring* text = Find(tag, match);
    // Null also when the stored text is exactly kNotFound, so an attribute holding that text reads
    // as unknown.
    return text && *text != kNotFound ? text : nullptr;
}

bool StaticGeometry::SetAttributeValue(AcDbBlockReference* reference, const wchar_t* tag, const wchar_t* value)
{
    if (!value)
        return false;
    // The first attribute with the tag is the one meant: when it refuses the
    // text, the caller hears so; a later attribute with the same tag is not
    // written in its place.
    const AcDbObjectId id = FindAttribute(reference, tag);
    return !id.isNull() && SetAttributeText(id, value) == Acad::eOk;
}

AcDbObjectId StaticGeometry::FindAttribute(AcDbBlockReference* reference, const wchar_t* tag, std::wstring* text)
{
    AcDbObjectId found;
    // Exact tag only; when text is asked for, it receives the first match's value.
    if (!reference || !tag)
        return found;
    const std::wstring wanted(tag);
    ForEachAttribute(reference, AcDb::kForRead, [&](AcDbAttribute& attribute) {
        if (TagOf(attribute) != wanted)
            return false;
        found = attribute.objectId();
        if (text) {
            const ACHAR* value = attribute.textStringConst();
            text->assign(value ? value : L"");
        }
        return true;
    });
    return found;
}

Acad::ErrorStatus StaticGeometry::SetAttributeText(const AcDbObjectId& id, const wchar_t* value)
{
    // A null value is refused before anything is opened.
    if (!value)
        return Acad::eInvalidInput;
    AcDbAttribute* raw = nullptr;
    const Acad::ErrorStatus opened = acdbOpenObject(raw, id, AcDb::kForWrite);
    if (opened != Acad::eOk || !raw)
        return opened != Acad::eOk ? opened : Acad::eNullObjectPointer;
    OpenedObject<AcDbAttribute> attribute(raw);
    // The scope closes the attribute after setTextString, whatever it returned.
    return attribute->setTextString(value);
}

AcString StaticGeometry::CheckBlockType(AcDbBlockReference* reference)
{
    // The first attribute, in the reference's order, whose tag equals one of these decides: tags
    // LOCATION then PATCHNAME give "PP". No match gives an empty string.
    static const struct {
        const wchar_t* tag;
        const wchar_t* kind;
    } kinds[] = {
        {L"SYSNAME", L"Device"}, {L"PATCHNAME", L"PP"}, {L"TERMNAME", L"TP"},
        {L"RACKNAME", L"Rack"},  {L"FRAMENAME", L"Chassis"},
    };
    AcString kind;
    ForEachAttribute(reference, AcDb::kForRead, [&](AcDbAttribute& attribute) {
        const std::wstring tag = TagOf(attribute);
        for (const auto& k : kinds) {
            if (tag == k.tag) {
                kind = k.kind;
                return true;
            }
        }
        return false;
    });
    return kind;
}

AcDbObjectId StaticGeometry::AddMText(const AcGePoint2d& p, const AcString& text)
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
    if (!space)
        return AcDbObjectId::kNull;
    // Deleted by the unique_ptr if model space refuses it; released to the database only after the
    // append.
    std::unique_ptr<AcDbMText> mtext(new AcDbMText());
    mtext->setLocation(AcGePoint3d(p.x, p.y, 0.0));
    mtext->setContents(text.kwszPtr());
    // Fixed height 1.8 at the point, z 0; a null id means there is no model space or the append
    // failed.
    mtext->setTextHeight(1.8);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, mtext.get()) != Acad::eOk)
        return AcDbObjectId::kNull;  // the holder deletes the text
    mtext.release()->close();
    return id;
}

AcString StaticGeometry::PlainMTextContents(const AcString& contents)
{
    // Codes that take a value up to ';', and codes that stand alone.
    static const std::wstring withValue = L"ACcFfHQTWpS";
    static const std::wstring toggles = L"LlOoKk";
    const std::wstring& in = contents.wstring();
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const wchar_t c = in[i];
        if (c == L'{' || c == L'}')
            continue;
        // A backslash as the last character is kept as it is.
        if (c != L'\\' || i + 1 >= in.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t code = in[++i];
        // Value codes are skipped up to their ';', and a code with no ';' drops the rest of the
        // text. Example: {\fArial|b0;Port\P1} becomes "Port 1": the braces go, \f up to ';' goes,
        // and \P turns into a space.
        if (withValue.find(code) != std::wstring::npos) {
            const size_t end = in.find(L';', i + 1);
            if (code == L'S' && end != std::wstring::npos)
                out += in.substr(i + 1, end - i - 1);  // a stacked fraction keeps its parts
            i = end == std::wstring::npos ? in.size() : end;
        } else if (toggles.find(code) != std::wstring::npos) {
            // formatting only
        } else if (code == L'P' || code == L'~') {
            out.push_back(L' ');
        } else {
            out.push_back(code);  // \\, \{, \} and anything unknown: the character itself
        }
    }
    return AcString(std::move(out));
}

ConnectorInfo StaticGeometry::GetConnectorInfo(AcDbBlockReference* reference, const AcGePoint2d& p)
{
    // A null reference or an unknown kind gives a default ConnectorInfo.
    ConnectorInfo info;
    if (!reference)
        return info;
    const AcString kind = CheckBlockType(reference);

    // The exploded pieces are in world coordinates; rows and sides are read in
    // the block's own, where the insertion point divides inputs from outputs.
    const AcGeMatrix3d toBlock = reference->blockTransform().inverse();
    std::vector<DefinitionPiece> definitions;
    std::vector<TextPiece> texts;
    {
        ExplodedPieces pieces;
        // The explode result is not checked: no pieces means no definitions or texts, and the
        // lookups below then find nothing.
        pieces.explode(reference);
        for (int i = 0; i < pieces.length(); ++i) {
            AcDbEntity* piece = pieces.at(i);
            if (const AcDbAttributeDefinition* definition = AcDbAttributeDefinition::cast(piece)) {
                const ACHAR* text = definition->textStringConst();
                const AcDb::TextHorzMode alignment = definition->horizontalMode();
                // The same anchor rule as DefinitionPiece, mapped into block coordinates by
                // toBlock.
                const AcGePoint3d anchor =
                    alignment == AcDb::kTextLeft ? definition->position() : definition->alignmentPoint();
                definitions.push_back({Point3dTo2d(toBlock * anchor), alignment, definition->isConstant(),
                                       AcString(text ? text : L""), TakeString(definition->layer())});
            } else if (const AcDbMText* mtext = AcDbMText::cast(piece)) {
                // MText locations stay in world coordinates, matching the world p that the sort
                // below uses.
                texts.push_back({Point3dTo2d(mtext->location()),
                                 PlainMTextContents(TakeString(mtext->contents()))});
            }
        }
    }  // the temporary pieces are gone here

    if (kind == L"Device") {
        // p is moved into block coordinates before the row and side are picked, so the reference's
        // rotation and scale do not change which row is found.
        const AcGePoint2d local = Point3dTo2d(toBlock * Point2dTo3d(p, 0.0));
        if (const DefinitionPiece* type = RowText(definitions, local, RowRole::Type)) {
            info.connector = type->text;
            info.layer = type->layer;
        }
        if (const DefinitionPiece* port = RowText(definitions, local, RowRole::Port))
            info.port = port->text;
        // Name, location and model come from the reference's own attributes; each is kNotFound
        // when missing.
        info.name = GetAttributeValue(reference, L"SYSNAME", TagMatch::Exact);
        info.location = GetAttributeValue(reference, L"LOCATION", TagMatch::Exact);
        info.model = GetAttributeValue(reference, L"MODEL", TagMatch::Exact);
    } else if (kind == L"PP") {
        // Patch panels: the port is the two texts nearest p, joined with no separator, and stays
        // empty when fewer than two MTexts exist.
        SortByDistance(texts, p);
        info.connector = GetAttributeValue(reference, L"TYPE", TagMatch::Exact);
        if (texts.size() >= 2)
            info.port = texts[0].contents + texts[1].contents;
        info.name = GetAttributeValue(reference, L"PATCHNAME", TagMatch::Exact);
        info.location = GetAttributeValue(reference, L"LOCATION", TagMatch::Exact);
        info.model = L"Panel";
    } else if (kind == L"TP") {
        SortByDistance(texts, p);
        info.connector = GetAttributeValue(reference, L"TYPE", TagMatch::Exact);
        // Termination panels: the single nearest MText is the port.
        if (!texts.empty())
            info.port = texts[0].contents;
        info.name = GetAttributeValue(reference, L"TERMNAME", TagMatch::Exact);
        info.location = GetAttributeValue(reference, L"LOCATION", TagMatch::Exact);
        info.model = L"Panel";
    }
    return info;
}

double StaticGeometry::GetXDistanceBetweenLines(AcDbBlockReference* reference)
{
    ExplodedPieces pieces;
    if (!pieces.explode(reference))
        return 0.0;
    std::vector<double> xs;
    for (int i = 0; i < pieces.length(); ++i) {
        // Only lines count; a line is vertical when its x ends differ by less than the tolerance.
        const AcDbLine* line = AcDbLine::cast(pieces.at(i));
        if (!line)
            continue;
        const AcGePoint3d start = line->startPoint();
        const AcGePoint3d end = line->endPoint();
        if (std::fabs(start.x - end.x) < kLineTolerance)
            xs.push_back(start.x);
    }
    // Exactly two vertical lines are needed, and fewer or more give 0; lines at x = 3 and 8.5 give
    // 55, the gap times 10.
    if (xs.size() != 2)
        return 0.0;
    return std::fabs(xs[1] - xs[0]) * 10.0;
}

double StaticGeometry::GetYDistanceBetweenHorizontalLines(AcDbBlockReference* reference)
{
    ExplodedPieces pieces;
    if (!pieces.explode(reference))
        return 0.0;
    // any tells "no horizontal line" apart from a single one; both give 0.
    bool any = false;
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (int i = 0; i < pieces.length(); ++i) {
        const AcDbLine* line = AcDbLine::cast(pieces.at(i));
        if (!line)
            continue;
        const AcGePoint3d start = line->startPoint();
        const AcGePoint3d end = line->endPoint();
        if (std::fabs(start.y - end.y) >= kLineTolerance)
            continue;
        any = true;
        low = std::min(low, start.y);
        high = std::max(high, start.y);
    }
    // The exploded lines carry the reference's scale already: no second factor.
    return any ? high - low : 0.0;
}

AcDbExtents2d StaticGeometry::MakeExtents(const AcGePoint2d& a, const AcGePoint2d& b)
{
    // Corners are put in order so min is lower-left: (5,1) and (2,4) give (2,1)-(5,4).
    return AcDbExtents2d(AcGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)),
                         AcGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
}

AcString StaticGeometry::GetDuplicates(const AcString& prefix, double start, const AcString& suffix, int count,
                                       bool join)
{
    std::vector<std::wstring> wanted;
    for (int i = 0; i < count; ++i) {
        // start is truncated toward zero, so 7.9 counts as 7.
        const long long n = static_cast<long long>(start) + i;
        std::wstring number = std::to_wstring(n);
        // Only 0 to 9 get a leading zero: start 8, count 3 and prefix P give P08, P09, P10;
        // negative numbers stay bare.
        if (n >= 0 && n <= 9)
            number = L"0" + number;
        wanted.push_back(prefix.wstring() + number + suffix.wstring());
    }

    std::vector<std::wstring> found;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        // Entities that are not MText fail to open as one and are skipped.
        AcDbObjectPointer<AcDbMText> mtext(id, AcDb::kForRead);
        if (mtext.openStatus() != Acad::eOk)
            return;
        const AcString contents = TakeString(mtext->contents());
        // Matches the whole raw contents, formatting codes included; every matching text is
        // recorded, so a number drawn twice appears twice, in model-space order.
        if (std::find(wanted.begin(), wanted.end(), contents.wstring()) != wanted.end())
            found.push_back(contents.wstring());
    });
    // With join false the result is empty.
    if (!join)
        return AcString();
    std::wstring joined;
    // Found texts are joined by commas with no spaces, e.g. "P08,P10".
    for (size_t i = 0; i < found.size(); ++i) {
        if (i)
            joined += L',';
        joined += found[i];
    }
    return AcString(std::move(joined));
}
