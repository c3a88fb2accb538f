/*
 * Converts between the wide strings the host holds and the 8-bit text of DXF group values. encode
 * turns control characters into caret pairs and every character from 0x7F up into \U+XXXX escapes,
 * splitting characters beyond the BMP into two surrogate escapes, so its output is plain ASCII.
 * decode reverses both forms first. It then reads any remaining byte from 0x80 up according to a
 * TextEncoding: a 128-entry table built by codePage, strict UTF-8, or UTF-8 with a Latin-1
 * fallback. Escape parsing goes through unitAt, which decode tries at every position not taken by
 * a caret pair.
 */
#include "DxfText.h"

#include <QString>
#include <QStringDecoder>
#include <cstdio>

namespace dolvihost::dxftext {
namespace {

// Appends one UTF-16 code unit as an escape. The mask keeps it to at most four hex digits, so the
// buffer of twelve holds the seven characters and the terminator with room to spare.
void appendUnit(std::string& out, unsigned unit)
{
    char buf[12];
    std::snprintf(buf, sizeof buf, "\\U+%04X", unit & 0xFFFFu);
    out += buf;
}

// Value of one hex digit in either case, or -1 for anything else, which makes unitAt reject the
// escape.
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
    // Seven characters are needed: backslash, U in either case, plus and four hex digits. A
    // lowercase u is accepted on reading although encode writes only the uppercase form.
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
        // The caret is tested first because it is printable and would otherwise be copied bare,
        // where decode could read it as the start of a caret pair.
        if (c == '^') {
            out += "^ ";
        } else if (c < 0x20) {
            // Control characters move up by 64 into the range '@'..'_', so a line feed 0x0A
            // becomes ^J and 0x00 becomes ^@.
            out += '^';
            out += static_cast<char>(c + 64);
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            // Surrogate split, for U+1F600: v is 0xF600, the high unit 0xD800 + 0x3D = 0xD83D and
            // the low unit 0xDC00 + 0x200 = 0xDE00, giving \U+D83D\U+DE00.
            const unsigned long v = c - 0x10000;
            appendUnit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            appendUnit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else if (c <= 0xFFFF) {
            // DEL and everything from 0x80 to 0xFFFF, lone surrogates included, go out as a single
            // escape.
            appendUnit(out, static_cast<unsigned>(c));
        } else {
            // Values past 0x10FFFF, such as a negative wchar_t widened to unsigned long, become
            // the replacement character.
            appendUnit(out, 0xFFFD);
        }
    }
    return out;
}

// The default object is of kind Guess, which known() reports as false.
TextEncoding TextEncoding::guess() { return TextEncoding(); }

TextEncoding TextEncoding::utf8()
{
    TextEncoding e;
    e.kind_ = Kind::Utf8;
    return e;
}

TextEncoding TextEncoding::codePage(const std::string& name)
{
    TextEncoding e;
    // The name is trimmed and uppercased, so " ansi_1252" matches. A name without the ANSI_ prefix
    // keeps the guessing encoding.
    const QString n = QString::fromStdString(name).trimmed().toUpper();
    if (!n.startsWith(QLatin1String("ANSI_"))) return e;
    const QString number = n.mid(5);
    if (number == QLatin1String("1252")) {
        // Windows-1252: Latin-1 except for 0x80..0x9F, where it puts the
        // euro sign, dashes and typographic quotes (five bytes stay unused).
        static const char16_t k80[32] = {
            0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
        // Entry i holds the character of byte 0x80 + i, so for i from 32 on the byte's own value
        // is stored, e.g. entry 73 holds U+00C9 for byte 0xC9.
        for (int i = 0; i < 128; ++i) e.high_[i] = i < 32 ? static_cast<wchar_t>(k80[i]) : static_cast<wchar_t>(0x80 + i);
        e.kind_ = Kind::Table;
        return e;
    }
    // Other Windows code pages through Qt's converters, where it has them.
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(number).toLatin1().constData());
    // A code page Qt has no converter for leaves the guessing encoding.
    if (!decoder.isValid()) return e;
    for (int i = 0; i < 128; ++i) {
        const char byte = static_cast<char>(0x80 + i);
        // Each byte is decoded by a fresh decoder, so a lead byte left pending in one call cannot
        // change the result for the next. A byte that yields no single UTF-16 unit or raises an
        // error is stored as U+FFFD.
        QStringDecoder one(QStringLiteral("windows-%1").arg(number).toLatin1().constData());
        const QString c = one.decode(QByteArrayView(&byte, 1));
        e.high_[i] = c.size() == 1 && !one.hasError() ? static_cast<wchar_t>(c[0].unicode()) : L'\xFFFD';
    }
    e.kind_ = Kind::Table;
    return e;
}

std::wstring decode(const std::string& s, const TextEncoding& encoding)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A caret counts as a pair only when followed by a space or a character '@'..'_'. Any
        // other caret, or one at the very end, falls through and is kept as a literal character.
        if (c == '^' && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (n == ' ') { out += L'^'; ++i; continue; }
            // 'J' minus 64 gives 10, the line feed that encode turned into ^J.
            if (n >= '@' && n <= '_') { out += static_cast<wchar_t>(n - 64); ++i; continue; }
        }
        const long unit = unitAt(s, i);
        if (unit >= 0) {
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate is joined only with a low surrogate escape right after it. For
                // \U+D83D\U+DE00 this yields 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                const long low = unitAt(s, i + 7);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    // Fourteen characters are consumed; the loop's own increment adds the last
                    // one.
                    i += 13;
                    continue;
                }
            }
            // An unpaired surrogate or any other unit is kept as it stands. Six plus the loop
            // increment skips the seven characters of the escape.
            out += static_cast<wchar_t>(unit);
            i += 6;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            continue;
        }
        // A table maps bytes 0x80..0xFF directly and never treats them as UTF-8.
        if (encoding.kind_ == TextEncoding::Kind::Table) {
            out += encoding.high_[c - 0x80];
            continue;
        }
        // Raw 8-bit text: UTF-8 when it decodes; else (a file that names no
        // code page) Latin-1, the code page most 8-bit DXF files carry, and in
        // a UTF-8 file the replacement character.
        int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The lead byte fixes the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx
        // four, anything else none. For C3 A9 this gives len 2 and cp 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9, an e with acute accent.
        unsigned long cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only here are the continuation bytes consumed. On failure just the lead byte is, so the
        // next byte gets its own chance.
        if (ok && cp <= 0x10FFFF) {
            out += static_cast<wchar_t>(cp);
            i += len - 1;
        } else {
            out += encoding.kind_ == TextEncoding::Kind::Utf8 ? L'\xFFFD' : static_cast<wchar_t>(c);
        }
    }
    return out;
}

}  // namespace dolvihost::dxftext
