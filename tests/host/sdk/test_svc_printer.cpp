// The command-line printer (the host's wide format) and the records of
// acedCommandS.
#include "svc_fixture.h"

#include <clocale>
#include <functional>

namespace test_svc_printer {

using namespace svctest;

namespace {

// One case of the printer: a call that prints through acutPrintf, and the whole wide text the
// transcript must hold after it; the name becomes the test's suffix.
struct FormatCase {
    const char* name;
    std::function<void()> print;
    std::wstring expected;
};

class PrintFormats : public SvcTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PrintFormats, AppendToTheTranscript)
{
    // The check compares the entire transcript, so it relies on each test starting with an empty
    // one; "Appends" shows three calls joined with nothing added between them.
    GetParam().print();
    EXPECT_EQ(hostsdk::transcriptW(), GetParam().expected);
}

// The host's wide rules: %s takes a wide string like %ls, %hs takes narrow UTF-8 text, an invalid
// byte (0xFF) becomes U+FFFD, and a null string prints "(null)". In "Star", %*d reads 4 as the
// width, giving "   7", and %.*f reads 1 as the precision, giving "2.2" for 2.25.
const FormatCase formatCases[] = {
    {"WideLs", [] { acutPrintf(L"%ls|%ls", L"Größe", L"机柜"); }, L"Größe|机柜"},
    {"PercentSIsWide", [] { acutPrintf(L"\nLayer issues '%s'", L"HARD OPTION 1"); }, L"\nLayer issues 'HARD OPTION 1'"},
    {"NarrowHsUtf8", [] { acutPrintf(L"\nException in UpdateEquipmentItem: %hs", "Überlauf – 5 €"); },
     L"\nException in UpdateEquipmentItem: Überlauf – 5 €"},
    {"NarrowHsInvalidByte", [] { acutPrintf(L"%hs", "a\xff" "b"); }, L"a\xFFFD" L"b"},
    {"Ld", [] { acutPrintf(L"\nFailed to get ObjectId for item %ld.\n", 12L); }, L"\nFailed to get ObjectId for item 12.\n"},
    {"LdNegative", [] { acutPrintf(L"%ld", -42L); }, L"-42"},
    {"LdFromInt32", [] { acutPrintf(L"%ld", static_cast<Adesk::Int32>(-3)); }, L"-3"},
    {"Lu", [] { acutPrintf(L"Number of polylines selected: %lu\n", 3UL); }, L"Number of polylines selected: 3\n"},
    {"D", [] { acutPrintf(L"%d/%i", -7, 8); }, L"-7/8"},
    {"WidthAndFlags", [] { acutPrintf(L"[%5d][%-5d][%05d][%+d]", 42, 42, 42, 42); }, L"[   42][42   ][00042][+42]"},
    {"G", [] { acutPrintf(L"%g %g %g %g", 0.1, 1e6, 100000.0, 2.5); }, L"0.1 1e+06 100000 2.5"},
    {"F", [] { acutPrintf(L"%f %.2f %8.3f", 1.5, 2.0 / 3.0, -1.0); }, L"1.500000 0.67   -1.000"},
    {"Percent", [] { acutPrintf(L"100%%"); }, L"100%"},
    {"Chars", [] { acutPrintf(L"%c%lc%hc", L'ß', L'€', 'x'); }, L"ß€x"},
    {"StringWidthPrecision", [] { acutPrintf(L"[%6ls][%-4s][%.2ls]", L"äb", L"c", L"xyz"); }, L"[    äb][c   ][xy]"},
    {"NullString", [] { acutPrintf(L"%ls %hs", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)); },
     L"(null) (null)"},
    {"Hex", [] { acutPrintf(L"%x %X %llx", 255u, 255u, 0x1234567890ULL); }, L"ff FF 1234567890"},
    {"Star", [] { acutPrintf(L"[%*d][%.*f]", 4, 7, 1, 2.25); }, L"[   7][2.2]"},
    {"Appends", [] { acutPrintf(L"a"); acutPrintf(L"b\n"); acutPrintf(L"c"); }, L"ab\nc"},
    {"NoArguments", [] { acutPrintf(L"\nNothing selected.\n"); }, L"\nNothing selected.\n"},
};
// The name generator turns each case name into the test name, so names must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, PrintFormats, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt sets the user's locale at start-up; a decimal comma must not reach the
// command line.
TEST_F(SvcTest, NumbersIgnoreTheProcessLocale)
{
    // Copied into a std::string because the text setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // Without the German locale installed the test stops here, as the check would otherwise prove
    // nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
    acutPrintf(L"%.1f %g", 1.5, 0.25);
    // Formatted while the German locale is active, like the printf above, so both paths are
    // checked for a decimal point.
    const AcString formatted = AcString().format(L"%.2f", 2.5);
    // Restored before any check, so the rest of the suite runs in the old locale whatever the
    // checks find.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(hostsdk::transcriptW(), L"1.5 0.25");
    EXPECT_EQ(formatted.wstring(), L"2.50");
}

