// The script language: what a line becomes, and the line number of a typo.
#include "Script.h"

#include <gtest/gtest.h>

namespace {

using dolvihost::Step;

struct ParseCase {
    const char* name;
    const char* line;
    Step::Kind kind;
    const char* window;
    const char* widget;
    const char* text;
};

class ScriptParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ScriptParseTest, ReadsTheStep)
{
    const auto parsed = dolvihost::parseScript(QString::fromUtf8(GetParam().line));
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.steps.size(), 1u);
    const Step& s = parsed.steps.front();
    EXPECT_EQ(s.kind, GetParam().kind);
    EXPECT_EQ(s.window, QString::fromUtf8(GetParam().window));
    EXPECT_EQ(s.widget, QString::fromUtf8(GetParam().widget));
    EXPECT_EQ(s.text, QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseTest,
    ::testing::Values(ParseCase{"command", "command KUVO", Step::Kind::Command, "", "", "KUVO"},
                      ParseCase{"quoted_with_escapes", R"(type Win edit "a \"b\" # c\\d")", Step::Kind::Type, "Win", "edit", R"(a "b" # c\d)"},
                      ParseCase{"comment_after_step", "choose Win combo Beta   # the second", Step::Kind::Choose, "Win", "combo", "Beta"},
                      ParseCase{"keyword", "keyword Yes", Step::Kind::Keyword, "", "", "Yes"},
                      ParseCase{"wait_closed", "wait closed Win 200", Step::Kind::WaitClosed, "Win", "", ""},
                      ParseCase{"accept_any", "accept", Step::Kind::Accept, "", "", ""},
                      ParseCase{"non_ascii_text", "text \"Zo\xc3\xab\"", Step::Kind::Text, "", "", "Zo\xc3\xab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptParse, PointsWindowsAndHandles)
{
    const auto parsed = dolvihost::parseScript("window -1,-2 3.5,4,5\npick 1A ff\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    const Step& w = parsed.steps[0];
    EXPECT_EQ(w.p1, AcGePoint3d(-1, -2, 0));
    EXPECT_EQ(w.p2, AcGePoint3d(3.5, 4, 5));
    EXPECT_EQ(parsed.steps[1].handles, (std::vector<Adesk::IntDbId>{0x1A, 0xFF}));
    EXPECT_EQ(parsed.steps[1].line, 2);
}

struct BadLine {
    const char* name;
    const char* script;
    const char* error;
};

class ScriptParseErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseErrorTest, NamesTheLine)
{
    const auto parsed = dolvihost::parseScript(QString::fromUtf8(GetParam().script));
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error.toStdString(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrorTest,
    ::testing::Values(BadLine{"unknown", "# c\n\nfly away\n", "line 3: unknown step \"fly\""},
                      BadLine{"point", "point 1;2\n", "line 1: expected \"point X,Y[,Z]\""},
                      BadLine{"handle", "pick 0\n", "line 1: \"0\" is not a handle (hexadecimal, not 0)"},
                      BadLine{"quote", "echo ok\ntext \"open\n", "line 2: a quoted text is not closed"},
                      BadLine{"tick", "tick Win box maybe\n", "line 1: expected \"tick WINDOW WIDGET [on|off]\""},
                      BadLine{"command_twice", "command A B\n", "line 1: expected \"command NAME\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
