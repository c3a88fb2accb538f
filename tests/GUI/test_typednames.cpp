// Every window where a system name, a location or a cable prefix or suffix is
// typed refuses the same texts by the one check, with a box titled by the kind
// of the problem, and draws nothing: the naming dialog (placement, kits, the
// Excel list, the rename of devices), the cable rename dialog, the rack window,
// the panels window and the cable marking window.
#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"
#include "GUI/markcables/markcables.h"
#include "GUI/panels/panels.h"
#include "GUI/racks/racks.h"
#include "GUI/renameitem/renameitem.h"

#include "drawingbuilders.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include <hostsdk/input.h>

#include <QLineEdit>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace test_typednames {

using namespace dolvi::fixtures;

namespace {

enum class Kind { SystemName, Location, CableAffix };

// One place a name is typed: the window, the widget, the button that takes it.
struct EntryPoint {
    const char* name;
    Kind kind;
    const char* field;   // the widget's meaning as the message names it
    std::function<std::unique_ptr<QWidget>()> open;
    const char* widget;
    const char* button;
};

template <typename W>
std::unique_ptr<QWidget> Make()
{
    return std::make_unique<W>();
}

const std::vector<EntryPoint>& EntryPoints()
{
    static const std::vector<EntryPoint> points = {
        {"NamingDialogSysname", Kind::SystemName, "The system name", Make<CheckUniqueNameMultiple>, "SysnameTextBox",
         "pushButton_2"},
        {"NamingDialogLocation", Kind::Location, "The location", Make<CheckUniqueNameMultiple>, "LocationTextBox",
         "pushButton_2"},
        {"CableRenamePrefix", Kind::CableAffix, "The prefix", Make<RenameItem>, "PrefixTextBox", "SubmitBtn"},
        {"CableRenameSuffix", Kind::CableAffix, "The suffix", Make<RenameItem>, "SuffixTextBox", "SubmitBtn"},
        {"RackName", Kind::SystemName, "The rack name", Make<Racks>, "RackNameTextBox", "RackDrawFrontBtn"},
        {"PatchPanelName", Kind::SystemName, "The panel name", Make<Panels>, "PatchNameTextBox", "CreatePatchBtn"},
        {"TermPanelName", Kind::SystemName, "The panel name", Make<Panels>, "TermNameTextBox", "CreateTermBtn"},
        {"MarkingPrefixFeathers", Kind::CableAffix, "The prefix", Make<MarkCables>, "FirstPart_TextBox_2",
         "OK_BTN_2"},
        {"MarkingSuffixLabels", Kind::CableAffix, "The suffix", Make<MarkCables>, "Suffix_TextBox_2", "OK_2"},
    };
    return points;
}

// A typed text and the kinds of name that refuse it.
struct BadText {
    const char* name;
    const char* text;
    std::vector<Kind> refusedBy;
};

const std::vector<BadText>& BadTexts()
{
    static const std::vector<BadText> texts = {
        {"Bar", "A|B", {Kind::SystemName, Kind::Location, Kind::CableAffix}},
        {"LineBreak", "A\nB", {Kind::SystemName, Kind::Location, Kind::CableAffix}},
        {"Tab", "A\tB", {Kind::SystemName, Kind::Location, Kind::CableAffix}},
        {"LeadingStar", "*R", {Kind::SystemName}},
        {"FormatCode", "C\\P", {Kind::CableAffix}},
        {"Brace", "{C", {Kind::CableAffix}},
    };
    return texts;
}

struct Case {
    const EntryPoint* point;
    const BadText* bad;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.point->name << "_" << c.bad->name; }

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const EntryPoint& point : EntryPoints())
        for (const BadText& bad : BadTexts())
            if (std::find(bad.refusedBy.begin(), bad.refusedBy.end(), point.kind) != bad.refusedBy.end())
                cases.push_back({&point, &bad});
    return cases;
}

void Type(QWidget* window, const char* widget, const QString& text)
{
    if (auto* line = window->findChild<QLineEdit*>(widget))
        line->setText(text);
    else
        Child<QTextEdit>(window, widget)->setPlainText(text);
}

class TypedNameRefused : public BlankDrawingTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TypedNameRefused, InTheWindowBeforeAnythingIsDrawn)
{
    const EntryPoint& point = *GetParam().point;
    const QString text = QString::fromUtf8(GetParam().bad->text);
    std::unique_ptr<QWidget> window = point.open();
    window->show();
    Type(window.get(), point.widget, text);
    // A line edit that dropped a character would test nothing.
    if (auto* line = window->findChild<QLineEdit*>(point.widget)) {
        ASSERT_EQ(line->text(), text);
    }
    ModalWatcher boxes;
    Click(window.get(), point.button);

    EXPECT_EQ(boxes.titles(), QStringList{"Character not allowed"});
    EXPECT_TRUE(boxes.texts().value(0).startsWith(point.field)) << boxes.texts().value(0).toStdString();
    EXPECT_TRUE(window->isVisible()) << "the window stays for the user to correct the text";
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(hostsdk::promptLog().empty()) << "nothing was asked of the drawing";
    EXPECT_EQ(modelSpaceCount(db), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, TypedNameRefused, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.point->name) + "_" + info.param.bad->name;
                         });

// An empty panel name is refused as such, in the window; an unnamed device may be
// placed (the naming dialog takes an empty name).
TEST_F(BlankDrawingTest, EmptyNameRefusedForPanelsOnly)
{
    {
        Panels w;
        w.show();
        Type(&w, "PatchNameTextBox", "");
        ModalWatcher boxes;
        Click(&w, "CreatePatchBtn");
        EXPECT_EQ(boxes.titles(), QStringList{"Empty name"});
        EXPECT_TRUE(hostsdk::promptLog().empty());
    }
    CheckUniqueNameMultiple naming;
    naming.show();
    Type(&naming, "SysnameTextBox", "");
    ModalWatcher boxes;
    Click(&naming, "pushButton_2");
    EXPECT_TRUE(boxes.titles().isEmpty());
    EXPECT_EQ(naming.result(), QDialog::Accepted);
}

}  // namespace

}  // namespace test_typednames
