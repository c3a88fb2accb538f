// Texts: the text-metrics rule (textmetrics.h), single-line texts, attribute
// definitions, attributes and multiline texts.
#include "db_internal.h"
#include <hostsdk/textmetrics.h>
#include <cmath>

using namespace hostsdk;

// ---------------------------------------------------------------- the metrics rule

namespace hostsdk::textmetrics {
double textWidth(const std::wstring& text, double height, double widthFactor) {
    // Every character has the same advance, so the width is proportional to the character count.
    // For example, five characters at height 2 and width factor 1 give 10 × kCharAdvance.
    return kCharAdvance * height * widthFactor * static_cast<double>(text.size());
}

std::vector<std::wstring> mtextLines(const std::wstring& s) {
    // The result always has at least one line, even for an empty string. A literal newline and \P
    // start a new line, braces are dropped, escaped backslash and braces are kept, \L \O \K
    // toggles vanish, and \~ becomes a space. For example, A\PB{\Hx;C} gives the lines A and BC.
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c == L'\n') { lines.emplace_back(); continue; }
        if (c == L'{' || c == L'}') continue;
        // A backslash at the very end is kept as an ordinary character.
        if (c != L'\\' || i + 1 >= s.size()) { lines.back() += c; continue; }
        wchar_t code = s[++i];
        switch (code) {
        case L'P': lines.emplace_back(); break;
        case L'\\': case L'{': case L'}': lines.back() += code; break;
        case L'L': case L'l': case L'O': case L'o': case L'K': case L'k': break;
        case L'~': lines.back() += L' '; break;
        default: {
            // A "\X...;" group: skip up to and including the ';'.
            size_t end = s.find(L';', i);
            // Without a closing ';' the rest of the string is dropped. Otherwise the loop's
            // increment resumes just after the ';'.
            i = end == std::wstring::npos ? s.size() : end;
        }
        }
    }
    return lines;
}

double mtextWidth(const std::wstring& contents, double textHeight) {
    size_t longest = 0;
    // Only the longest line's character count matters, and no width factor applies here.
    for (const auto& l : mtextLines(contents)) longest = std::max(longest, l.size());
    return kCharAdvance * textHeight * static_cast<double>(longest);
}

double mtextHeight(const std::wstring& contents, double textHeight) {
    double n = static_cast<double>(mtextLines(contents).size());
    // There are n lines of full height and n-1 gaps between them. For example, three lines at
    // height 1 measure 3 + 2 × kMTextLineGap.
    return n * textHeight + (n - 1) * kMTextLineGap * textHeight;
}
}  // namespace hostsdk::textmetrics

namespace {
// These are unit vectors in XY; upward is direction turned 90° counter-clockwise.
AcGeVector3d direction(double rotation) { return {std::cos(rotation), std::sin(rotation), 0}; }
AcGeVector3d upward(double rotation) { return {-std::sin(rotation), std::cos(rotation), 0}; }

// The box with corner `origin`, `w` along the direction and `h` across it.
void addBox(AcDbExtents& ext, const AcGePoint3d& origin, double rotation, double w, double h) {
    // All four corners are added, so a rotated box yields its axis-aligned bounds.
    AcGeVector3d d = direction(rotation) * w, u = upward(rotation) * h;
    ext.addPoint(origin);
    ext.addPoint(origin + d);
    ext.addPoint(origin + u);
    ext.addPoint(origin + d + u);
}

// New rotation and the stretch along and across a direction under m.
struct Turned {
    double rotation, along, across;
};
Turned turn(const AcGeMatrix3d& m, double rotation) {
    // The two unit vectors are mapped through m. For example, scaling(2,3,1) with rotation 0 gives
    // rotation 0, along 2 and across 3.
    AcGeVector3d d = m.apply(direction(rotation)), u = m.apply(upward(rotation));
    return {std::atan2(d.y, d.x), d.length(), u.length()};
}
}  // namespace

// ---------------------------------------------------------------- AcDbText

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height, double rotation)
    : position_(position), alignment_(position), height_(height > 0 ? height : 0.2), rotation_(rotation),
      text_(text ? text : L""), style_(style) {}

double AcDbText::textWidth() const { return textmetrics::textWidth(text_, height_, widthFactor_); }

// Only centre, middle and right modes move position_, placing it back from the alignment point
// along the baseline. For example, right-aligned text 4 wide at rotation 0 with alignment (10,0)
// gets position (6,0). The vertical mode is not used.
void AcDbText::realign() {
    double offset;
    switch (horz_) {
    case AcDb::kTextCenter: case AcDb::kTextMid: offset = textWidth() / 2; break;
    case AcDb::kTextRight: offset = textWidth(); break;
    default: return;  // left, aligned, fitted: position is the caller's
    }
    position_ = alignment_ - direction(rotation_) * offset;
}

Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase*) {
    realign();
    return Acad::eOk;
}

