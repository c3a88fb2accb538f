/*
 * Defines the base vocabulary the other SDK headers build on: fixed-width integer aliases, status
 * codes and enums with fixed numeric values, the ads result codes, and two small containers.
 * AcString wraps a std::wstring and hands out its buffer as a const ACHAR*, so raw wide pointers
 * and AcString can be passed for one another; wherever a pointer is accepted, null is read as an
 * empty string. AcArray wraps a std::vector behind int indices. Strings the SDK hands out as raw
 * buffers are malloc'ed, and the caller frees them with acutDelString or free().
 */
#pragma once
// Basic names of the host SDK: integer types, wide characters, status codes,
// database enums, result-buffer type codes, ads types, AcString and AcArray.
// Values follow the real SDK where the plug-in depends on them.
#include <cstdint>
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>
#include <algorithm>
#include <utility>
#include <initializer_list>

namespace Adesk {
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using Boolean = bool;
using IntDbId = std::int64_t;
using GsMarker = std::intptr_t;
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
constexpr Boolean kFalse = false;
constexpr Boolean kTrue = true;
}  // namespace Adesk

// The host's wide character: wchar_t, 32 bits on this platform.
using ACHAR = wchar_t;
#ifndef ACRX_T
// Pastes L onto a literal, so ACRX_T("abc") becomes L"abc", a wchar_t literal that matches ACHAR;
// an earlier definition of the macro takes precedence.
#define ACRX_T(x) L##x
#endif

namespace Acad {
// The underlying type is int so statuses pass through int-typed interfaces unchanged. Values are
// explicit and not contiguous (18 is followed by 20, 37 by 46), so code must compare against names
// and never loop over a range; eOk is 0, so a zero test means success.
enum ErrorStatus : int {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousInput = 4,
    eAmbiguousOutput = 5,
    eOutOfMemory = 6,
    eBufferTooSmall = 7,
    eInvalidOpenState = 8,
    eEntityInInactiveLayout = 9,
    eHandleExists = 10,
    eNullHandle = 11,
    eBrokenHandle = 12,
    eUnknownHandle = 13,
    eHandleInUse = 14,
    eNullObjectPointer = 15,
    eNullObjectId = 16,
    eNullBlockName = 17,
    eContainerNotEmpty = 18,
    eNullEntityPointer = 20,
    eIllegalEntityType = 21,
    eKeyNotFound = 22,
    eDuplicateKey = 23,
    eInvalidIndex = 24,
    eDuplicateIndex = 25,
    eAlreadyInDb = 26,
    eOutOfDisk = 27,
    eDeletedEntry = 28,
    eNegativeValueNotAllowed = 29,
    eInvalidExtents = 30,
    eInvalidAdsName = 31,
    eInvalidSymbolTableName = 32,
    eInvalidKey = 33,
    eWrongObjectType = 34,
    eWrongDatabase = 35,
    eObjectToBeDeleted = 36,
    eInvalidDwgVersion = 37,
    eNotThatKindOfClass = 46,
    eNotInDatabase = 49,
    eNotOpenForRead = 76,
    eNotOpenForWrite = 77,
    eNotOpenForNotify = 78,
    eNotOpenForUndo = 79,
    eWasErased = 80,
    eWasNotErased = 81,
    eWasOpenForRead = 82,
    eWasOpenForWrite = 83,
    eWasOpenForUndo = 84,
    eWasNotifying = 85,
    eWasOpenForNotify = 86,
    eOnLockedLayer = 87,
    eMustOpenThruOwner = 88,
    eSubentitiesStillOpen = 89,
    eAtMaxReaders = 90,
    eIsWriteProtected = 91,
    eIsXRefObject = 92,
    eNotAnEntity = 93,
    eHadMultipleReaders = 94,
    eDuplicateRecordName = 95,
    eXRefDependent = 96,
    eSelfReference = 97,
    eMissingSymbolTable = 98,
    eMissingSymbolTableRec = 99,
    eWasNotOpenForWrite = 100,
    eCloseWasNotifying = 101,
    eCloseModifyAborted = 102,
    eClosePartialFailure = 103,
    eCloseFailObjectDamaged = 104,
    eCannotBeErasedByCaller = 105,
    eCannotBeResurrected = 106,
    eWasNotErasedNoUndo = 107,
    eNoDatabase = 124,
    eXdataSizeExceeded = 125,
    eRegappIdNotFound = 126,
    eGeneralModelingFailure = 140,
    eOutOfRange = 141,
    eNotInBlock = 149,
    eInvalidBlockName = 153,
    eLockViolation = 320,
    eLockConflict = 321,
    eNoDocument = 330,
};
}  // namespace Acad

