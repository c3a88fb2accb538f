#pragma once
// Text in DXF files: R2000 files are 8-bit, so every character outside ASCII is
// written as \U+XXXX (characters beyond the BMP as two \U+ surrogates), and
// control characters in the caret form ^J (a caret itself as "^ "), since a
// value must stay on one line.
#include <string>

namespace dolvihost::dxftext {

std::string encode(const std::wstring& text);
std::wstring decode(const std::string& text);

}  // namespace dolvihost::dxftext
