// The command line: acutPrintf's formatter, the transcript, acedCommandS records.
#include <hostsdk/printer.h>
#include <hostsdk/host.h>

#include "svc_internal.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale.h>

namespace {

// One process-wide instance, reached only through state(), holds the command line's state.
struct PrinterState {
    std::wstring transcript;
    int echo = -1;  // -1: not decided yet (read HOSTSDK_ECHO)
    // One token vector per acedCommandS call, in call order.
    std::vector<std::vector<hostsdk::CommandToken>> commandCalls;
    // Counts acedPostCommandPrompt calls.
    int postPrompts = 0;
    // Whether the command line stands at the start of a line; not touched by
    // clearing the transcript, which does not take back what was echoed.
    bool atLineStart = true;
    // endLine() was called: the next text that does not begin a line gets one.
    bool lineEndOwed = false;
    unsigned long long prints = 0;
    // The prompt printed last (empty when the last prompt had none) and the
    // print count just after it: whether it still ends the command line.
    std::wstring lastPrompt;
    // Equal to prints while nothing has been printed since the last prompt.
    unsigned long long promptPrints = 0;
};

PrinterState& state()
{
    static PrinterState s;
    return s;
}

// One conversion specification: %[flags][width][.precision][length]conv.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;  // "", "h", "hh", "l", "ll", "I64", "z", "j", "t", "L"
    wchar_t conv = 0;
};

// Pads a converted value to the width: left-justified with "-", else on the left.
std::wstring pad(std::wstring body, const Spec& s)
{
    // Width only pads and never cuts: "ab" at width 5 gives "   ab", or "ab   " with "-".
    if (s.width > 0 && static_cast<int>(body.size()) < s.width) {
        const size_t fill = static_cast<size_t>(s.width) - body.size();
        if (s.flags.find('-') != std::string::npos) body.append(fill, L' ');
        else body.insert(0, fill, L' ');
    }
    return body;
}