namespace AcDb {
// kNotOpen is -1 so the three real modes keep the values 0 to 2.
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };

enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };

// Each concrete weight's value equals the digits in its name (kLnWt025 is 25). The three negative
// members are the by-layer, by-block and default choices, so a test for a concrete weight must
// check for a value of zero or more.
enum LineWeight {
    kLnWt000 = 0, kLnWt005 = 5, kLnWt009 = 9, kLnWt013 = 13, kLnWt015 = 15, kLnWt018 = 18,
    kLnWt020 = 20, kLnWt025 = 25, kLnWt030 = 30, kLnWt035 = 35, kLnWt040 = 40, kLnWt050 = 50,
    kLnWt053 = 53, kLnWt060 = 60, kLnWt070 = 70, kLnWt080 = 80, kLnWt090 = 90, kLnWt100 = 100,
    kLnWt106 = 106, kLnWt120 = 120, kLnWt140 = 140, kLnWt158 = 158, kLnWt200 = 200, kLnWt211 = 211,
    kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3
};

enum Visibility { kVisible = 0, kInvisible = 1 };

enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };

// Several names share a value (kDxfText and kDxfXRefPath are both 1; five names are 2), so a
// switch cannot carry a case label for each name, and what a code means depends on the object it
// describes. The negative codes are markers, not data. kDxfXdMax equals kDxfXdInteger32 and bounds
// the 1000-range xdata codes.
enum DxfCode {
    kDxfInvalid = -9999,
    kDxfXDictionary = -6,
    kDxfPReactors = -5,
    kDxfOperator = -4,
    kDxfXDataStart = -3,
    kDxfHeaderId = -2,
    kDxfEnd = -1,
    kDxfStart = 0,
    kDxfText = 1,
    kDxfXRefPath = 1,
    kDxfShapeName = 2,
    kDxfBlockName = 2,
    kDxfAttributeTag = 2,
    kDxfSymbolTableName = 2,
    kDxfMstyleName = 2,
    kDxfSymTableRecName = 2,
    kDxfAttributePrompt = 3,
    kDxfDimStyleName = 3,
    kDxfLinetypeProse = 3,
    kDxfTextFontFile = 3,
    kDxfDescription = 3,
    kDxfDimPostStr = 3,
    kDxfTextBigFontFile = 4,
    kDxfDimAPostStr = 4,
    kDxfCLShapeName = 4,
    kDxfSymTableRecComments = 4,
    kDxfHandle = 5,
    kDxfDimBlk = 5,
    kDxfLinetypeName = 6,
    kDxfTextStyleName = 7,
    kDxfLayerName = 8,
    kDxfCLShapeText = 9,
    kDxfXCoord = 10,
    kDxfYCoord = 20,
    kDxfZCoord = 30,
    kDxfElevation = 38,
    kDxfThickness = 39,
    kDxfReal = 40,
    kDxfTxtSize = 40,
    kDxfAngle = 50,
    kDxfVisibility = 60,
    kDxfColor = 62,
    kDxfInt16 = 70,
    kDxfInt32 = 90,
    kDxfControlString = 102,
    kDxfSoftPointerId = 330,
    kDxfHardPointerId = 340,
    kDxfSoftOwnershipId = 350,
    kDxfHardOwnershipId = 360,
    kDxfLineWeight = 370,
    kDxfInt64 = 160,
    kDxfComment = 999,
    kDxfXdAsciiString = 1000,
    kDxfRegAppName = 1001,
    kDxfXdControlString = 1002,
    kDxfXdLayerName = 1003,
    kDxfXdBinaryChunk = 1004,
    kDxfXdHandle = 1005,
    kDxfXdXCoord = 1010,
    kDxfXdYCoord = 1020,
    kDxfXdZCoord = 1030,
    kDxfXdWorldXCoord = 1011,
    kDxfXdWorldYCoord = 1021,
    kDxfXdWorldZCoord = 1031,
    kDxfXdWorldXDisp = 1012,
    kDxfXdWorldYDisp = 1022,
    kDxfXdWorldZDisp = 1032,
    kDxfXdWorldXDir = 1013,
    kDxfXdWorldYDir = 1023,
    kDxfXdWorldZDir = 1033,
    kDxfXdReal = 1040,
    kDxfXdDist = 1041,
    kDxfXdScale = 1042,
    kDxfXdInteger16 = 1070,
    kDxfXdInteger32 = 1071,
    kDxfXdMax = 1071,
};
}  // namespace AcDb

