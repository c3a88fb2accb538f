// The host program's handling of a plug-in module: a refused unload message
// leaves the module loaded, with its windows and commands.
#include "PluginModule.h"
#include "WidgetActions.h"

#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include "testpaths.h"

namespace test_plugin_module {

namespace {

namespace widgets = dolvihost::widgets;

bool commandRegistered(const ACHAR* name)
{
    return acedRegCmds && acedRegCmds->lookupGlobalCmd(name) != nullptr;
}

// The plug-in refuses to unload while one of its windows waits in a modal
// dialog; the host keeps it loaded, and the unload sent after the dialog has
// closed goes through.
TEST(PluginModule, ARefusedUnloadLeavesTheModuleLoaded)
{
    dolvihost::PluginModule module;
    QString error;
    ASSERT_TRUE(module.load(QStringLiteral(DOLVI_PLUGIN_MODULE), error)) << error.toStdString();
    ASSERT_TRUE(module.init(error)) << error.toStdString();
    ASSERT_TRUE(hostsdk::testing::runCommand(QStringLiteral("DOLVIBlocksAlign")));
    ASSERT_EQ(widgets::typeText("BlocksAlign", "DistanceLineEdit", "not a number"), QString());

    bool refused = false;
    QString refusal;
    QTimer::singleShot(0, [&] {
        refused = !module.unload(refusal);
        widgets::rejectAllModal();
    });
    // A distance that is not a number opens a warning box, modal, over the window.
    EXPECT_EQ(widgets::click("BlocksAlign", "SubmitBtn"), QString());

    EXPECT_TRUE(refused);
    EXPECT_TRUE(refusal.contains(QStringLiteral("refused the unload message"))) << refusal.toStdString();
    EXPECT_TRUE(hostsdk::testing::transcript().contains(QStringLiteral("cannot be unloaded")));
    EXPECT_TRUE(widgets::windowShown("BlocksAlign"));
    EXPECT_TRUE(commandRegistered(L"DOLVIBlocksAlign"));

    EXPECT_TRUE(module.unload(error)) << error.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(widgets::windowShown("BlocksAlign"));
    EXPECT_FALSE(commandRegistered(L"DOLVIBlocksAlign"));
}

}  // namespace

}  // namespace test_plugin_module
