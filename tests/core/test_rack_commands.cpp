// The three rack commands as the host runs them: "DrawRack" and "FillRack" open
// their windows, and the command lines the rack window sends ("FILLRACK",
// "DRAWFREE") reach the registered commands once the sender has returned.
#include "core/CommandGuard.h"
#include "core/CommandTable.h"
#include "GUI/autocad_create/AutoCAD_Create.h"

#include <hostsdk/testing.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace test_rack_commands {

namespace {

int ShownWindows(const char* name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->objectName() == QLatin1String(name);
    return n;
}

class RackCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostsdk::testing::reset();
        doc = &hostsdk::testing::newDocument(dir.path() + "/drawing.dwg");
        initApp();
    }
    void TearDown() override
    {
        unloadApp();
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
        hostsdk::testing::reset();
    }
    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
};

TEST_F(RackCommands, SentCommandLinesRunTheCommandsAfterTheSender)
{
    AutoCAD_Create::FillRack();
    EXPECT_EQ(ShownWindows("FillRack"), 0);  // not before the queue runs
    EXPECT_EQ(hostsdk::testing::pumpCommandQueue(), 1);
    EXPECT_EQ(ShownWindows("FillRack"), 1);

    hostsdk::testing::input().escape();
    AutoCAD_Create::DrawFree();
    EXPECT_EQ(hostsdk::testing::pumpCommandQueue(), 1);
    EXPECT_TRUE(hostsdk::testing::transcript().contains("\nNothing selected.\n"));
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

TEST_F(RackCommands, EachRunOpensAnotherWindow)
{
    EXPECT_TRUE(hostsdk::testing::runCommand("DrawRack"));
    EXPECT_TRUE(hostsdk::testing::runCommand("DRAWRACK"));
    EXPECT_EQ(ShownWindows("Racks"), 2);
    EXPECT_EQ(CommandWindows::OpenCount(), 2);
}

}  // namespace

}  // namespace test_rack_commands
