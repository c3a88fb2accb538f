// The Win32 string conversions and the UTF-8 C locale.
#include <hostsdk/sdk.h>

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>

namespace test_svc_win32 {

namespace {

// One row of the parameterised UTF-8 to wide conversion test. result is what both the sizing call
// and the writing call must return. When result is 0 the conversion must fail and the buffer is
// not compared.
struct MbCase {
    const char* name;
    std::string bytes;
    int srcLen;  // -1: NUL-terminated
    unsigned long flags;
    int result;
    std::wstring wide;  // what is written (terminator included when srcLen is -1)
};

class MultiByte : public ::testing::TestWithParam<MbCase> {};

TEST_P(MultiByte, ConvertsUtf8)
{
    const MbCase& c = GetParam();
    const int len = c.srcLen == -1 ? -1 : static_cast<int>(c.bytes.size());  // 0 in a row: the bytes' length
    // The sizing call passes no buffer and must return the same count as the real conversion, so a
    // caller can size its buffer from it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, c.flags, c.bytes.c_str(), len, nullptr, 0), c.result);
    // The buffer is zeroed and holds 32 units, more than any row's result.
    wchar_t buf[32] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, c.flags, c.bytes.c_str(), len, buf, 32), c.result);
    if (c.result) {
        // Only the first result units are compared. For example, the 7 bytes of "Größe" give 5
        // units.
        EXPECT_EQ(std::wstring(buf, static_cast<size_t>(c.result)), c.wide);
    }
}

// A strict row (MB_ERR_INVALID_CHARS) rejects bad input with 0. The row without the flag expects
// the bad byte to become U+FFFD, so "a\xC3(" gives 3 units. The four-byte row expects exactly one
// wide unit for U+1F600.
const MbCase mbCases[] = {
    {"Ascii", "abc", 3, MB_ERR_INVALID_CHARS, 3, L"abc"},
    {"NulTerminatedCountsTheTerminator", "abc", -1, MB_ERR_INVALID_CHARS, 4, std::wstring(L"abc\0", 4)},
    {"TwoByte", "Gr\xC3\xB6\xC3\x9F" "e", 0, MB_ERR_INVALID_CHARS, 5, L"Größe"},
    {"ThreeByte", "\xE2\x82\xAC", 0, MB_ERR_INVALID_CHARS, 1, L"€"},
    {"FourByteIsOneWideChar", "\xF0\x9F\x98\x80", 0, MB_ERR_INVALID_CHARS, 1, L"\U0001F600"},
    {"InvalidByteStrict", "a\xC3\x28", 0, MB_ERR_INVALID_CHARS, 0, L""},
    {"InvalidByteReplaced", "a\xC3\x28", 0, 0, 3, L"a\xFFFD("},
    {"Overlong", "\xC0\xAF", 0, MB_ERR_INVALID_CHARS, 0, L""},
    {"EncodedSurrogate", "\xED\xA0\x80", 0, MB_ERR_INVALID_CHARS, 0, L""},
    {"AboveU10FFFF", "\xF4\x90\x80\x80", 0, MB_ERR_INVALID_CHARS, 0, L""},
    {"Truncated", "\xE2\x82", 0, MB_ERR_INVALID_CHARS, 0, L""},
};
// Each row's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(Cases, MultiByte, ::testing::ValuesIn(mbCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32, BufferTooSmallGivesZero)
{
    wchar_t buf[2];
    // A buffer too small for all 3 characters gives 0, not a partial count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, buf, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, buf, 2), 0);  // code page not supported
}

TEST(Win32, WideToUtf8RoundTrip)
{
    const wchar_t* w = L"Größe €\U0001F600";
    // With -1 as the length, the sizing count includes the terminator, so the string below holds
    // the NUL too.
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, -1, nullptr, 0);
    std::string out(static_cast<size_t>(n), '\0');
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, -1, out.data(), n), n);
    // The expected bytes are 2+2+2 for "Grö" and "ß" plus 1 for "e", 1 for the blank, 3 for the
    // euro sign and 4 for the emoji: 15. With the NUL that makes 16, which is n.
    EXPECT_EQ(out, std::string("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80", 15) + '\0');
    // A lone high surrogate with no low one after it.
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, bad, -1, nullptr, 0), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, bad, -1, nullptr, 0), 5);  // 'a', U+FFFD (3 bytes), NUL
}

// mbstowcs reads UTF-8, as the device builder expects when it widens library text.
TEST(Win32, CLibraryReadsUtf8)
{
    // The C locale must be switched to UTF-8 first, or mbstowcs would not read the multibyte text
    // below.
    EXPECT_TRUE(hostsdk::ensureUtf8Ctype());
    // With a null destination, mbstowcs returns the wide length: 7 bytes give 5 characters.
    EXPECT_EQ(std::mbstowcs(nullptr, "Gr\xC3\xB6\xC3\x9F" "e", 0), 5u);
}

}  // namespace

}  // namespace test_svc_win32
