#include "DxfText.h"

#include <cstdio>

namespace dolvihost::dxftext {
namespace {

void appendUnit(std::string& out, unsigned unit)
{
    char buf[12];
    std::snprintf(buf, sizeof buf, "\\U+%04X", unit & 0xFFFFu);
    out += buf;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \U+XXXX at s[i], or -1.
long unitAt(const std::string& s, size_t i)
{
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+')
        return -1;
    long v = 0;
    for (size_t k = i + 3; k < i + 7; ++k) {
        const int h = hexValue(s[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

}  // namespace

std::string encode(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<unsigned long>(wc);
        if (c == '^') {
            out += "^ ";
        } else if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + 64);
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            const unsigned long v = c - 0x10000;
            appendUnit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            appendUnit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else if (c <= 0xFFFF) {
            appendUnit(out, static_cast<unsigned>(c));
        } else {
            appendUnit(out, 0xFFFD);
        }
    }
    return out;
}

std::wstring decode(const std::string& s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '^' && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (n == ' ') { out += L'^'; ++i; continue; }
            if (n >= '@' && n <= '_') { out += static_cast<wchar_t>(n - 64); ++i; continue; }
        }
        const long unit = unitAt(s, i);
        if (unit >= 0) {
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const long low = unitAt(s, i + 7);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 13;
                    continue;
                }
            }
            out += static_cast<wchar_t>(unit);
            i += 6;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            continue;
        }
        // Raw 8-bit text from other writers: UTF-8 when it decodes, else Latin-1
        // (the code page most 8-bit DXF files carry).
        int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        unsigned long cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok && cp <= 0x10FFFF) {
            out += static_cast<wchar_t>(cp);
            i += len - 1;
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

}  // namespace dolvihost::dxftext
