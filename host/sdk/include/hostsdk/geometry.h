/*
 * Value types for 2D and 3D geometry, axis-aligned boxes and entity colour, mostly written inline
 * over public double fields. Equality of vectors, points and scales is by tolerance: each
 * isEqualTo takes an AcGeTol that defaults to the shared AcGeContext::gTol, and operator== and !=
 * forward to it. Points and vectors follow affine rules: a point minus a point gives a vector, and
 * a point plus a vector gives a point. Points and vectors are transformed by AcGeMatrix3d, a 4x4
 * array indexed as entry[row][column].
 */
#pragma once
// Geometry types of the host SDK: points, vectors, matrices, scales, extents,
// tolerance and colour.
#include <hostsdk/core.h>
#include <cmath>

// The forward declaration lets the vector and point classes declare transformBy and operator* with
// a matrix argument before AcGeMatrix3d is defined.
class AcGeMatrix3d;

// Holds two thresholds. equalPoint bounds the distance between points and the per-component
// difference of scales. equalVector bounds vector lengths and vector differences.
class AcGeTol {
public:
    AcGeTol() = default;
    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double v) { equalPoint_ = v; }
    void setEqualVector(double v) { equalVector_ = v; }

private:
    // The defaults leave points a looser threshold than vectors: 1e-10 against 1e-12.
    double equalPoint_ = 1e-10;
    double equalVector_ = 1e-12;
};

struct AcGeContext {
    // Every default tolerance argument below refers to this one shared object, so changing it
    // through setEqualPoint or setEqualVector changes every comparison that relies on the default.
    static AcGeTol gTol;  // equal-point 1e-10, equal-vector 1e-12
};

class AcGeVector2d {
public:
    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    static const AcGeVector2d kIdentity, kXAxis, kYAxis;
    // std::hypot computes the length without the overflow that squaring x and y could cause on its
    // own.
    double length() const { return std::hypot(x, y); }
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    // atan2 returns a value in (-π, π]; negative results get a full turn added, so the result lies
    // in [0, 2π). For example, (0,-1) gives -π/2, which becomes 3π/2.
    double angle() const { double a = std::atan2(y, x); return a < 0 ? a + 6.283185307179586476925 : a; }
    // The tolerance is ignored. A vector of length 0 comes back unchanged instead of being divided
    // by zero, and (3,4) gives (0.6,0.8).
    AcGeVector2d normal(const AcGeTol& = AcGeContext::gTol) const { double l = length(); return l > 0 ? AcGeVector2d(x / l, y / l) : *this; }
    AcGeVector2d& normalize(const AcGeTol& t = AcGeContext::gTol) { return *this = normal(t); }
    // With the default tolerance, (1e-13, 0) counts as zero length, since 1e-13 <= 1e-12.
    bool isZeroLength(const AcGeTol& t = AcGeContext::gTol) const { return length() <= t.equalVector(); }
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& t = AcGeContext::gTol) const { return (*this - v).length() <= t.equalVector(); }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGeVector2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    AcGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
    // Because equality goes through the tolerance, a == b and b == c together do not imply a == c.
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }
    double x = 0, y = 0;
};
// The scalar-first form forwards to the member, so 2 * v and v * 2 agree.
inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

class AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    static const AcGePoint2d kOrigin;
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    // Points compare by their distance against equalPoint, unlike vectors, which use equalVector.
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& t = AcGeContext::gTol) const { return distanceTo(p) <= t.equalPoint(); }
    AcGeVector2d asVector() const { return {x, y}; }
    AcGePoint2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v) { x += v.x; y += v.y; return *this; }
    AcGePoint2d& operator-=(const AcGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }
    // Index 0 selects x, and any other index selects y.
    double& operator[](int i) { return i == 0 ? x : y; }
    double operator[](int i) const { return i == 0 ? x : y; }
    double x = 0, y = 0;
};

class AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const AcGeVector3d kIdentity, kXAxis, kYAxis, kZAxis;
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // This is the right-handed cross product: (1,0,0) × (0,1,0) = (0·0−0·1, 0·0−1·0, 1·1−0·0) =
    // (0,0,1).
    AcGeVector3d crossProduct(const AcGeVector3d& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    // As in 2D, the tolerance is unused and a zero vector is returned as it is.
    AcGeVector3d normal(const AcGeTol& = AcGeContext::gTol) const { double l = length(); return l > 0 ? AcGeVector3d(x / l, y / l, z / l) : *this; }
    AcGeVector3d& normalize(const AcGeTol& t = AcGeContext::gTol) { return *this = normal(t); }
    double angleTo(const AcGeVector3d& v) const;
    bool isZeroLength(const AcGeTol& t = AcGeContext::gTol) const { return length() <= t.equalVector(); }
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& t = AcGeContext::gTol) const { return (*this - v).length() <= t.equalVector(); }
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);  // linear part only
    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }
    // Index 0 selects x, 1 selects y, and any other value selects z.
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double x = 0, y = 0, z = 0;
};
inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

class AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const AcGePoint3d kOrigin;
    // The distance is the length of the difference vector, so it never goes negative and is
    // symmetric in the two points.
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    // The tolerance applies to the Euclidean distance, not per coordinate.
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& t = AcGeContext::gTol) const { return distanceTo(p) <= t.equalPoint(); }
    AcGeVector3d asVector() const { return {x, y, z}; }
    AcGePoint3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }
    // Index 0 selects x, 1 selects y, and any other value selects z.
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    AcGePoint2d convert2d() const { return {x, y}; }  // drops z (stand-in convenience)
    double x = 0, y = 0, z = 0;
};
AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p);

class AcGeScale3d {
public:
    AcGeScale3d() = default;
    // The constructor is explicit, so a plain double never converts silently into a scale;
    // AcGeScale3d(2) gives (2,2,2).
    explicit AcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    static const AcGeScale3d kIdentity;
    bool isEqualTo(const AcGeScale3d& o, const AcGeTol& t = AcGeContext::gTol) const {
        // Each factor is compared on its own against equalPoint, so (1,1,1) and (1,1,1+1e-11)
        // count as equal under the default.
        return std::fabs(sx - o.sx) <= t.equalPoint() && std::fabs(sy - o.sy) <= t.equalPoint() && std::fabs(sz - o.sz) <= t.equalPoint();
    }
    bool operator==(const AcGeScale3d& o) const { return isEqualTo(o); }
    bool operator!=(const AcGeScale3d& o) const { return !isEqualTo(o); }
    // Index 0 selects sx, 1 selects sy, and any other value selects sz.
    double& operator[](int i) { return i == 0 ? sx : i == 1 ? sy : sz; }
    double operator[](int i) const { return i == 0 ? sx : i == 1 ? sy : sz; }
    // The factors start at 1, so a default-constructed scale leaves sizes unchanged.
    double sx = 1, sy = 1, sz = 1;
};

// A 4x4 affine matrix; points are column vectors, so (A * B) applies B first.
class AcGeMatrix3d {
public:
    AcGeMatrix3d();
    static const AcGeMatrix3d kIdentity;
    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d scaling(double s, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(const AcGeScale3d& s, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d mirroring(const AcGePoint3d& p);  // point reflection through p

    AcGeMatrix3d& setToIdentity();
    // Each setTo* method builds a fresh matrix with the matching static factory and assigns it, so
    // the previous contents are discarded.
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v) { return *this = translation(v); }
    AcGeMatrix3d& setToScaling(double s, const AcGePoint3d& c = AcGePoint3d::kOrigin) { return *this = scaling(s, c); }
    AcGeMatrix3d& setToRotation(double a, const AcGeVector3d& axis, const AcGePoint3d& c = AcGePoint3d::kOrigin) { return *this = rotation(a, axis, c); }
    // The result is a * b, so b acts on a point before a does.
    AcGeMatrix3d& setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b) { return *this = a * b; }
    // The product is m * this, so m acts after the existing transform. If this is a translation
    // and m a rotation, points move first and then rotate.
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& m) { return *this = m * *this; }
    // The product is this * m, so m acts before the existing transform. operator*= below does the
    // same.
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& m) { return *this = *this * m; }
    AcGeMatrix3d inverse() const;
    // invert replaces the matrix with the value inverse() returns.
    AcGeMatrix3d& invert() { return *this = inverse(); }
    double det() const;
    // The offset is read from the fourth column, rows 0 to 2.
    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    double scale() const;  // largest column length of the linear part
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& t = AcGeContext::gTol) const;
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix3d& m) const { return !isEqualTo(m); }
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& operator*=(const AcGeMatrix3d& m) { return *this = *this * m; }
    // r and c index the rows and columns 0..3 of entry directly.
    double operator()(unsigned r, unsigned c) const { return entry[r][c]; }
    double& operator()(unsigned r, unsigned c) { return entry[r][c]; }
    AcGePoint3d apply(const AcGePoint3d& p) const;
    AcGeVector3d apply(const AcGeVector3d& v) const;

    // The first index is the row and the second the column; column 3 holds the translation read by
    // translation().
    double entry[4][4];
};

