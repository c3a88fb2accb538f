// The script language: what a line becomes, and the line number of a typo.
#include "Script.h"

#include <gtest/gtest.h>

namespace test_script_parser {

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
    // The table's line goes in as the whole script, with no newline after it, so a last line
    // without a newline must still give its step.
    const auto parsed = dolvihost::parseScript(QString::fromUtf8(GetParam().line));
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    // Exactly one step is required: a trailing comment such as "# the second" or "# a pause" must
    // not add a step of its own.
    ASSERT_EQ(parsed.steps.size(), 1u);
    const Step& s = parsed.steps.front();
    EXPECT_EQ(s.kind, GetParam().kind);
    // Both sides go through QString::fromUtf8, so an empty string in the table expects an empty
    // field, and the bytes of the non_ascii_text case are compared as decoded characters, not as
    // raw bytes.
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
                      ParseCase{"wait_a_while", "wait 300   # a pause", Step::Kind::Pause, "", "", ""},
                      ParseCase{"accept_any", "accept", Step::Kind::Accept, "", "", ""},
                      ParseCase{"hide_window", "hide Win", Step::Kind::Hide, "Win", "", ""},
                      ParseCase{"show_window", "show Win", Step::Kind::Show, "Win", "", ""},
                      ParseCase{"non_ascii_text", "text \"Zo\xc3\xab\"", Step::Kind::Text, "", "", "Zo\xc3\xab"},
                      ParseCase{"widget_path_with_number", "click Win Panel/strip#2/plusBtn  # a comment", Step::Kind::Click, "Win", "Panel/strip#2/plusBtn", ""},
                      ParseCase{"tab_label", "tab Win tabs \"External Sources\"", Step::Kind::Tab, "Win", "tabs", "External Sources"},
                      ParseCase{"set_number", "set Win spin -2.5", Step::Kind::Set, "Win", "spin", "-2.5"},
                      ParseCase{"key", "key Win edit Return", Step::Kind::Key, "Win", "edit", "Return"},
                      ParseCase{"trigger_path", "trigger Mark \"Red one\"", Step::Kind::Trigger, "", "", "Mark > Red one"},
                      ParseCase{"answer", "answer Yes", Step::Kind::Answer, "", "", "Yes"},
                      ParseCase{"file_with_blank", "file \"out dir/a.txt\"", Step::Kind::File, "", "", "out dir/a.txt"},
                      ParseCase{"refuse", "refuse 1A", Step::Kind::Refuse, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptParse, PointsWindowsAndHandles)
{
    const auto parsed = dolvihost::parseScript("window -1,-2 3.5,4,5\npick 1A ff\nrefuse 2b C\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    const Step& w = parsed.steps[0];
    EXPECT_EQ(w.p1, AcGePoint3d(-1, -2, 0));
    EXPECT_EQ(w.p2, AcGePoint3d(3.5, 4, 5));
    EXPECT_EQ(parsed.steps[1].handles, (std::vector<Adesk::IntDbId>{0x1A, 0xFF}));
    EXPECT_EQ(parsed.steps[1].line, 2);
    EXPECT_EQ(parsed.steps[2].handles, (std::vector<Adesk::IntDbId>{0x2B, 0xC}));
}

// Rows, columns, orders, check states and keys of the item-view and key steps.
struct RefCase {
    const char* name;
    const char* line;
    const char* parsed;  // rows=... column=... order=... on=... key=...
};

// Flattens every item-view field of a step into one string, so a single comparison covers them
// all. Rows go through ItemRef::describe. A column neither given by number nor by text shows as
// "-". The on flag shows as 1 or 0, and modifiers and key show in hex without a prefix. For
// example, "ctrl+a" gives key=4000000+41, which is Qt::ControlModifier 0x04000000 plus Qt::Key_A
// 0x41.
std::string summary(const Step& s)
{
    QStringList rows;
    for (const dolvihost::ItemRef& r : s.rows) rows << r.describe("row");
    return QStringLiteral("rows=[%1] column=%2 order=%3 on=%4 key=%5+%6 text=%7")
        .arg(rows.join(','), s.column.byNumber() || !s.column.text.isEmpty() ? s.column.describe("column") : QStringLiteral("-"))
        .arg(s.order)
        .arg(s.on ? 1 : 0)
        .arg(QString::number(s.modifiers, 16), QString::number(s.key, 16), s.text)
        .toStdString();
}

class ScriptRefTest : public ::testing::TestWithParam<RefCase> {};

TEST_P(ScriptRefTest, ReadsRowsColumnsAndKeys)
{
    const auto parsed = dolvihost::parseScript(QString::fromUtf8(GetParam().line));
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.steps.size(), 1u);
    EXPECT_EQ(summary(parsed.steps.front()), GetParam().parsed);
}

// Read with summary. "row 3" is a row by number, while "row" with no number after it is a text row
// whose text field also becomes "row". extend takes bare words, "row N" and quoted text in any
// mix. order stays -1 unless a direction is given, and "descending" gives 1. on defaults to 1 and
// "off" gives 0. Key steps keep their spelling in text, and Delete and F2 map to Qt's Key_Delete
// 0x1000007 and Key_F2 0x1000031.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRefTest,
    ::testing::Values(
        RefCase{"choose_by_number", "choose W v row 3", "rows=[row 3] column=- order=-1 on=1 key=0+0 text="},
        RefCase{"choose_a_text_row", "choose W v row", "rows=[\"row\"] column=- order=-1 on=1 key=0+0 text=row"},
        RefCase{"extend_mixed", "extend W v Alpha row 4 \"Two words\"",
                "rows=[\"Alpha\",row 4,\"Two words\"] column=- order=-1 on=1 key=0+0 text="},
        RefCase{"sort_toggle", "sort W v Name", "rows=[] column=\"Name\" order=-1 on=1 key=0+0 text="},
        RefCase{"sort_descending_by_number", "sort W v column 2 descending",
                "rows=[] column=column 2 order=1 on=1 key=0+0 text="},
        RefCase{"edit_cell", "edit W v row 2 Value \"12\"", "rows=[row 2] column=\"Value\" order=-1 on=1 key=0+0 text=12"},
        RefCase{"check_off", "check W v Patch off", "rows=[\"Patch\"] column=- order=-1 on=0 key=0+0 text="},
        RefCase{"filter_by_number", "filter W t column 3 lob", "rows=[] column=column 3 order=-1 on=1 key=0+0 text=lob"},
        RefCase{"menu_on_a_row", "menu W v row 1", "rows=[row 1] column=- order=-1 on=1 key=0+0 text="},
        RefCase{"key_delete", "key W v Delete", "rows=[] column=- order=-1 on=1 key=0+1000007 text=Delete"},
        RefCase{"key_with_modifier", "key W v ctrl+a", "rows=[] column=- order=-1 on=1 key=4000000+41 text=ctrl+a"},
        RefCase{"key_function", "key W v F2", "rows=[] column=- order=-1 on=1 key=0+1000031 text=F2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script that must fail, and the exact message the parser must give, line prefix included.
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
    // The message is compared in full, so changing the wording of any parser error means changing
    // this table too.
    EXPECT_EQ(parsed.error.toStdString(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrorTest,
    ::testing::Values(BadLine{"unknown", "# c\n\nfly away\n", "line 3: unknown step \"fly\""},
                      BadLine{"point", "point 1;2\n", "line 1: expected \"point X,Y[,Z]\""},
                      BadLine{"point_not_finite", "point nan,2\n", "line 1: expected \"point X,Y[,Z]\""},
                      BadLine{"handle", "pick 0\n", "line 1: \"0\" is not a handle (hexadecimal, not 0)"},
                      BadLine{"refuse_nothing", "refuse\n", "line 1: expected \"refuse HANDLE [HANDLE...]\""},
                      BadLine{"refuse_not_a_handle", "refuse A G1\n", "line 1: \"G1\" is not a handle (hexadecimal, not 0)"},
                      BadLine{"quote", "echo ok\ntext \"open\n", "line 2: a quoted text is not closed"},
                      BadLine{"tick", "tick Win box maybe\n", "line 1: expected \"tick WINDOW WIDGET [on|off]\""},
                      BadLine{"command_twice", "command A B\n", "line 1: expected \"command NAME\""},
                      BadLine{"unknown_key", "key W e Hyper\n", "line 1: unknown key \"Hyper\" (Return, Delete, Escape, Tab, F2, Ctrl+A...)"},
                      BadLine{"unknown_modifier", "key W e Super+A\n", "line 1: unknown key \"Super+A\" (Return, Delete, Escape, Tab, F2, Ctrl+A...)"},
                      BadLine{"set_not_a_number", "set W s ten\n", "line 1: expected \"set WINDOW WIDGET NUMBER\""},
                      BadLine{"set_infinite", "set W s inf\n", "line 1: expected \"set WINDOW WIDGET NUMBER\""},
                      BadLine{"row_zero", "echo\nchoose W v row 0\n", "line 2: expected \"choose WINDOW WIDGET ROW\""},
                      BadLine{"sort_order", "sort W v Name upwards\n", "line 1: expected \"sort WINDOW VIEW COLUMN [ascending|descending]\""},
                      BadLine{"edit_without_text", "edit W v row 2 Name\n", "line 1: expected \"edit WINDOW VIEW ROW COLUMN \"TEXT\"\""},
                      BadLine{"doubleclick_two_rows", "doubleclick W v a b\n", "line 1: expected \"doubleclick WINDOW VIEW ROW\""},
                      BadLine{"check_maybe", "check W v a maybe\n", "line 1: expected \"check WINDOW VIEW ROW [on|off]\""},
                      BadLine{"answer_two", "answer Yes No\n", "line 1: expected \"answer \"BUTTON\"\""},
                      BadLine{"hide_nothing", "hide\n", "line 1: expected \"hide WINDOW\""},
                      BadLine{"trigger_nothing", "trigger\n", "line 1: expected \"trigger \"ACTION\" [\"ACTION\"...]\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_script_parser