// Numbers are formatted by the C library under the "C" locale, whatever the
// process's locale is (Qt sets the user's locale at start-up).
std::wstring cNumber(const Spec& s, const char* conv, ...)
{
    // The "C" locale is created once. uselocale switches only the calling thread and is restored
    // right after, so 1.5 prints as "1.5" even under a locale with a decimal comma.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Width and precision are already resolved (including "*"), so they are written as digits. The
    // length prefix comes in through conv.
    std::string f = "%" + s.flags;
    if (s.width >= 0) f += std::to_string(s.width);
    if (s.precision >= 0) f += "." + std::to_string(s.precision);
    f += conv;
    // vsnprintf cuts a result longer than 511 characters.
    char buf[512];
    va_list ap;
    va_start(ap, conv);
    const locale_t old = uselocale(cLocale);
    std::vsnprintf(buf, sizeof buf, f.c_str(), ap);
    uselocale(old);
    va_end(ap);
    std::wstring out;
    // Each byte is widened on its own, which keeps ASCII characters unchanged.
    for (const char* p = buf; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

std::wstring stringArg(const std::wstring& str, const Spec& s)
{
    std::wstring v = str;
    // Precision caps the length: "%.3s" of "abcdef" gives "abc", which is then padded.
    if (s.precision >= 0 && static_cast<size_t>(s.precision) < v.size()) v.resize(static_cast<size_t>(s.precision));
    return pad(v, s);
}

}  // namespace

namespace hostsdk {

// Copies plain characters and turns each % specification into text, taking one argument per
// conversion and one more for each "*". The list is read through a va_copy, leaving args for the
// caller to end.
std::wstring formatWide(const ACHAR* format, va_list args)
{
    std::wstring out;
    if (!format) return out;
    va_list ap;
    va_copy(ap, args);
    for (const ACHAR* p = format; *p; ++p) {
        if (*p != L'%') { out += *p; continue; }
        const ACHAR* start = p++;
        Spec s;
        while (*p && std::wcschr(L"-+ #0", *p)) s.flags += static_cast<char>(*p++);
        // A negative "*" width means left-justify: -6 becomes the "-" flag with width 6.
        if (*p == L'*') { s.width = va_arg(ap, int); if (s.width < 0) { s.flags += '-'; s.width = -s.width; } ++p; }
        else if (*p >= L'0' && *p <= L'9') { s.width = 0; while (*p >= L'0' && *p <= L'9') s.width = s.width * 10 + (*p++ - L'0'); }
        if (*p == L'.') {
            ++p;
            s.precision = 0;
            // A negative "*" precision counts as no precision at all.
            if (*p == L'*') { s.precision = std::max(-1, va_arg(ap, int)); ++p; }
            else while (*p >= L'0' && *p <= L'9') s.precision = s.precision * 10 + (*p++ - L'0');
        }
        // "I64" is read as "ll". Two-letter lengths are tested before one-letter ones so that "hh"
        // is not taken as "h".
        if (std::wcsncmp(p, L"I64", 3) == 0) { s.length = "ll"; p += 3; }
        else if (std::wcsncmp(p, L"hh", 2) == 0 || std::wcsncmp(p, L"ll", 2) == 0) { s.length = p[0] == L'h' ? "hh" : "ll"; p += 2; }
        else if (*p && std::wcschr(L"hlzjtLw", *p)) s.length = static_cast<char>(*p++);
        // conv is 0 when the format ends after the specification, which the default case handles.
        s.conv = *p;
        switch (s.conv) {
        case L'%': out += L'%'; break;
        case L'd': case L'i': {
            long long v;
            if (s.length == "ll" || s.length == "j") v = va_arg(ap, long long);
            else if (s.length == "l") v = static_cast<Adesk::Int32>(va_arg(ap, long));  // the host's 32-bit long
            else if (s.length == "z" || s.length == "t") v = static_cast<long long>(va_arg(ap, std::ptrdiff_t));
            else if (s.length == "h") v = static_cast<short>(va_arg(ap, int));
            else if (s.length == "hh") v = static_cast<signed char>(va_arg(ap, int));
            else v = va_arg(ap, int);
            // Every signed length is widened to long long, so a single "lld" conversion serves all
            // of them.
            out += cNumber(s, "lld", v);
            break;
        }
        case L'u': case L'x': case L'X': case L'o': {
            unsigned long long v;
            if (s.length == "ll" || s.length == "j") v = va_arg(ap, unsigned long long);
            else if (s.length == "l") v = static_cast<Adesk::UInt32>(va_arg(ap, unsigned long));
            else if (s.length == "z" || s.length == "t") v = va_arg(ap, size_t);
            else if (s.length == "h") v = static_cast<unsigned short>(va_arg(ap, unsigned));
            else if (s.length == "hh") v = static_cast<unsigned char>(va_arg(ap, unsigned));
            else v = va_arg(ap, unsigned);
            // Forms "llu", "llx", "llX" or "llo" for the widened value.
            const char conv[4] = {'l', 'l', static_cast<char>(s.conv), 0};
            out += cNumber(s, conv, v);
            break;
        }
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
            const char conv[2] = {static_cast<char>(s.conv), 0};
            if (s.length == "L") out += cNumber(s, (std::string("L") + conv).c_str(), va_arg(ap, long double));
            else out += cNumber(s, conv, va_arg(ap, double));
            break;
        }
        case L'p': out += cNumber(s, "p", va_arg(ap, void*)); break;
        case L'c': case L'C': {
            // Wide unless "h" is given or %C has no "l". A narrow value keeps only its low byte.
            const bool narrow = s.length == "h" || (s.conv == L'C' && s.length != "l");
            const int v = va_arg(ap, int);
            out += stringArg(std::wstring(1, narrow ? static_cast<wchar_t>(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v)), s);
            break;
        }
        case L's': case L'S': {
            // The host's wide printf: %s and %ls wide, %hs and %S narrow (UTF-8 here).
            const bool narrow = s.length == "h" || (s.conv == L'S' && s.length != "l" && s.length != "w");
            if (narrow) {
                const char* v = va_arg(ap, const char*);
                // A null string prints "(null)"; narrow text is decoded as UTF-8.
                out += stringArg(v ? detail::decodeUtf8Lossy(v, std::strlen(v)) : L"(null)", s);
            } else {
                const wchar_t* v = va_arg(ap, const wchar_t*);
                out += stringArg(v ? v : L"(null)", s);
            }
            break;
        }
        default:
            // Not a conversion: printed as written (an incomplete one at the end too).
            out.append(start, static_cast<size_t>(p - start) + (*p ? 1 : 0));
            if (!*p) --p;
            break;
        }
    }
    va_end(ap);
    return out;
}

std::wstring formatWideV(const ACHAR* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::wstring s = formatWide(format, ap);
    va_end(ap);
    return s;
}

QString transcript() { return QString::fromStdWString(state().transcript); }
std::wstring transcriptW() { return state().transcript; }
// Clearing leaves line and prompt state alone, since the echoed output cannot be taken back.
void clearTranscript() { state().transcript.clear(); }
void setEcho(bool on) { state().echo = on ? 1 : 0; }
bool echo()
{
    // Decided on first use: only HOSTSDK_ECHO=1 turns echo on, unless setEcho() already chose.
    if (state().echo < 0) state().echo = qEnvironmentVariable("HOSTSDK_ECHO") == QLatin1String("1") ? 1 : 0;
    return state().echo == 1;
}

// The line break is deferred until the next print(), which may not need it.
void endLine() { state().lineEndOwed = true; }

// With a recorded prompt, the answer goes on the prompt's line: the prompt is printed again if
// other text came after it, and one space separates the two unless the transcript already ends in
// a space or a line break. For example, "Specify point:" answered with "1,2" becomes "Specify
// point: 1,2".
void echoAnswer(const QString& answer)
{
    PrinterState& s = state();
    std::wstring text = answer.toStdWString();
    if (!s.lastPrompt.empty()) {
        if (s.prints != s.promptPrints) detail::printPrompt(s.lastPrompt);  // asked again after other lines
        // The prompt (and what was answered to it) still ends the command
        // line: the answer goes beside it, as a window's second corner goes
        // beside its first.
        s.lineEndOwed = false;
        const wchar_t end = s.transcript.empty() ? L' ' : s.transcript.back();
        if (!text.empty() && end != L' ' && end != L'\n') text.insert(0, 1, L' ');
    }
    detail::print(text);
    // Afterwards the prompt counts as still last, so a second answer is written beside the first.
    s.promptPrints = s.prints;
    endLine();
}
void startLine()
{
    // Breaks the line only when the command line is not already at a line start.
    if (!state().atLineStart) detail::print(L"\n");
}

bool CommandToken::operator==(const CommandToken& o) const
{
    // Points and reals are compared exactly.
    return type == o.type && text == o.text && point.x == o.point.x && point.y == o.point.y &&
           point.z == o.point.z && real == o.real && integer == o.integer;
}
std::vector<std::vector<CommandToken>> commandCalls() { return state().commandCalls; }
int postCommandPromptCount() { return state().postPrompts; }

namespace detail {

// Empty text is dropped without counting as a print. An owed line break is added only when the
// line is not already at its start and the text does not begin with a break.
void print(const std::wstring& given)
{
    if (given.empty()) return;
    const bool owed = state().lineEndOwed && !state().atLineStart && given.front() != L'\n';
    state().lineEndOwed = false;
    const std::wstring text = owed ? L"\n" + given : given;
    state().transcript += text;
    // Whether the next text starts a line follows from the last character printed.
    state().atLineStart = text.back() == L'\n';
    ++state().prints;
    if (echo()) {
        std::cout << encodeUtf8(text);
        std::cout.flush();
    }
}

void printPrompt(const std::wstring& prompt)
{
    // An empty prompt is recorded as well, so echoAnswer() adds no spacing after it.
    state().lastPrompt = prompt;
    if (!prompt.empty()) {
        if (!state().atLineStart && prompt.front() != L'\n') print(L"\n" + prompt);
        else print(prompt);
    }
    state().promptPrints = state().prints;
}

unsigned long long printCount() { return state().prints; }

void resetPrinter()
{
    // The echo choice survives a reset; everything else returns to its start state.
    const int echoSetting = state().echo;
    state() = PrinterState();
    state().echo = echoSetting;
}

}  // namespace detail
}  // namespace hostsdk