// Every setter made by this macro ends in realign. For centre, middle and right modes, a position
// set through setPosition is therefore replaced at once by one derived from the alignment point.
#define HOSTSDK_TEXT_SETTER(Name, Type, member) \
    Acad::ErrorStatus AcDbText::Name(Type v) {  \
        assertWriteEnabled();                   \
        member = v;                             \
        realign();                              \
        return Acad::eOk;                       \
    }
HOSTSDK_TEXT_SETTER(setPosition, const AcGePoint3d&, position_)
HOSTSDK_TEXT_SETTER(setAlignmentPoint, const AcGePoint3d&, alignment_)
HOSTSDK_TEXT_SETTER(setHorizontalMode, AcDb::TextHorzMode, horz_)
HOSTSDK_TEXT_SETTER(setVerticalMode, AcDb::TextVertMode, vert_)
HOSTSDK_TEXT_SETTER(setRotation, double, rotation_)
HOSTSDK_TEXT_SETTER(setOblique, double, oblique_)
HOSTSDK_TEXT_SETTER(setTextStyle, AcDbObjectId, style_)
#undef HOSTSDK_TEXT_SETTER

Acad::ErrorStatus AcDbText::setHeight(double h) {
    // Zero and negative heights are rejected.
    if (h <= 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    height_ = h;
    realign();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
    if (f <= 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    widthFactor_ = f;
    realign();
    return Acad::eOk;
}

ACHAR* AcDbText::textString() const { assertReadEnabled(); return dupString(text_.c_str()); }

namespace hostsdk {
// A map from object stub to an error code. setTextString returns that code, without changing the
// text, for any object whose stub is listed; no entries are removed here.
std::map<const ObjectStub*, Acad::ErrorStatus>& refusedTextChanges() {
    static std::map<const ObjectStub*, Acad::ErrorStatus> refused;
    return refused;
}
}  // namespace hostsdk

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* s) {
    assertWriteEnabled();
    // The refusal check comes after the write assertion, so a refused object still has to be open
    // for write.
    const auto refused = hostsdk::refusedTextChanges().find(hostsdk::DbAccess::stub(this));
    if (refused != hostsdk::refusedTextChanges().end()) return refused->second;
    text_ = s ? s : L"";
    realign();
    return Acad::eOk;
}

// Text fields are copied without a write check or realign, and entity display properties are not
// included. setAttributeFromBlock copies those separately.
void AcDbText::copyTextFrom(const AcDbText& o) {
    position_ = o.position_;
    alignment_ = o.alignment_;
    horz_ = o.horz_;
    vert_ = o.vert_;
    height_ = o.height_;
    widthFactor_ = o.widthFactor_;
    rotation_ = o.rotation_;
    oblique_ = o.oblique_;
    text_ = o.text_;
    style_ = o.style_;
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    ext = AcDbExtents();
    // The box starts at position_ with the metric width and the full height; oblique angle and
    // vertical mode do not affect it.
    addBox(ext, position_, rotation_, textWidth(), height_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    Turned t = turn(m, rotation_);
    position_ = m * position_;
    alignment_ = m * alignment_;
    rotation_ = t.rotation;
    // Height follows the stretch across the baseline, and the width factor is rescaled so that the
    // width follows the stretch along it. With along 2 and across 3, the height triples and the
    // factor becomes 2/3 as large, which doubles the width. If the across stretch is zero, both
    // stay unchanged.
    if (t.across > 0) {
        height_ *= t.across;
        widthFactor_ *= t.along / t.across;
    }
    // After the matrix has moved both points, realign recomputes position_ from the new alignment
    // point for modes that derive it.
    realign();
    return Acad::eOk;
}

// ---------------------------------------------------------------- attribute definitions

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                                                 const ACHAR* prompt, AcDbObjectId style)
    : AcDbText(position, text, style), tag_(tag ? tag : L""), prompt_(prompt ? prompt : L"") {}

ACHAR* AcDbAttributeDefinition::tag() const { assertReadEnabled(); return dupString(tag_.c_str()); }
ACHAR* AcDbAttributeDefinition::prompt() const { assertReadEnabled(); return dupString(prompt_.c_str()); }

#define HOSTSDK_ATTR_SETTER(Class, Name, Type, member) \
    Acad::ErrorStatus Class::Name(Type v) {            \
        assertWriteEnabled();                          \
        member = v;                                    \
        return Acad::eOk;                              \
    }
// Flag setters do not call realign, since flags do not change the text geometry.
HOSTSDK_ATTR_SETTER(AcDbAttributeDefinition, setInvisible, bool, flags_.invisible)
HOSTSDK_ATTR_SETTER(AcDbAttributeDefinition, setConstant, bool, flags_.constant)
HOSTSDK_ATTR_SETTER(AcDbAttributeDefinition, setVerifiable, bool, flags_.verifiable)
HOSTSDK_ATTR_SETTER(AcDbAttributeDefinition, setPreset, bool, flags_.preset)
HOSTSDK_ATTR_SETTER(AcDbAttributeDefinition, setLockPositionInBlock, bool, flags_.lockPosition)
HOSTSDK_ATTR_SETTER(AcDbAttribute, setInvisible, bool, flags_.invisible)
HOSTSDK_ATTR_SETTER(AcDbAttribute, setConstant, bool, flags_.constant)
HOSTSDK_ATTR_SETTER(AcDbAttribute, setVerifiable, bool, flags_.verifiable)
HOSTSDK_ATTR_SETTER(AcDbAttribute, setPreset, bool, flags_.preset)
HOSTSDK_ATTR_SETTER(AcDbAttribute, setLockPositionInBlock, bool, flags_.lockPosition)
#undef HOSTSDK_ATTR_SETTER

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const ACHAR* t) {
    assertWriteEnabled();
    tag_ = t ? t : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const ACHAR* p) {
    assertWriteEnabled();
    prompt_ = p ? p : L"";
    return Acad::eOk;
}