// Result-buffer type codes and return codes of the ads functions.
constexpr int RTNONE = 5000;
// Positive values from 5000 up are result-buffer type codes; RTNORM (5100) is the success return
// of the ads calls.
constexpr int RTREAL = 5001;
constexpr int RTPOINT = 5002;
constexpr int RTSHORT = 5003;
constexpr int RTANG = 5004;
constexpr int RTSTR = 5005;
constexpr int RTENAME = 5006;
constexpr int RTPICKS = 5007;
constexpr int RTORINT = 5008;
constexpr int RT3DPOINT = 5009;
constexpr int RTLONG = 5010;
constexpr int RTVOID = 5014;
constexpr int RTLB = 5016;
constexpr int RTLE = 5017;
constexpr int RTDOTE = 5018;
constexpr int RTNIL = 5019;
constexpr int RTDXF0 = 5020;
constexpr int RTT = 5021;
constexpr int RTRESBUF = 5023;
constexpr int RTMODELESS = 5027;
constexpr int RTLONG_PTR = 5030;
constexpr int RTINT64 = 5031;
constexpr int RTNORM = 5100;
// Negative values are failure or special returns (cancel, reject, keyword), so a caller can tell
// them from type codes by sign alone.
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;
constexpr int RTINPUTTRUNCATED = -5008;

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = Adesk::Int64[2];
using ads_pointp = ads_real*;
using ads_namep = Adesk::Int64*;
// clen is a short, so one chunk holds at most 32767 bytes. The struct has no destructor, so
// whoever fills buf decides its lifetime.
struct ads_binary {
    short clen;
    char* buf;
};

// A host string: a wide string of 32-bit ACHARs. The const char* constructor
// decodes UTF-8 (invalid bytes become U+FFFD).
class AcString {
public:
    AcString() = default;
    // A null pointer gives an empty string instead of failing inside std::wstring.
    AcString(const ACHAR* s) : s_(s ? s : L"") {}
    AcString(const std::wstring& s) : s_(s) {}
    AcString(std::wstring&& s) : s_(std::move(s)) {}
    AcString(const char* utf8);
    AcString(ACHAR c) : s_(1, c) {}

    // All three accessors return the same buffer. Under the std::wstring rules, it stays valid
    // only until this string is changed or destroyed.
    const ACHAR* kwszPtr() const { return s_.c_str(); }
    const ACHAR* constPtr() const { return s_.c_str(); }
    const ACHAR* kACharPtr() const { return s_.c_str(); }
    // This implicit conversion lets an AcString go wherever a const ACHAR* is expected, including
    // the pointer overloads below.
    operator const ACHAR*() const { return s_.c_str(); }
    const std::wstring& wstring() const { return s_; }
    std::string utf8() const;  // wide characters read as code points

