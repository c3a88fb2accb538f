// Geometry types of the stand-in.
#include <hostsdk/geometry.h>

// Shared default tolerance object; AcGeMatrix3d::isEqualTo reads its equalPoint() value from
// whatever AcGeTol a caller passes, which may be this one.
AcGeTol AcGeContext::gTol;
const AcGeVector2d AcGeVector2d::kIdentity(0, 0);
const AcGeVector2d AcGeVector2d::kXAxis(1, 0);
const AcGeVector2d AcGeVector2d::kYAxis(0, 1);
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);
const AcGeVector3d AcGeVector3d::kIdentity(0, 0, 0);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGeScale3d AcGeScale3d::kIdentity(1, 1, 1);
// Built by the default constructor, which calls setToIdentity, so kIdentity holds 1 on the
// diagonal and 0 everywhere else.
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

// The angle is atan2 of |a×b| and a·b, so it is unsigned and lies in [0, π]. Example: (1,0,0) to
// (0,1,0) gives atan2(1, 0) = π/2.
double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    double l = length() * v.length();
    // If either vector has zero length the angle is undefined, so 0 is returned instead of calling
    // atan2 on two zeros.
    if (l <= 0) return 0;
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

// The vector overload of apply skips the translation column, so moving a vector only rotates and
// scales it, while the point overload below also translates.
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) { return *this = m.apply(*this); }
AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) { return *this = m.apply(*this); }
AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) { return m.apply(p); }

AcGeMatrix3d::AcGeMatrix3d() { setToIdentity(); }

// Entries are row-major, entry[r][c], and act on column vectors (p' = M·p), so translation lives
// in column 3 and the bottom row stays 0 0 0 1.
AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

// Example: translation((1,2,3)) applied to the origin gives (1,2,3); applied to a vector it
// changes nothing.
AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    AcGeMatrix3d m;
    m.entry[0][3] = v.x;
    m.entry[1][3] = v.y;
    m.entry[2][3] = v.z;
    return m;
}

AcGeMatrix3d AcGeMatrix3d::scaling(double s, const AcGePoint3d& center) { return scaling(AcGeScale3d(s), center); }

// Scales about center by moving center to the origin, scaling, and moving back; the product runs
// right to left on a point. Example: s = 2 about (1,0,0) takes (2,0,0) to (1,0,0), then (2,0,0),
// then (3,0,0).
AcGeMatrix3d AcGeMatrix3d::scaling(const AcGeScale3d& s, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    m.entry[0][0] = s.sx;
    m.entry[1][1] = s.sy;
    m.entry[2][2] = s.sz;
    return translation(center.asVector()) * m * translation(-center.asVector());
}

// Axis-angle rotation about the normalised axis through center, counter-clockwise when looking
// down the axis toward the origin. Example: angle π/2 about the z axis takes (1,0,0) to (0,1,0).
AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
    AcGeVector3d u = axis.normal();
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    AcGeMatrix3d m;
    m.entry[0][0] = t * u.x * u.x + c;
    m.entry[0][1] = t * u.x * u.y - s * u.z;
    m.entry[0][2] = t * u.x * u.z + s * u.y;
    m.entry[1][0] = t * u.x * u.y + s * u.z;
    m.entry[1][1] = t * u.y * u.y + c;
    m.entry[1][2] = t * u.y * u.z - s * u.x;
    m.entry[2][0] = t * u.x * u.z - s * u.y;
    m.entry[2][1] = t * u.y * u.z + s * u.x;
    m.entry[2][2] = t * u.z * u.z + c;
    return translation(center.asVector()) * m * translation(-center.asVector());
}

// Scaling by −1 about p is a reflection through the point p (q maps to 2p − q), not through a
// plane.
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& p) { return scaling(-1.0, p); }

// Plain 4×4 product. When the result is applied to a point, o acts first and then this matrix.
AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& o) const {
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += entry[i][k] * o.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

// Uses only the upper-left 3×3 linear part; the translation column and the bottom row do not
// affect the result.
double AcGeMatrix3d::det() const {
    const auto& e = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    // Affine inverse: invert the linear part, then the translation.
    const auto& e = entry;
    // The linear part is inverted as its adjugate divided by det(). The new translation is −L⁻¹·t,
    // where t is the original translation. Example: a pure translation by (1,2,3) inverts to a
    // translation by (−1,−2,−3).
    double d = det();
    AcGeMatrix3d r;
    // For a singular or near-singular linear part the default-constructed identity is returned,
    // not an error.
    if (std::fabs(d) < 1e-300) return r;
    r.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
    r.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
    r.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
    r.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
    r.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
    r.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
    r.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
    r.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
    r.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
    AcGeVector3d t = -r.apply(translation());
    r.entry[0][3] = t.x;
    r.entry[1][3] = t.y;
    r.entry[2][3] = t.z;
    return r;
}

// Returns the longest of the first three columns, which is the largest axis scale factor. Example:
// scaling((1,3,2)) gives 3, and any pure rotation gives 1.
double AcGeMatrix3d::scale() const {
    double s = 0;
    for (int c = 0; c < 3; ++c) s = std::max(s, AcGeVector3d(entry[0][c], entry[1][c], entry[2][c]).length());
    return s;
}

// All 16 entries, translation included, are compared one by one against the single equalPoint()
// tolerance.
bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& t) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > t.equalPoint()) return false;
    return true;
}

// The bottom row is ignored and there is no divide by w, so only affine matrices map points
// correctly.
AcGePoint3d AcGeMatrix3d::apply(const AcGePoint3d& p) const {
    const auto& e = entry;
    return {e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3], e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3],
            e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3]};
}

