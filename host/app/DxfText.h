#pragma once
// Text in DXF files: R2000 files are 8-bit, so every character outside ASCII is
// written as \U+XXXX (characters beyond the BMP as two \U+ surrogates), and
// control characters in the caret form ^J (a caret itself as "^ "), since a
// value must stay on one line.
#include <string>

namespace dolvihost::dxftext {

std::string encode(const std::wstring& text);

// How the bytes outside ASCII of a file's text are read. \U+XXXX escapes and
// caret forms are read the same way in every case.
class TextEncoding {
public:
    // A file that names no code page: UTF-8 where it decodes, else Latin-1.
    static TextEncoding guess();
    // Files of the versions after R2000 store their text in UTF-8.
    static TextEncoding utf8();
    // An R2000 file's $DWGCODEPAGE ("ANSI_1252", "ANSI_1251", ...); an unknown
    // code page falls back to guess(), and known() tells.
    static TextEncoding codePage(const std::string& name);
    bool known() const { return kind_ != Kind::Guess; }

private:
    friend std::wstring decode(const std::string& text, const TextEncoding& encoding);
    enum class Kind { Guess, Utf8, Table };
    Kind kind_ = Kind::Guess;
    wchar_t high_[128] = {};  // Table: the characters of bytes 0x80..0xFF
};

std::wstring decode(const std::string& text, const TextEncoding& encoding = TextEncoding::guess());

}  // namespace dolvihost::dxftext
