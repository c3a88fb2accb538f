// Widget steps of dolvi-host against the probe window PROBEWIDGETS: widgets
// named by path and #N, tabs, spin boxes, keys, list/tree/table views, a
// filterable table through its container, context menus, message boxes and
// file dialogs. Each script runs offscreen and under Xvfb; a wrong or
// ambiguous step fails with its line and leaves no window waiting.
#include "hosttestutil.h"

#include <QDir>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>
#include "testpaths.h"

namespace test_host_widget_steps {

namespace {

using hosttest::Display;

// One scripted run of the host and what must come out of it. The script, the expected exit code,
// the expected standard-output texts and the expected standard-error text are checked together by
// RunsAsWritten.
struct StepScript {
    const char* name;
    const char* script;
    int exitCode;
    // Texts expected on standard output, in this order (the transcript and
    // the host's own lines); "%DIR%" stands for the test's folder.
    std::vector<const char*> out;
    // Only tested for being non-empty, then searched for as a substring of standard error. Other
    // lines around it, such as a usage hint, do not fail the case.
    const char* error;  // expected in standard error, with the line; "" when the run succeeds
};

const StepScript kScripts[] = {
    // ---- naming widgets ----
    {"equal_names_by_path_and_number",
     "command PROBEWIDGETS\n"
     "tick ProbeWidgets rightPanel/flagCheck on\n"
     "click ProbeWidgets plusBtn#3\n"
     "click ProbeWidgets strip#2/plusBtn\n"
     "click ProbeWidgets tabs/panelsPage/strip#1/plusBtn\n"
     "transcript\n",
     0, {"Probe: rightPanel flag on", "Probe: plus 3", "Probe: plus 2", "Probe: plus 1"}, ""},
    {"ambiguous_name_lists_the_matches",
     "command PROBEWIDGETS\n"
     "tick ProbeWidgets flagCheck on\n",
     1, {},
     "line 2: widget \"flagCheck\" of window \"ProbeWidgets\" is ambiguous, 2 fit: "
     "#1 tabs/panelsPage/leftPanel/flagCheck, #2 tabs/panelsPage/rightPanel/flagCheck (name one by a path or with #N)"},
    {"number_past_the_equal_names",
     "command PROBEWIDGETS\n"
     "click ProbeWidgets plusBtn#4\n",
     1, {}, "line 2: window \"ProbeWidgets\" has 3 widget(s) \"plusBtn\", not 4"},
    {"path_through_the_wrong_panel",
     "command PROBEWIDGETS\n"
     "echo fine\n"
     "click ProbeWidgets leftPanel/plusBtn\n",
     1, {"fine"}, "line 3: window \"ProbeWidgets\" has no widget \"plusBtn\" inside \"leftPanel\""},
    // ---- tabs ----
    {"tab_shows_the_widgets_on_it",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets itemList green\n"
     "click ProbeWidgets reportButton\n"
     "tab ProbeWidgets tabs Panels   # the label without its & marker\n"
     "transcript\n",
     0, {"Probe: tab Views", "Probe: list selected 2:green", "Probe: tab &Panels"}, ""},
    {"widget_on_a_hidden_tab_is_unreachable",
     "command PROBEWIDGETS\n"
     "choose ProbeWidgets itemList green\n",
     1, {},
     "line 2: widget \"tabs/viewsPage/itemList\" is on the tab \"Views\" of \"tabs\", which is not shown"},
    {"no_such_tab",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Extras\n",
     1, {}, "line 2: tab widget \"tabs\" has no tab \"Extras\" (tabs: \"Panels\", \"Views\", \"Files\")"},
    // ---- spin boxes and keys ----
    {"spin_boxes_finish_editing_once",
     "command PROBEWIDGETS\n"
     "set ProbeWidgets countSpin 42\n"
     "set ProbeWidgets widthSpin 2.5\n"
     "transcript\n"
     "echo end\n",
     0, {"Probe: count 42\nProbe: width 2.5\nend"}, ""},
    {"spin_value_out_of_range",
     "command PROBEWIDGETS\n"
     "set ProbeWidgets countSpin 120\n",
     1, {}, "line 2: 120 is outside the range 0..99 of spin box \"countSpin\""},
    {"return_fires_return_pressed_and_editing_finished",
     "command PROBEWIDGETS\n"
     "type ProbeWidgets leftPanel/nameEdit \"Hi\"\n"
     "key ProbeWidgets leftPanel/nameEdit Return\n"
     "transcript\n",
     0, {"Probe: leftPanel name returned Hi", "Probe: leftPanel name finished Hi"}, ""},
    {"escape_in_a_dialog_rejects_it",
     "command PROBEDIALOG\n"
     "type ProbeDialog nameEdit x\n"
     "key ProbeDialog nameEdit Escape\n"
     "transcript\n",
     0, {"Probe: dialog cancelled."}, ""},
    // ---- hiding and showing ----
    {"hidden_window_shown_again",
     "command PROBEWIDGETS\n"
     "hide ProbeWidgets\n"
     "wait closed ProbeWidgets\n"
     "show ProbeWidgets\n"
     "wait shown ProbeWidgets\n"
     "click ProbeWidgets plusBtn#3\n"
     "transcript\n",
     0, {"Probe: plus 3"}, ""},
    {"a_modal_dialog_is_not_hidden",
     "command PROBEDIALOG\n"
     "hide ProbeDialog\n",
     1, {}, "line 2: window \"ProbeDialog\" is modal: hiding it would end it"},
    // ---- item views ----
    {"list_rows_by_text_and_number",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets itemList green\n"
     "extend ProbeWidgets itemList blue row 4\n"
     "extend ProbeWidgets itemList blue   # selected already: stays selected\n"
     "click ProbeWidgets reportButton\n"
     "doubleclick ProbeWidgets itemList row 4\n"
     "transcript\n",
     0, {"Probe: list selected 2:green,3:blue,4:red", "Probe: list double-clicked red (row 4)"}, ""},
    {"row_text_held_by_two_rows",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets itemList red\n",
     1, {}, "line 3: view \"itemList\" has 2 rows holding \"red\" (rows 1, 4); name one with \"row N\""},
    {"row_number_past_the_end",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets itemList row 5\n",
     1, {}, "line 3: view \"itemList\" shows 4 row(s), not 5"},
    {"tree_collapsed_row_checked_and_double_clicked",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "check ProbeWidgets itemTree Patch\n"
     "doubleclick ProbeWidgets itemTree Patch\n"
     "check ProbeWidgets itemTree Patch off\n"
     "choose ProbeWidgets itemTree row 5   # Rack A, Switch, Router, Rack B, Patch\n"
     "click ProbeWidgets reportButton\n"
     "transcript\n",
     0,
     {"Probe: tree Patch checked", "Probe: tree double-clicked Patch", "Probe: tree Patch unchecked",
      "Probe: tree current Patch"},
     ""},
    {"table_sorted_edited_and_rows_deleted_through_its_menu",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "sort ProbeWidgets itemTable Name descending\n"
     "edit ProbeWidgets itemTable Alpha Value 15\n"
     "choose ProbeWidgets itemTable row 1\n"
     "extend ProbeWidgets itemTable Beta\n"
     "menu ProbeWidgets itemTable Beta\n"
     "trigger Rename\n"
     "menu ProbeWidgets itemTable Beta\n"
     "trigger Delete\n"
     "answer Yes\n"
     "click ProbeWidgets reportButton\n"
     "transcript\n",
     0,
     {"dolvi-host: message box \"Delete\": Delete 2 row(s)? -> Yes", "Probe: rename Beta,Gamma",
      "Probe: deleted Beta,Gamma", "Probe: table Alpha=15"},
     ""},
    {"table_sorted_by_column_number",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "sort ProbeWidgets itemTable column 2 descending\n"
     "click ProbeWidgets reportButton\n"
     "transcript\n",
     0, {"Probe: table Gamma=30,Beta=20,Alpha=10"}, ""},
    {"submenu_action_and_shortcut_key",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets itemTable Alpha\n"
     "menu ProbeWidgets itemTable\n"
     "trigger Mark Red\n"
     "key ProbeWidgets itemTable Delete\n"
     "transcript\n",
     0, {"Probe: marked red Alpha", "Probe: delete key on Alpha"}, ""},
    {"cell_that_cannot_be_edited",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "edit ProbeWidgets itemTable Alpha Name Omega\n",
     1, {}, "line 3: cell \"Alpha\", \"Name\" of view \"itemTable\" cannot be edited"},
    {"filterable_table_through_its_container",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "filter ProbeWidgets filterTable column 3 lob\n"
     "choose ProbeWidgets filterTable Amplifier\n"
     "extend ProbeWidgets filterTable row 2   # row 1 is the filter row\n"
     "click ProbeWidgets reportButton\n"
     "menu ProbeWidgets filterTable Speaker\n"
     "trigger Show\n"
     "filter ProbeWidgets filterTable Name amp\n"
     "doubleclick ProbeWidgets filterTable Amplifier\n"
     "click ProbeWidgets reportButton\n"
     "transcript\n",
     0,
     {"Probe: filter table shown Speaker,Amplifier selected Amplifier,Speaker", "Probe: filter table shows Amplifier,Speaker",
      "Probe: filter table double-clicked Amplifier", "Probe: filter table shown Amplifier selected Amplifier"},
     ""},
    {"container_of_several_views_is_refused",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "choose ProbeWidgets viewsPage Alpha\n",
     1, {}, "line 3: widget \"viewsPage\" holds 4 item views (tabs/viewsPage/itemList, tabs/viewsPage/itemTree, "
            "tabs/viewsPage/itemTable, tabs/viewsPage/filterTable); name one"},
    // ---- context menus ----
    {"menu_action_not_there_closes_the_menu",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "menu ProbeWidgets itemTable Alpha\n"
     "trigger Copy\n",
     1, {}, "line 4: the menu has no action \"Copy\" (actions: \"Rename\", \"Delete\", \"Mark\", \"Selected: 1\")"},
    {"disabled_menu_action",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "menu ProbeWidgets itemTable Alpha\n"
     "trigger \"Selected: 1\"\n",
     1, {}, "line 4: menu action \"Selected: 1\" is disabled"},
    {"menu_left_open_at_the_end",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "menu ProbeWidgets itemTable Alpha\n",
     1, {}, "line 3: time-out: the script ended while a popup menu waits"},
    {"widget_without_a_context_menu",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Views\n"
     "menu ProbeWidgets itemList row 1\n",
     1, {}, "line 3: widget \"itemList\" opened no context menu"},
    // ---- message boxes and file dialogs ----
    {"message_boxes_and_file_dialogs",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Files\n"
     "click ProbeWidgets askButton\n"
     "answer Yes\n"
     "click ProbeWidgets warnButton\n"
     "answer OK\n"
     "click ProbeWidgets saveButton\n"
     "file out.txt\n"
     "click ProbeWidgets saveButton\n"
     "file out.txt\n"
     "answer Yes   # replace it\n"
     "click ProbeWidgets openButton\n"
     "file out.txt\n"
     "click ProbeWidgets openButton\n"
     "reject\n"
     "click ProbeWidgets folderButton\n"
     "file .\n"
     "transcript\n",
     0,
     {"message box \"Probe\": Proceed? -> Yes", "message box \"Careful\": Something is off -> OK",
      "already exists. Do you want to replace it? -> Yes", "Probe: asked: yes", "Probe: warned",
      "Probe: saved %DIR%/out.txt", "Probe: saved %DIR%/out.txt", "Probe: opened %DIR%/out.txt (6 bytes)",
      "Probe: open cancelled", "Probe: folder %DIR%"},
     ""},
    {"message_boxes_inside_a_command",
     "command PROBEASK\n"
     "answer Yes\n"
     "answer OK\n"
     "command PROBEASK\n"
     "answer No\n"
     "answer OK\n"
     "transcript\n",
     0,
     {"message box \"Probe\": Draw a line? -> Yes", "message box \"Probe\": A line was drawn. -> OK",
      "message box \"Probe\": Draw a line? -> No", "message box \"Probe\": Nothing drawn. -> OK", "Probe: drew "},
     ""},
    {"question_answered_no",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Files\n"
     "click ProbeWidgets askButton\n"
     "answer no   # without case\n"
     "transcript\n",
     0, {"Probe: asked: no"}, ""},
    {"message_box_without_that_button",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Files\n"
     "click ProbeWidgets askButton\n"
     "answer Maybe\n",
     1, {}, "line 4: message box \"Probe\" (Proceed?) has no button \"Maybe\""},
    {"answer_without_a_message_box",
     "echo start\n"
     "answer OK\n",
     1, {"start"}, "line 2: no message box is open"},
    {"file_to_open_does_not_exist",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Files\n"
     "click ProbeWidgets openButton\n"
     "file missing.txt\n",
     1, {}, "line 4: file dialog \"Open probe file\" opens an existing file; there is no file %DIR%/missing.txt"},
    {"folder_to_choose_does_not_exist",
     "command PROBEWIDGETS\n"
     "tab ProbeWidgets tabs Files\n"
     "click ProbeWidgets folderButton\n"
     "file nowhere\n",
     1, {}, "line 4: file dialog \"Choose probe folder\" chooses a folder; there is no folder %DIR%/nowhere"},
};

using Param = std::tuple<StepScript, Display>;

// Gives each parameter pair a fresh temporary folder. The folder holds the script and is the
// host's working directory, so relative names in the steps, such as out.txt or missing.txt,
// resolve inside it.
class HostWidgetStepTest : public ::testing::TestWithParam<Param> {
protected:
    // Runs before each test; a failed ASSERT here skips the test body and reports the test as
    // failed.
    void SetUp() override
    {
        // Only the Xvfb half of the matrix needs the program; the offscreen runs go ahead without
        // it.
        if (std::get<1>(GetParam()) == Display::Xvfb) { ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)"; }
        // The script cannot be written if the temporary folder failed to appear, so the test stops
        // here.
        ASSERT_TRUE(dir.isValid());
    }
    // Puts the test's folder in place of every %DIR% in an expected text. For example, "Probe:
    // saved %DIR%/out.txt" becomes the saved line for this run's folder.
    QString withDir(const char* text) const
    {
        // Uses the canonical path, with symbolic links resolved, so that a temporary folder
        // reached through a link still matches the resolved path in the expected texts.
        return QString::fromUtf8(text).replace(QStringLiteral("%DIR%"), QDir(dir.path()).canonicalPath());
    }
    // Removed with its contents when the fixture is destroyed, since QTemporaryDir removes its
    // folder by default.
    QTemporaryDir dir;
};

TEST_P(HostWidgetStepTest, RunsAsWritten)
{
    // The script case, the first element of the (StepScript, Display) tuple.
    const StepScript& c = std::get<0>(GetParam());
    // writeFile yields the path of the written file, which is passed to --script below.
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"), QString::fromUtf8(c.script));
    // Starts from a new drawing d.dxf created in the temporary folder, with the probe module
    // loaded. The timeout of 2000 is the limit that lets menu_left_open_at_the_end fail with its
    // time-out error instead of hanging.
    const hosttest::Run r = hosttest::runHost({QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE),
                                               QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--script"),
                                               script, QStringLiteral("--timeout"), QStringLiteral("2000")},
                                              dir.path(), std::get<1>(GetParam()));
    // r.finished being false means the run outlived its limit. Asserting here keeps the exit code
    // and output checks below from comparing a run that never ended.
    ASSERT_TRUE(r.finished) << "the run must end within its time limit: " << r.err.toStdString();
    // Standard error is printed with the mismatch, because a failing step explains itself there.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    // Reading the first character checks for the empty error text; cases that expect success skip
    // the standard-error check.
    if (*c.error) {
        EXPECT_TRUE(r.err.contains(withDir(c.error))) << r.err.toStdString();
    }
    // Position from which the next expected text is searched, so the out texts must appear in
    // their listed order.
    qsizetype from = 0;
    // An empty out list checks nothing on standard output, which is how the failing cases ignore
    // it.
    for (const char* text : c.out) {
        // Searches from the end of the previous match. With two equal "Probe: saved %DIR%/out.txt"
        // entries, the second is found only if the host printed the line twice.
        const qsizetype at = r.out.indexOf(withDir(text), from);
        // A text that is missing or out of order fails only itself. The whole output is shown so
        // its actual order can be seen.
        EXPECT_GE(at, 0) << "missing or out of order: " << text << "\n" << r.out.toStdString();
        // Moves one character past the start of the match, so an equal text further on is still
        // found. After a miss, from stays put and the later texts are searched from the last
        // match.
        if (at >= 0) from = at + 1;
    }
}

// Runs every script in kScripts with both displays, giving two tests per script.
INSTANTIATE_TEST_SUITE_P(Scripts, HostWidgetStepTest,
                         ::testing::Combine(::testing::ValuesIn(kScripts),
                                            ::testing::Values(Display::Offscreen, Display::Xvfb)),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             // For example, "no_such_tab_" followed by the display's name from
                             // displayName.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    hosttest::displayName(std::get<1>(info.param));
                         });

