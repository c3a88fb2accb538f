#pragma once
// Row names for parameterised suites: a name generator turns a row's text into
// a GoogleTest name (letters, digits and underscores only) that still says what
// the text was, so the test list reads as cases and is the same on every build.
#include <cctype>
#include <string>

namespace dolvi::testnames {

// The text with letters and digits kept and every other character spelt out:
// "12,5" -> "12_comma_5", "n/a" -> "n_slash_a", "" -> "empty".
inline std::string spelled(const std::string& text)
{
    if (text.empty())
        return "empty";
    std::string out;
    auto word = [&out](const char* w) {
        if (!out.empty() && out.back() != '_')
            out += '_';
        out += w;
        out += '_';
    };
    for (const unsigned char c : text) {
        if (c < 0x80 && std::isalnum(c)) {
            out += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case ' ': word("space"); break;
        case ',': word("comma"); break;
        case '.': word("dot"); break;
        case '-': word("minus"); break;
        case '+': word("plus"); break;
        case '/': word("slash"); break;
        case '\\': word("backslash"); break;
        case '_': word("underscore"); break;
        case ':': word("colon"); break;
        case ';': word("semicolon"); break;
        case '"': word("quote"); break;
        case '\'': word("apostrophe"); break;
        case '%': word("percent"); break;
        case '#': word("hash"); break;
        case '\t': word("tab"); break;
        case '\n': word("newline"); break;
        default:
            if (c >= 0x80) {
                // One word per non-ASCII character, not per byte.
                if ((c & 0xC0) != 0x80)
                    word("nonascii");
            } else {
                word("symbol");
            }
        }
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}

}  // namespace dolvi::testnames