// ---------------------------------------------------------------- attributes

AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag, AcDbObjectId style)
    : AcDbText(position, text, style), tag_(tag ? tag : L"") {}

ACHAR* AcDbAttribute::tag() const { assertReadEnabled(); return dupString(tag_.c_str()); }

Acad::ErrorStatus AcDbAttribute::setTag(const ACHAR* t) {
    assertWriteEnabled();
    tag_ = t ? t : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& xform) {
    // The text, display properties, tag and flags come from the definition, but not the prompt.
    // The copy is then moved by xform into the reference's space. The result of that transform is
    // returned.
    if (!def) return Acad::eNullObjectPointer;
    assertWriteEnabled();
    InternalChange internal;
    copyTextFrom(*def);
    setPropertiesFrom(def);
    tag_ = def->tag_;
    flags_ = def->flags_;
    return transformBy(xform);
}

// ---------------------------------------------------------------- multiline texts

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p) { assertWriteEnabled(); location_ = p; return Acad::eOk; }
ACHAR* AcDbMText::contents() const { assertReadEnabled(); return dupString(contents_.c_str()); }
int AcDbMText::setContents(const ACHAR* s) {
    assertWriteEnabled();
    contents_ = s ? s : L"";
    // Returns the length of the stored string, which is zero for null input.
    return static_cast<int>(contents_.size());
}
Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
    if (h <= 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    textHeight_ = h;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::setWidth(double w) {
    // A width of zero is accepted. The extents below use the measured width, not width_.
    if (w < 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    width_ = w;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) { assertWriteEnabled(); attachment_ = a; return Acad::eOk; }
Acad::ErrorStatus AcDbMText::setRotation(double r) { assertWriteEnabled(); rotation_ = r; return Acad::eOk; }
Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId id) { assertWriteEnabled(); style_ = id; return Acad::eOk; }

double AcDbMText::actualWidth() const { assertReadEnabled(); return textmetrics::mtextWidth(contents_, textHeight_); }
double AcDbMText::actualHeight() const { assertReadEnabled(); return textmetrics::mtextHeight(contents_, textHeight_); }

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    double w = actualWidth(), h = actualHeight();
    // Values outside kTopLeft to kBottomRight fall back to index 0, the top-left case. The index's
    // remainder by 3 picks the column and its quotient the row. For example, index 4 (middle
    // centre) gives a corner half the width back and half the height down from the location.
    int a = attachment_ >= kTopLeft && attachment_ <= kBottomRight ? attachment_ - 1 : 0;
    double column = (a % 3) / 2.0;   // 0 left, 0.5 centre, 1 right
    double row = (a / 3) / 2.0;      // 0 top, 0.5 middle, 1 bottom
    AcGePoint3d corner = location_ - direction(rotation_) * (w * column) - upward(rotation_) * (h * (1 - row));
    ext = AcDbExtents();
    addBox(ext, corner, rotation_, w, h);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    Turned t = turn(m, rotation_);
    location_ = m * location_;
    rotation_ = t.rotation;
    // Unlike AcDbText::transformBy, a zero across-stretch is applied as is, which leaves the text
    // height at zero.
    textHeight_ *= t.across;
    width_ *= t.along;
    return Acad::eOk;
}
