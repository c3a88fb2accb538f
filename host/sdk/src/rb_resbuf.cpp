// Result buffers, host strings and the string helpers of the SDK.
#include <hostsdk/resbuf.h>
#include <hostsdk/printer.h>
#include <hostsdk/testing.h>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwctype>

// ---------------------------------------------------------------- strings

namespace hostsdk {
// A null source is copied as an empty string. The copy comes from malloc and includes the
// terminator (n counts it), so it must be released with std::free, as acutDelString does.
ACHAR* dupString(const ACHAR* s) {
    if (!s) s = L"";
    size_t n = std::wcslen(s) + 1;
    auto* d = static_cast<ACHAR*>(std::malloc(n * sizeof(ACHAR)));
    std::wmemcpy(d, s, n);
    return d;
}
}  // namespace hostsdk

// Nulling the caller's pointer makes a second call free nullptr, which does nothing.
void acutDelString(ACHAR*& s) {
    std::free(s);
    s = nullptr;
}

namespace {
// Encodes one code point in 1 to 4 UTF-8 bytes, chosen by its size. Example: U+00E9 becomes 0xC3
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes a NUL-terminated UTF-8 string one sequence at a time, writing U+FFFD for each bad lead
// byte or broken sequence.
std::wstring decodeUtf8(const char* s) {
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        // The lead byte's high bits give the number of continuation bytes: 110xxxxx gives 1,
        // 1110xxxx gives 2, 11110xxx gives 3. A stray continuation byte or a longer form gives −1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += L'\uFFFD';
            ++p;
            continue;
        }
        // 0x3F >> extra keeps 5, 4 or 3 payload bits of the lead byte. Example: 0xC3 0xA9 gives
        // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            // The terminating NUL fails this test, so a truncated sequence at the end never reads
            // past the string.
            if ((p[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Skips the lead byte and the good continuation bytes, but not the byte that broke the
        // sequence; that byte is decoded again as a new lead.
        if (i <= extra) {
            out += L'\uFFFD';
            p += i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        p += extra + 1;
    }
    return out;
}
}  // namespace

// A null pointer gives an empty string.
AcString::AcString(const char* utf8) : s_(utf8 ? decodeUtf8(utf8) : std::wstring()) {}

// Each wchar_t is encoded as its own code point.
std::string AcString::utf8() const {
    std::string out;
    for (wchar_t c : s_) appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

// Both sides are lowered with towlower, which depends on the C locale, and then compared. The
// result is negative, zero or positive, as from std::wstring::compare. A null argument counts as
// an empty string.
int AcString::compareNoCase(const ACHAR* s) const {
    std::wstring a = s_, b = s ? s : L"";
    for (auto& c : a) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (auto& c : b) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return a.compare(b);
}

// The host's wide format rules (%s wide, %hs narrow, numbers with a decimal
// point whatever the process locale), the same formatter as acutPrintf.
AcString& AcString::format(const ACHAR* fmt, ...) {
    // Replaces the whole contents and returns *this so calls can be chained.
    va_list ap;
    va_start(ap, fmt);
    s_ = hostsdk::formatWide(fmt, ap);
    va_end(ap);
    return *this;
}

// ---------------------------------------------------------------- result buffers

namespace hostsdk {
// Maps a result type or DXF group code to the resval member that holds its value. freeValue,
// acutDupRb and acutBuildList all use it to decide what memory a node owns. The explicit codes in
// the switch win over the ranges below. Examples: 5 gives String, 10 gives Point, 40 gives Real,
// 70 gives Short. Any unlisted code gives None, which owns nothing.
RbKind resbufKind(int code) {
    auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
    switch (code) {
    case RTSTR: return RbKind::String;
    case RTREAL: case RTANG: case RTORINT: return RbKind::Real;
    case RTPOINT: case RT3DPOINT: return RbKind::Point;
    case RTSHORT: return RbKind::Short;
    case RTLONG: return RbKind::Long;
    case RTINT64: case RTLONG_PTR: return RbKind::Int64;
    case RTENAME: case RTPICKS: return RbKind::Name;
    case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTNONE: case RTVOID: return RbKind::None;
    case RTDXF0: return RbKind::String;
    case -1: case -2: return RbKind::Name;
    case -4: return RbKind::String;
    // Handles are kept as strings in rstring, so they are freed and copied like strings.
    case 1005: return RbKind::Handle;
    case 1004: return RbKind::Binary;
    default: break;
    }
    if (in(0, 9) || in(100, 102) || code == 105 || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) ||
        code == 999 || in(1000, 1003))
        return RbKind::String;
    if (in(10, 17) || in(110, 112) || in(210, 219) || in(1010, 1013)) return RbKind::Point;
    if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return RbKind::Real;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070)) return RbKind::Short;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return RbKind::Long;
    if (in(160, 169)) return RbKind::Int64;
    if (in(310, 319)) return RbKind::Binary;
    if (in(320, 369) || in(390, 399) || in(480, 481)) return RbKind::Name;
    return RbKind::None;
}

// Counts every node from rb to the end of the chain; a null pointer gives 0.
int resbufLength(const resbuf* rb) {
    int n = 0;
    for (; rb; rb = rb->rbnext) ++n;
    return n;
}
}  // namespace hostsdk

using hostsdk::RbKind;

namespace {
// Result buffers made and not yet released, for the tests' leak checks.
std::atomic<int> liveResbufCount{0};
}  // namespace