using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;

// An axis-aligned 3D box; empty until a point is added.
class AcDbExtents {
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& a, const AcGePoint3d& b);
    const AcGePoint3d& minPoint() const { return min_; }
    const AcGePoint3d& maxPoint() const { return max_; }
    Acad::ErrorStatus set(const AcGePoint3d& a, const AcGePoint3d& b);
    void addPoint(const AcGePoint3d& p);
    void addExt(const AcDbExtents& e);
    // Each point goes through addPoint in order, so an empty array leaves the box as it was.
    void addPoints(const AcGePoint3dArray& pts) { for (const auto& p : pts) addPoint(p); }
    bool isEmpty() const { return empty_; }  // stand-in convenience
    void transformBy(const AcGeMatrix3d& m);  // the box of the transformed corners
    bool contains(const AcGePoint3d& p, double tol = 1e-10) const;
    bool intersects(const AcDbExtents& o, double tol = 1e-10) const;

private:
    // The corners are read through minPoint and maxPoint; empty_ starts true and marks a box that
    // has had nothing added.
    AcGePoint3d min_, max_;
    bool empty_ = true;
};

class AcDbExtents2d {
public:
    AcDbExtents2d();
    AcDbExtents2d(const AcGePoint2d& a, const AcGePoint2d& b);
    const AcGePoint2d& minPoint() const { return min_; }
    const AcGePoint2d& maxPoint() const { return max_; }
    Acad::ErrorStatus set(const AcGePoint2d& a, const AcGePoint2d& b);
    void addPoint(const AcGePoint2d& p);
    void addExt(const AcDbExtents2d& e);
    bool isEmpty() const { return empty_; }

private:
    // The 2D corners pair with empty_ in the same way as the 3D box above.
    AcGePoint2d min_, max_;
    bool empty_ = true;
};

namespace AcCmEntityColor {
// The enumerators carry explicit values, and the isBy... tests below compare method_ against them
// directly.
enum ColorMethod { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3, kByPen = 0xC4, kForeground = 0xC5, kNone = 0xC8 };
}

// A colour: by layer (the default), by block, an index (1..255) or true colour RGB.
// For an RGB colour colorIndex() is the nearest of the basic indices 1..7 only
// when it matches one exactly, else 256 ("by layer" code is 256, by block 0).
class AcCmColor {
public:
    AcCmColor() = default;
    AcCmEntityColor::ColorMethod colorMethod() const { return method_; }
    // Only the method changes, and any enumerator is accepted with eOk, so the stored index and
    // RGB components stay as they were.
    Acad::ErrorStatus setColorMethod(AcCmEntityColor::ColorMethod m) { method_ = m; return Acad::eOk; }
    // Each of these four tests looks at method_ alone, never at index_ or the RGB fields.
    bool isByLayer() const { return method_ == AcCmEntityColor::kByLayer; }
    bool isByBlock() const { return method_ == AcCmEntityColor::kByBlock; }
    bool isByColor() const { return method_ == AcCmEntityColor::kByColor; }
    bool isByACI() const { return method_ == AcCmEntityColor::kByACI; }
    Acad::ErrorStatus setRGB(Adesk::UInt8 r, Adesk::UInt8 g, Adesk::UInt8 b);
    Adesk::UInt8 red() const { return r_; }
    Adesk::UInt8 green() const { return g_; }
    Adesk::UInt8 blue() const { return b_; }
    Adesk::UInt16 colorIndex() const;
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 i);
    // setByLayer and setByBlock set only the method, leaving index_ and the RGB components
    // untouched.
    Acad::ErrorStatus setByLayer() { method_ = AcCmEntityColor::kByLayer; return Acad::eOk; }
    Acad::ErrorStatus setByBlock() { method_ = AcCmEntityColor::kByBlock; return Acad::eOk; }
    bool operator==(const AcCmColor& o) const;
    // This is defined as the negation of operator==, so the two always agree.
    bool operator!=(const AcCmColor& o) const { return !(*this == o); }

private:
    // A default colour pairs kByLayer with index 256 and RGB components of 0.
    AcCmEntityColor::ColorMethod method_ = AcCmEntityColor::kByLayer;
    Adesk::UInt16 index_ = 256;
    Adesk::UInt8 r_ = 0, g_ = 0, b_ = 0;
};
