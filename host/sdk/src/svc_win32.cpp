// Win32 string conversions for the 32-bit wchar_t platform, and the UTF-8
// LC_CTYPE set when the library is loaded.
#include <hostsdk/win32.h>

#include "svc_internal.h"

#include <QString>
#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace {

// Decodes one UTF-8 sequence at s[i..n); returns its length, or 0 when invalid
// (then cp is untouched).
int decodeOne(const unsigned char* s, size_t i, size_t n, char32_t& cp)
{
    // Requires i < n; the caller's loop ensures it.
    const unsigned char b = s[i];
    if (b < 0x80) { cp = b; return 1; }
    int len;
    char32_t v, min;
    // The lead byte fixes the length, its payload bits and the smallest value that length may
    // encode.
    if ((b & 0xE0) == 0xC0) { len = 2; v = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; v = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; v = b & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the input is invalid.
    if (i + static_cast<size_t>(len) > n) return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (s[i + k] & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. C0 80 decodes to 0, below 0x80;
    // ED A0 80 decodes to 0xD800.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return len;
}

bool isScalar(wchar_t c)
{
    const auto v = static_cast<std::uint32_t>(c);
    // Checks a whole 32-bit wchar_t value, so any surrogate unit fails.
    return v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
}

void appendUtf8(std::string& out, std::uint32_t v)
{
    // Expects v to be a scalar value, which every caller here ensures. U+20AC gives E2 82 AC: 0xE0
    // | 2, 0x80 | 0x02 and 0x80 | 0x2C.
    if (v < 0x80) out += static_cast<char>(v);
    else if (v < 0x800) { out += static_cast<char>(0xC0 | (v >> 6)); out += static_cast<char>(0x80 | (v & 0x3F)); }
    else if (v < 0x10000) {
        out += static_cast<char>(0xE0 | (v >> 12));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (v >> 18));
        out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

// Only these two code pages are accepted, and both are handled as UTF-8.
bool knownCodePage(unsigned int cp) { return cp == CP_UTF8 || cp == CP_ACP; }

// Copies the result into dst as Win32 does: the size when dstCap is 0, else 0
// when it does not fit.
template <typename C>
int deliver(const std::basic_string<C>& out, C* dst, int dstCap)
{
    const int n = static_cast<int>(out.size());
    // With an output of 5 units: dstCap 0 gives 5 and writes nothing, dstCap 4 gives 0, and dstCap
    // 8 copies and gives 5.
    if (dstCap == 0) return n;
    if (!dst || dstCap < n) return 0;
    std::copy(out.begin(), out.end(), dst);
    return n;
}

// Set at load time: the C library's multibyte functions then read UTF-8.
const bool utf8AtLoad = hostsdk::ensureUtf8Ctype();

}  // namespace

namespace hostsdk {

bool ensureUtf8Ctype()
{
    const char* cur = std::setlocale(LC_CTYPE, nullptr);
    // The locale is changed only when it is still C or POSIX. C.UTF-8 is tried before en_US.UTF-8.
    if (cur && (std::strcmp(cur, "C") == 0 || std::strcmp(cur, "POSIX") == 0)) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
    const char* cs = nl_langinfo(CODESET);
    // Reports whether the codeset in force afterwards is UTF-8, whichever branch ran.
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

namespace detail {

std::wstring decodeUtf8Lossy(const char* s, size_t n)
{
    std::wstring out;
    out.reserve(n);
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n;) {
        char32_t cp;
        const int len = decodeOne(u, i, n, cp);
        // Each bad byte becomes one U+FFFD and decoding resumes at the next byte. E2 82 at the end
        // gives two U+FFFD.
        if (len == 0) { out += L'\xFFFD'; ++i; }
        else { out += static_cast<wchar_t>(cp); i += static_cast<size_t>(len); }
    }
    return out;
}

std::string encodeUtf8(const std::wstring& s)
{
    std::string out;
    out.reserve(s.size());
    // Any non-scalar unit becomes U+FFFD, so the output is always valid UTF-8.
    for (wchar_t c : s) appendUtf8(out, isScalar(c) ? static_cast<std::uint32_t>(c) : 0xFFFDu);
    return out;
}

bool equalNoCase(const std::wstring& a, const std::wstring& b)
{
    // Lengths in wide units are compared first, so two texts of different length are unequal
    // without a Qt comparison.
    return a.size() == b.size() && QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace detail
}  // namespace hostsdk

int MultiByteToWideChar(unsigned int codePage, unsigned long flags, const char* src, int srcLen,
                        wchar_t* dst, int dstCap)
{
    (void)utf8AtLoad;
    // Returns 0 for an unknown code page, null source, srcLen 0 or below -1, or a negative dstCap.
    if (!knownCodePage(codePage) || !src || srcLen == 0 || srcLen < -1 || dstCap < 0) return 0;
    // With -1 the terminating NUL is part of the input, so the result counts it too.
    const size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    const auto* u = reinterpret_cast<const unsigned char*>(src);
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        char32_t cp;
        const int len = decodeOne(u, i, n, cp);
        if (len == 0) {
            // With MB_ERR_INVALID_CHARS the first bad sequence fails the whole call with 0.
            if (flags & MB_ERR_INVALID_CHARS) return 0;
            out += L'\xFFFD';
            ++i;
        } else {
            out += static_cast<wchar_t>(cp);
            i += static_cast<size_t>(len);
        }
    }
    return deliver(out, dst, dstCap);
}

int WideCharToMultiByte(unsigned int codePage, unsigned long flags, const wchar_t* src, int srcLen,
                        char* dst, int dstCap, const char* /*defaultChar*/, int* usedDefaultChar)
{
    // Always reports 0. defaultChar is ignored and U+FFFD stands in for invalid units.
    if (usedDefaultChar) *usedDefaultChar = 0;
    if (!knownCodePage(codePage) || !src || srcLen == 0 || srcLen < -1 || dstCap < 0) return 0;
    const size_t n = srcLen == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (!isScalar(src[i])) {
            // With WC_ERR_INVALID_CHARS the first non-scalar unit fails the whole call with 0.
            if (flags & WC_ERR_INVALID_CHARS) return 0;
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, static_cast<std::uint32_t>(src[i]));
        }
    }
    return deliver(out, dst, dstCap);
}