AcGeVector3d AcGeMatrix3d::apply(const AcGeVector3d& v) const {
    const auto& e = entry;
    return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
            e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

// ---------------------------------------------------------------- extents

AcDbExtents::AcDbExtents() = default;
// Goes through set, so the two corners may be given in any order.
AcDbExtents::AcDbExtents(const AcGePoint3d& a, const AcGePoint3d& b) { set(a, b); }

// Resets to empty before adding, so earlier contents are dropped. Example: (3,0,0) and (1,5,0)
// give min (1,0,0) and max (3,5,0).
Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& a, const AcGePoint3d& b) {
    empty_ = true;
    addPoint(a);
    addPoint(b);
    return Acad::eOk;
}

// The first point after empty becomes both corners; after that each axis widens separately.
void AcDbExtents::addPoint(const AcGePoint3d& p) {
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return;
    }
    min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z));
    max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z));
}

// Adding empty extents changes nothing; adding to empty extents copies the other box.
void AcDbExtents::addExt(const AcDbExtents& e) {
    if (e.empty_) return;
    addPoint(e.min_);
    addPoint(e.max_);
}

// All eight corners are transformed and a new axis-aligned box is built around them. Bit 1 of i
// picks x, bit 2 picks y and bit 4 picks z. After a rotation the box can be larger than the
// tightest box around its contents; for example, a unit square turned 45° becomes √2 wide.
void AcDbExtents::transformBy(const AcGeMatrix3d& m) {
    if (empty_) return;
    AcGePoint3d lo = min_, hi = max_;
    empty_ = true;
    for (int i = 0; i < 8; ++i)
        addPoint(m.apply(AcGePoint3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z)));
}

// Bounds are inclusive and widened by tol on every side. Empty extents contain no point.
bool AcDbExtents::contains(const AcGePoint3d& p, double tol) const {
    return !empty_ && p.x >= min_.x - tol && p.x <= max_.x + tol && p.y >= min_.y - tol && p.y <= max_.y + tol &&
           p.z >= min_.z - tol && p.z <= max_.z + tol;
}

// The boxes must overlap on all three axes; boxes that only touch count as intersecting. Empty
// extents never intersect anything.
bool AcDbExtents::intersects(const AcDbExtents& o, double tol) const {
    return !empty_ && !o.empty_ && min_.x <= o.max_.x + tol && o.min_.x <= max_.x + tol && min_.y <= o.max_.y + tol &&
           o.min_.y <= max_.y + tol && min_.z <= o.max_.z + tol && o.min_.z <= max_.z + tol;
}

AcDbExtents2d::AcDbExtents2d() = default;
AcDbExtents2d::AcDbExtents2d(const AcGePoint2d& a, const AcGePoint2d& b) { set(a, b); }

// Same as the 3D set: reset to empty, then both corners added in any order.
Acad::ErrorStatus AcDbExtents2d::set(const AcGePoint2d& a, const AcGePoint2d& b) {
    empty_ = true;
    addPoint(a);
    addPoint(b);
    return Acad::eOk;
}

void AcDbExtents2d::addPoint(const AcGePoint2d& p) {
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return;
    }
    min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y));
    max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y));
}

void AcDbExtents2d::addExt(const AcDbExtents2d& e) {
    if (e.empty_) return;
    addPoint(e.min_);
    addPoint(e.max_);
}

// ---------------------------------------------------------------- colour

namespace {
// Index 0 of kBasic is never read: the loops start at 1, and setColorIndex sends 0 to setByBlock.
struct Rgb { int r, g, b; };
// The basic ACI colours 1..7.
const Rgb kBasic[8] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255}};
}  // namespace

// Always stores by-colour. The index is the basic colour whose RGB matches exactly, otherwise 256.
// Example: (255,0,0) gives index 1, while (254,0,0) gives 256.
Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 r, Adesk::UInt8 g, Adesk::UInt8 b) {
    method_ = AcCmEntityColor::kByColor;
    r_ = r;
    g_ = g;
    b_ = b;
    index_ = 256;
    for (int i = 1; i <= 7; ++i)
        if (kBasic[i].r == r && kBasic[i].g == g && kBasic[i].b == b) index_ = static_cast<Adesk::UInt16>(i);
    return Acad::eOk;
}

// By-layer reports 256 and by-block reports 0. Any other method returns the stored index_, which
// is either the ACI index or the one derived in setRGB.
Adesk::UInt16 AcCmColor::colorIndex() const {
    switch (method_) {
    case AcCmEntityColor::kByLayer: return 256;
    case AcCmEntityColor::kByBlock: return 0;
    default: return index_;
    }
}

// 0 and 256 switch to by-block and by-layer. Other values up to 257 become ACI. RGB is refreshed
// only for 1..7; for higher indices r_, g_ and b_ keep their previous values.
Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 i) {
    if (i > 257) return Acad::eInvalidInput;
    if (i == 256) return setByLayer();
    if (i == 0) return setByBlock();
    method_ = AcCmEntityColor::kByACI;
    index_ = i;
    if (i <= 7) {
        r_ = static_cast<Adesk::UInt8>(kBasic[i].r);
        g_ = static_cast<Adesk::UInt8>(kBasic[i].g);
        b_ = static_cast<Adesk::UInt8>(kBasic[i].b);
    }
    return Acad::eOk;
}

// Equality is judged only by what the method uses: RGB for by-colour, index for ACI. Any other
// pair of matching methods compares equal whatever else is stored.
bool AcCmColor::operator==(const AcCmColor& o) const {
    if (method_ != o.method_) return false;
    switch (method_) {
    case AcCmEntityColor::kByColor: return r_ == o.r_ && g_ == o.g_ && b_ == o.b_;
    case AcCmEntityColor::kByACI: return index_ == o.index_;
    default: return true;
    }
}
