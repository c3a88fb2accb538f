// The depth unit shared by the rack and panel windows: stored at once, shown on
// every pair of radio buttons without calling their slots back.
#include "GUI/appsettings.h"
#include "GUI/unitchoice.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace test_unitchoice {

namespace {

TEST(UnitChoice, SystemWords)
{
    EXPECT_EQ(UnitChoice::SystemWord(true), "Metric");
    EXPECT_EQ(UnitChoice::SystemWord(false), "Imperial");
}

// One pair in an exclusive group (the panels window), one pair alone in its
// parent (the rack window's layout): both show the unit, nothing is signalled.
TEST(UnitChoice, ShowsTheUnitOnEveryPairAndStoresIt)
{
    QWidget grouped, alone;
    QRadioButton mm1("mm", &grouped), in1("inches", &grouped), other("other", &grouped);
    QButtonGroup group;
    group.addButton(&mm1);
    group.addButton(&in1);
    QRadioButton mm2("mm", &alone), in2("inches", &alone);
    mm1.setChecked(true);
    mm2.setChecked(true);
    other.setChecked(true);  // outside the group: not a unit button
    int toggles = 0;
    for (QRadioButton* b : {&mm1, &in1, &mm2, &in2})
        QObject::connect(b, &QRadioButton::toggled, [&toggles] { ++toggles; });

    AppSettings settings;
    UnitChoice::Apply(settings, false, {{&mm1, &in1}, {&mm2, &in2}});
    EXPECT_TRUE(in1.isChecked());
    EXPECT_FALSE(mm1.isChecked());
    EXPECT_TRUE(in2.isChecked());
    EXPECT_FALSE(mm2.isChecked());
    EXPECT_TRUE(other.isChecked());
    EXPECT_FALSE(AppSettings().useMillimeters());

    UnitChoice::Apply(settings, true, {{&mm1, &in1}, {&mm2, &in2}});
    EXPECT_TRUE(mm1.isChecked());
    EXPECT_FALSE(in1.isChecked());
    EXPECT_TRUE(mm2.isChecked());
    EXPECT_FALSE(in2.isChecked());
    EXPECT_TRUE(AppSettings().useMillimeters());
    EXPECT_EQ(toggles, 0);
}

}  // namespace

}  // namespace test_unitchoice
