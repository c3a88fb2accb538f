// The "Change Filters" dialog: "Ok" keeps the ticked types; closing it keeps none.
#include "GUI/changefilters/changefilters.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace test_changefilters {

namespace {

// The result follows the dialog's own order, not the order of ticking: network is ticked before
// video digital, yet "VideoD" comes before "LAN".
TEST(ChangeFiltersDialog, OkKeepsTheTickedTypesInTheirOrder)
{
    ChangeFilters dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "ChangeFilters");
    EXPECT_EQ(dialog.windowTitle(), "Change Filters");
    EXPECT_EQ(dialog.size(), QSize(234, 504));
    dialog.findChild<QCheckBox*>("networkCheckbox")->setChecked(true);
    dialog.findChild<QCheckBox*>("videoDigitalCheckbox")->setChecked(true);
    auto* ok = dialog.findChild<QPushButton*>("SubmitBtn");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "Ok");
    // The click runs the button's slot before it returns, so the result and the types can be read
    // on the next lines.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSelectedTypes(), (QList<QString>{"VideoD", "LAN"}));
}

TEST(ChangeFiltersDialog, ClosedWithoutOkKeepsNothing)
{
    ChangeFilters dialog(nullptr);
    dialog.findChild<QCheckBox*>("videoDigitalCheckbox")->setChecked(true);
    // Even with a box ticked, a dialog left this way gives no types.
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.GetSelectedTypes().isEmpty());
}

}  // namespace

}  // namespace test_changefilters