// A file dialog answered a while after it opened, as a person's pause or a
// slow machine leaves it: the name field has the focus by then, and the
// answer still replaces the name the dialog proposed, in another folder.
using DelayParam = std::tuple<int, Display>;

// Carries no state of its own; each test makes its folder locally from the (delay, display)
// parameter.
class FileDialogAnsweredLate : public ::testing::TestWithParam<DelayParam> {};

TEST_P(FileDialogAnsweredLate, WritesThePathTheStepNames)
{
    // delayMs goes into the script's wait step, and display chooses offscreen or Xvfb.
    const auto [delayMs, display] = GetParam();
    // As in SetUp above, only the Xvfb runs require the program to be installed.
    if (display == Display::Xvfb) {
        ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    }
    QTemporaryDir dir;
    // The file step names a file inside other, which must already exist for the save dialog to
    // accept it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
    // With a delay of 300, the fourth line reads "wait 300" and holds the dialog open that long
    // before the file step answers it.
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command PROBEWIDGETS\n"
                                                              "tab ProbeWidgets tabs Files\n"
                                                              "click ProbeWidgets saveButton\n"
                                                              "wait %1\n"
                                                              "file \"other/out.txt\"\n"
                                                              "transcript\n")
                                                   .arg(delayMs));
    const hosttest::Run r = hosttest::runHost({QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE), QStringLiteral("--new"),
                                               QStringLiteral("d.dxf"), QStringLiteral("--script"), script},
                                              dir.path(), display);
    // Standard error explains a run that did not end.
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The folder in its canonical form, to match the path in the "Probe: saved" line.
    const QString folder = QDir(dir.path()).canonicalPath() + QStringLiteral("/other");
    // The dialog must have returned the named path in other, and not the name it proposed itself.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Probe: saved %1/out.txt").arg(folder))) << r.out.toStdString();
    // The folder holds exactly one file, out.txt; any second file means a name other than the
    // step's was written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")}) << "the proposed name was written";
}

// Three delays by two displays: six runs. A delay of 0 answers at once, while 300 and 1000 let the
// dialog settle first.
INSTANTIATE_TEST_SUITE_P(Delays, FileDialogAnsweredLate,
                         ::testing::Combine(::testing::Values(0, 300, 1000),
                                            ::testing::Values(Display::Offscreen, Display::Xvfb)),
                         [](const ::testing::TestParamInfo<DelayParam>& info) {
                             // For example, "After300ms_" followed by the display's name.
                             return "After" + std::to_string(std::get<0>(info.param)) + "ms_" +
                                    hosttest::displayName(std::get<1>(info.param));
                         });

}  // namespace

}  // namespace test_host_widget_steps