int hostsdk::testing::liveResbufs() { return liveResbufCount.load(); }

// calloc zeroes the node, so rbnext and every payload pointer start null. Each node made here adds
// one to the live count.
resbuf* acutNewRb(int type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    ++liveResbufCount;
    rb->restype = static_cast<short>(type);
    return rb;
}

// Frees only payloads that own heap memory (strings, handles and binary buffers) and nulls the
// pointer.
static void freeValue(resbuf* rb) {
    switch (hostsdk::resbufKind(rb->restype)) {
    case RbKind::String: case RbKind::Handle: std::free(rb->resval.rstring); rb->resval.rstring = nullptr; break;
    case RbKind::Binary: std::free(rb->resval.rbinary.buf); rb->resval.rbinary.buf = nullptr; break;
    default: break;
    }
}

// Releases rb and every node after it, taking one off the live count per node. A null pointer is
// accepted, and the result is always RTNORM.
int acutRelRb(resbuf* rb) {
    while (rb) {
        resbuf* next = rb->rbnext;
        freeValue(rb);
        std::free(rb);
        --liveResbufCount;
        rb = next;
    }
    return RTNORM;
}

// dst is overwritten without freeing what it held before.
int acutNewString(const ACHAR* s, ACHAR*& dst) {
    dst = hostsdk::dupString(s);
    return RTNORM;
}

int acutUpdString(const ACHAR* s, ACHAR*& dst) {
    // The copy is made before dst is freed, so s may point to the string that dst already holds.
    ACHAR* copy = hostsdk::dupString(s);
    std::free(dst);
    dst = copy;
    return RTNORM;
}

// Copies one node: its rbnext stays null from acutNewRb. The value union is copied bit for bit
// first, then owned strings and buffers are given fresh copies so the two nodes never share
// memory. A binary value with no buffer or clen ≤ 0 gets a null buffer but keeps its clen.
resbuf* acutDupRb(const resbuf* rb) {
    if (!rb) return nullptr;
    resbuf* d = acutNewRb(rb->restype);
    d->resval = rb->resval;
    switch (hostsdk::resbufKind(rb->restype)) {
    case RbKind::String: case RbKind::Handle:
        d->resval.rstring = rb->resval.rstring ? hostsdk::dupString(rb->resval.rstring) : nullptr;
        break;
    case RbKind::Binary:
        if (rb->resval.rbinary.buf && rb->resval.rbinary.clen > 0) {
            d->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<size_t>(rb->resval.rbinary.clen)));
            std::memcpy(d->resval.rbinary.buf, rb->resval.rbinary.buf, static_cast<size_t>(rb->resval.rbinary.clen));
        } else {
            d->resval.rbinary.buf = nullptr;
        }
        break;
    default: break;
    }
    return d;
}

// tail always points at the link to fill next, so nodes are appended in order without walking the
// chain. A null input gives null.
resbuf* acutDupChain(const resbuf* rb) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (; rb; rb = rb->rbnext) {
        *tail = acutDupRb(rb);
        tail = &(*tail)->rbnext;
    }
    return head;
}

// Reads pairs of type code and value until a 0 or RTNONE code. Example: (RTSTR, L"a", RTREAL, 1.5,
// RTNONE) gives two nodes. Group code 0 is passed as RTDXF0 because 0 itself ends the list, and it
// is stored as type 0.
resbuf* acutBuildList(int code, ...) {
    va_list ap;
    va_start(ap, code);
    resbuf* head = nullptr;
    resbuf** tail = &head;
    while (code != 0 && code != RTNONE) {
        resbuf* rb = acutNewRb(code == RTDXF0 ? 0 : code);
        switch (hostsdk::resbufKind(code)) {
        case RbKind::String: case RbKind::Handle: rb->resval.rstring = hostsdk::dupString(va_arg(ap, const ACHAR*)); break;
        case RbKind::Real: rb->resval.rreal = va_arg(ap, double); break;
        case RbKind::Point: {
            const double* p = va_arg(ap, const double*);
            // Points are read as a pointer to three doubles; a null pointer gives (0,0,0).
            for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p ? p[i] : 0.0;
            break;
        }
        // Shorts and longs are read as int because variadic arguments are promoted.
        case RbKind::Short: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
        case RbKind::Long: rb->resval.rlong = static_cast<Adesk::Int32>(va_arg(ap, int)); break;
        case RbKind::Int64: rb->resval.mnInt64 = va_arg(ap, Adesk::Int64); break;
        case RbKind::Name: {
            const Adesk::Int64* n = va_arg(ap, const Adesk::Int64*);
            rb->resval.rlname[0] = n ? n[0] : 0;
            rb->resval.rlname[1] = n ? n[1] : 0;
            break;
        }
        case RbKind::Binary: {
            const ads_binary* b = va_arg(ap, const ads_binary*);
            // The binary value is deep-copied through acutDupRb on a temporary node. rb takes over
            // the copy's buffer, and only the copy's node is freed.
            resbuf src{};
            src.restype = rb->restype;
            if (b) src.resval.rbinary = *b;
            resbuf* copy = acutDupRb(&src);
            rb->resval.rbinary = copy->resval.rbinary;
            std::free(copy);
            break;
        }
        case RbKind::None: break;
        }
        *tail = rb;
        tail = &rb->rbnext;
        code = va_arg(ap, int);
    }
    va_end(ap);
    return head;
}