int acutPrintf(const ACHAR* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::wstring text = hostsdk::formatWide(format, ap);
    va_end(ap);
    hostsdk::detail::print(text);
    // Returns the number of wide characters produced, not bytes.
    return static_cast<int>(text.size());
}

int acedPostCommandPrompt()
{
    ++state().postPrompts;
    return RTNORM;
}

int acedCommandS(int rtype, ...)
{
    using hostsdk::CommandToken;
    std::vector<CommandToken> tokens;
    int result = RTNORM;
    va_list ap;
    va_start(ap, rtype);
    // Each type code is followed by its value argument, and the list ends at RTNONE or 0.
    for (int type = rtype; type != RTNONE && type != 0; type = va_arg(ap, int)) {
        CommandToken t;
        t.type = type;
        if (type == RTSTR) {
            t.text = hostsdk::detail::qs(va_arg(ap, const ACHAR*));
        } else if (type == RTPOINT || type == RT3DPOINT) {
            const double* p = va_arg(ap, const double*);
            // RTPOINT reads two doubles with z = 0, RT3DPOINT reads three; a null pointer leaves
            // the default point.
            if (p) t.point = AcGePoint3d(p[0], p[1], type == RT3DPOINT ? p[2] : 0.0);
        } else if (type == RTREAL || type == RTANG) {
            t.real = va_arg(ap, double);
        } else if (type == RTSHORT) {
            // A short arrives promoted to int and is narrowed back here.
            t.integer = static_cast<short>(va_arg(ap, int));
        } else if (type == RTLONG) {
            t.integer = va_arg(ap, Adesk::Int32);
        } else if (type == RTENAME) {
            const Adesk::Int64* n = va_arg(ap, const Adesk::Int64*);
            t.integer = n ? n[0] : 0;
        } else {
            // The size of an unknown token's argument is not known, so reading stops there. The
            // tokens read so far are still recorded, and RTERROR is returned.
            hostsdk::detail::recordMisuse(QStringLiteral("acedCommandS: unknown token type %1").arg(type));
            result = RTERROR;
            break;
        }
        tokens.push_back(t);
    }
    va_end(ap);
    // Every call is recorded, failed ones included.
    state().commandCalls.push_back(std::move(tokens));
    return result;
}