// AcString::format follows the same wide rules as the command line: %s is a
// wide string, %hs a narrow UTF-8 one, numbers take a decimal point.
struct StringFormatCase {
    const char* name;
    std::function<AcString()> format;
    std::wstring expected;
};

class StringFormats : public SvcTest, public ::testing::WithParamInterface<StringFormatCase> {};

TEST_P(StringFormats, FollowTheCommandLineRules)
{
    EXPECT_EQ(GetParam().format().wstring(), GetParam().expected);
    // Formatting a string must leave the command line untouched.
    EXPECT_TRUE(ht::transcript().isEmpty());
}

// "ReplacesEarlierText" shows format discards what the string held before; the 5000-character case
// checks that long output is not cut short.
const StringFormatCase stringFormatCases[] = {
    {"ConnectorRecord",
     [] { return AcString().format(L"%ls|%ls|%ls||%ls|%ls", L"RACK-1", L"XLR", L"Eingang 1", L"Bühne", L"机柜"); },
     L"RACK-1|XLR|Eingang 1||Bühne|机柜"},
    {"PercentSIsWide", [] { return AcString().format(L"'%s'", L"Größe"); }, L"'Größe'"},
    {"NarrowHsUtf8", [] { return AcString().format(L"%hs", "Überlauf – 5 €"); }, L"Überlauf – 5 €"},
    {"Numbers", [] { return AcString().format(L"%d %ld %lu %.2f", -7, 12L, 3UL, 2.5); }, L"-7 12 3 2.50"},
    {"ReplacesEarlierText", [] { AcString s(L"old"); return s.format(L"new %d", 1); }, L"new 1"},
    {"LongerThanAnyFirstBuffer", [] { return AcString().format(L"%ls", std::wstring(5000, L'x').c_str()); },
     std::wstring(5000, L'x')},
};
INSTANTIATE_TEST_SUITE_P(Cases, StringFormats, ::testing::ValuesIn(stringFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SvcTest, TranscriptIsClearedAndReadAsQString)
{
    acutPrintf(L"Größe %d", 1);
    EXPECT_EQ(ht::transcript(), QStringLiteral("Größe 1"));
    // Clearing empties the transcript that acutPrintf appended to.
    ht::clearTranscript();
    EXPECT_TRUE(ht::transcript().isEmpty());
}

TEST_F(SvcTest, CommandSIsRecordedTokenByToken)
{
    // Posting a command prompt is only counted; it prints nothing, as the empty transcript at the
    // end shows.
    EXPECT_EQ(acedPostCommandPrompt(), RTNORM);
    // RTNONE ends the token list and is not recorded; the empty string is kept as a token with
    // empty text, so this call records three tokens.
    EXPECT_EQ(acedCommandS(RTSTR, L"_SELECT", RTSTR, L"_ALL", RTSTR, L"", RTNONE), RTNORM);
    const ads_point p = {1, 2, 3};
    // Each value is stored in the field that matches its type code: the point, the real and the
    // short integer.
    EXPECT_EQ(acedCommandS(RTSTR, L"_CIRCLE", RT3DPOINT, p, RTREAL, 2.5, RTSHORT, 7, RTNONE), RTNORM);

    EXPECT_EQ(hostsdk::postCommandPromptCount(), 1);
    const auto calls = ht::commandLog();
    // One record per acedCommandS call, holding its tokens in order.
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 3u);
    EXPECT_EQ(calls[0][0].type, RTSTR);
    EXPECT_EQ(calls[0][0].text, QStringLiteral("_SELECT"));
    EXPECT_EQ(calls[0][1].text, QStringLiteral("_ALL"));
    EXPECT_EQ(calls[0][2].text, QString());
    ASSERT_EQ(calls[1].size(), 4u);
    EXPECT_EQ(calls[1][1].type, RT3DPOINT);
    EXPECT_EQ(calls[1][1].point, AcGePoint3d(1, 2, 3));
    EXPECT_EQ(calls[1][2].real, 2.5);
    EXPECT_EQ(calls[1][3].integer, 7);
    EXPECT_TRUE(ht::transcript().isEmpty());
}

TEST_F(SvcTest, CommandSWithUnknownTokenTypeFails)
{
    // A type code the list does not know makes the call return RTERROR and counts as exactly one
    // misuse.
    EXPECT_EQ(acedCommandS(RTSTR, L"_LINE", 12345, RTNONE), RTERROR);
    EXPECT_EQ(ht::misuseCount(), 1);
}

}  // namespace

}  // namespace test_svc_printer