    // Counts wchar_t units; with 32-bit wchar_t each unit is one code point.
    int length() const { return static_cast<int>(s_.size()); }
    int tcharLength() const { return length(); }
    bool isEmpty() const { return s_.empty(); }
    // Uses at(), so an index past the end throws std::out_of_range. A negative index becomes a
    // huge size_t and throws as well.
    ACHAR getAt(int i) const { return s_.at(static_cast<size_t>(i)); }
    // A negative count means up to the end: "abcdef".substr(2, 3) is "cde", and substr(2) is
    // "cdef". A start past the length throws std::out_of_range.
    AcString substr(int start, int count = -1) const {
        return AcString(s_.substr(static_cast<size_t>(start), count < 0 ? std::wstring::npos : static_cast<size_t>(count)));
    }
    // Maps std::wstring::npos to -1 so results fit the int convention of the SDK.
    int find(ACHAR c) const { auto p = s_.find(c); return p == std::wstring::npos ? -1 : static_cast<int>(p); }
    int find(const ACHAR* s) const { auto p = s_.find(s ? s : L""); return p == std::wstring::npos ? -1 : static_cast<int>(p); }
    // Returns the std::wstring::compare result: negative, zero or positive, case-sensitive by
    // wchar_t value.
    int compare(const ACHAR* s) const { return s_.compare(s ? s : L""); }
    int compareNoCase(const ACHAR* s) const;
    AcString& setEmpty() { s_.clear(); return *this; }
    AcString& append(const AcString& o) { s_ += o.s_; return *this; }
    AcString& operator+=(const AcString& o) { s_ += o.s_; return *this; }
    AcString& operator+=(const ACHAR* o) { s_ += (o ? o : L""); return *this; }
    AcString& operator+=(ACHAR c) { s_ += c; return *this; }
    // The host's wide format, as acutPrintf (printer.h): %s and %ls wide, %hs narrow.
    AcString& format(const ACHAR* fmt, ...);

    friend AcString operator+(AcString a, const AcString& b) { a += b; return a; }
    friend AcString operator+(AcString a, const ACHAR* b) { a += b; return a; }
    friend bool operator==(const AcString& a, const AcString& b) { return a.s_ == b.s_; }
    friend bool operator==(const AcString& a, const ACHAR* b) { return a.s_ == (b ? b : L""); }
    friend bool operator==(const ACHAR* a, const AcString& b) { return b == a; }
    friend bool operator!=(const AcString& a, const AcString& b) { return !(a == b); }
    friend bool operator!=(const AcString& a, const ACHAR* b) { return !(a == b); }
    friend bool operator!=(const ACHAR* a, const AcString& b) { return !(b == a); }
    // Ordering is by raw wchar_t values, so it is case-sensitive and does not follow any locale;
    // it is usable as a std::map key.
    friend bool operator<(const AcString& a, const AcString& b) { return a.s_ < b.s_; }
    friend bool operator>(const AcString& a, const AcString& b) { return b.s_ < a.s_; }

private:
    std::wstring s_;
};

// The SDK's growable array, backed by a vector. Indices are int as in the SDK.
template <typename T>
class AcArray {
public:
    AcArray() = default;
    // The grow length is ignored, and physicalLength only reserves capacity, so the array starts
    // with length 0; a negative value is clamped to 0.
    explicit AcArray(int physicalLength, int /*growLength*/ = 8) { v_.reserve(static_cast<size_t>(std::max(0, physicalLength))); }
    AcArray(std::initializer_list<T> init) : v_(init) {}

    int length() const { return static_cast<int>(v_.size()); }
    int logicalLength() const { return length(); }
    // Reports the vector's capacity, which may exceed any length requested.
    int physicalLength() const { return static_cast<int>(v_.capacity()); }
    bool isEmpty() const { return v_.empty(); }
    T& at(int i) { return v_.at(static_cast<size_t>(i)); }
    const T& at(int i) const { return v_.at(static_cast<size_t>(i)); }
    // Goes through at(), so a bad index throws instead of reading out of bounds.
    T& operator[](int i) { return v_.at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return v_.at(static_cast<size_t>(i)); }
    // first and last use front and back, so the array must not be empty.
    T& first() { return v_.front(); }
    const T& first() const { return v_.front(); }
    T& last() { return v_.back(); }
    const T& last() const { return v_.back(); }
    // Returns the index of the new element, which is the old length.
    int append(const T& x) { v_.push_back(x); return length() - 1; }
    AcArray& append(const AcArray& o) { v_.insert(v_.end(), o.v_.begin(), o.v_.end()); return *this; }
    // insertAt and removeAt do not check the index; insertAt needs 0 to length, removeAt needs 0
    // to length-1.
    AcArray& insertAt(int i, const T& x) { v_.insert(v_.begin() + i, x); return *this; }
    AcArray& setAt(int i, const T& x) { at(i) = x; return *this; }
    AcArray& removeAt(int i) { v_.erase(v_.begin() + i); return *this; }
    AcArray& removeFirst() { return removeAt(0); }
    AcArray& removeLast() { v_.pop_back(); return *this; }
    // Removes only the first match at or after start, and returns false when there is none.
    bool remove(const T& x, int start = 0) {
        int i;
        if (!find(x, i, start)) return false;
        removeAt(i);
        return true;
    }
    AcArray& removeAll() { v_.clear(); return *this; }
    // Growing appends value-initialized elements (0 for int, nullptr for void*); shrinking drops
    // the tail; a negative length becomes 0.
    AcArray& setLogicalLength(int n) { v_.resize(static_cast<size_t>(std::max(0, n))); return *this; }
    AcArray& setPhysicalLength(int n) { v_.reserve(static_cast<size_t>(std::max(0, n))); return *this; }
    bool contains(const T& x, int start = 0) const { int i; return find(x, i, start); }
    // Linear search with operator==, beginning at start. On failure index is left untouched, so
    // callers must rely on the return value.
    bool find(const T& x, int& index, int start = 0) const {
        for (int i = start; i < length(); ++i)
            if (v_[static_cast<size_t>(i)] == x) { index = i; return true; }
        return false;
    }
    // Returns -1 when x is absent, matching the index convention of AcString::find.
    int find(const T& x) const { int i; return find(x, i) ? i : -1; }
    AcArray& reverse() { std::reverse(v_.begin(), v_.end()); return *this; }
    // The pointer is invalidated by any append or insert that reallocates the vector.
    T* asArrayPtr() { return v_.data(); }
    const T* asArrayPtr() const { return v_.data(); }
    // Two arrays are equal when they have the same length and equal elements in the same order;
    // capacity plays no part.
    bool operator==(const AcArray& o) const { return v_ == o.v_; }

    typename std::vector<T>::iterator begin() { return v_.begin(); }
    typename std::vector<T>::iterator end() { return v_.end(); }
    typename std::vector<T>::const_iterator begin() const { return v_.begin(); }
    typename std::vector<T>::const_iterator end() const { return v_.end(); }

private:
    std::vector<T> v_;
};

using AcDbVoidPtrArray = AcArray<void*>;
using AcDbIntArray = AcArray<int>;
using AcGeDoubleArray = AcArray<double>;

// Frees a string the SDK handed out (layer(), textString(), tag(), getName(ACHAR*&), ...).
// All such strings are allocated with malloc, so free() works as well.
void acutDelString(ACHAR*& s);
namespace hostsdk {
// A malloc'ed copy of s (null gives an empty string), freed by acutDelString or free().
ACHAR* dupString(const ACHAR* s);
}  // namespace hostsdk
