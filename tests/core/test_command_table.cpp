// The command table and the handling of the host's application messages.
#include "core/CommandGuard.h"
#include "core/CommandTable.h"

#include <hostsdk/testing.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_command_table {

namespace {

std::vector<std::wstring> calls;
void first() { calls.push_back(L"first"); }
void second() { calls.push_back(L"second"); }
void third() { calls.push_back(L"third"); }

AcEdCommandStack* stack()
{
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

std::vector<std::wstring> commandsOfGroup(const ACHAR* group)
{
    std::vector<std::wstring> names;
    AcEdCommandIterator* it = stack()->iterator();
    for (; !it->done(); it->next()) {
        if (std::wstring(it->commandGroup()) == group)
            names.emplace_back(it->command()->globalName());
    }
    delete it;
    return names;
}

class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack()->clear();
        calls.clear();
    }
    void TearDown() override
    {
        stack()->clear();
        CommandWindows::CloseAll();
    }
};

TEST_F(CommandTableTest, InitRegistersRowsInOrderAsPlainModalCommands)
{
    initApp({{L"First", first}, {L"Second", second}});

    ASSERT_EQ(commandsOfGroup(L"DOLVI"), (std::vector<std::wstring>{L"First", L"Second"}));
    const AcEdCommand* cmd = stack()->lookupGlobalCmd(L"second");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->localName(), L"Second");
    EXPECT_EQ(cmd->commandFlags(), ACRX_CMD_MODAL);
    EXPECT_EQ(cmd->functionCode(), -1);
    EXPECT_EQ(cmd->UIContext(), nullptr);
    cmd->functionAddr()();
    EXPECT_EQ(calls, std::vector<std::wstring>{L"second"});
}

// A name the host already holds is refused; the rows after it still register.
TEST_F(CommandTableTest, RefusedRowDoesNotStopTheRest)
{
    ASSERT_EQ(stack()->addCommand(L"OTHER", L"Second", L"Second", 0, third), Acad::eOk);

    initApp({{L"First", first}, {L"Second", second}, {L"Third", third}});

    EXPECT_EQ(commandsOfGroup(L"DOLVI"), (std::vector<std::wstring>{L"First", L"Third"}));
    EXPECT_EQ(commandsOfGroup(L"OTHER"), std::vector<std::wstring>{L"Second"});
}

TEST_F(CommandTableTest, EntryPointMessages)
{
    auto* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
    linker->clear();
    int app = 0;

    EXPECT_EQ(HandleAppMessage(AcRx::kInitAppMsg, &app), AcRx::kRetOK);
    EXPECT_EQ(linker->unlockedApplications(), std::vector<void*>{&app});
    EXPECT_EQ(linker->mdiAwareApplications(), std::vector<void*>{&app});
    std::vector<std::wstring> registered;
    for (const CommandRow& row : CommandTable())
        registered.emplace_back(row.name);
    EXPECT_EQ(commandsOfGroup(L"DOLVI"), registered);

    // Messages other than init and unload change nothing.
    for (AcRx::AppMsgCode other : {AcRx::kNullMsg, AcRx::kLoadDwgMsg, AcRx::kUnloadDwgMsg, AcRx::kQuitMsg}) {
        EXPECT_EQ(HandleAppMessage(other, &app), AcRx::kRetOK);
        EXPECT_EQ(commandsOfGroup(L"DOLVI"), registered);
        EXPECT_EQ(linker->unlockedApplications().size(), 1u);
    }

    EXPECT_EQ(HandleAppMessage(AcRx::kUnloadAppMsg, &app), AcRx::kRetOK);
    EXPECT_TRUE(commandsOfGroup(L"DOLVI").empty());
}

// Rows join the table as their bodies are built; whichever are there keep the
// plug-in's registration order, each once, each with a function.
TEST(CommandTableRows, KeepTheRegistrationOrder)
{
    const std::vector<std::wstring> order = {
        L"KUVO",     L"SchemesManager", L"DrawRack",      L"CreatePanel", L"MarkCables",      L"EquipmentAssignments",
        L"FillRack", L"DrawFree",       L"DolviSettings", L"RUMB",        L"DOLVIBlocksAlign"};
    size_t next = 0;
    for (const CommandRow& row : CommandTable()) {
        const std::wstring name = row.name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_NE(row.function, nullptr);
        auto at = std::find(order.begin() + next, order.end(), name);
        ASSERT_NE(at, order.end()) << "unknown name, or out of order";
        next = size_t(at - order.begin()) + 1;
    }
    EXPECT_FALSE(CommandTable().empty());
}

// Unloading with a command's window still open must close it: its code is about
// to be unmapped.
TEST_F(CommandTableTest, UnloadClosesWindowsCommandsLeftOpen)
{
    initApp({{L"First", first}});
    QPointer<QWidget> a = OpenCommandWindow<QWidget>();
    QPointer<QWidget> b = OpenCommandWindow<QWidget>();
    QPointer<QWidget> closedByUser = OpenCommandWindow<QWidget>();
    closedByUser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closedByUser.isNull());
    EXPECT_EQ(CommandWindows::OpenCount(), 2);

    unloadApp();

    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(CommandWindows::OpenCount(), 0);
    EXPECT_TRUE(commandsOfGroup(L"DOLVI").empty());
}

// An unload that arrives while a command's operation waits in its own event loop
// (a drag or a prompt started from a window) is refused with an error status and
// a line saying why: its windows and commands stay, and the same unload goes
// through once the loop has returned.
TEST_F(CommandTableTest, UnloadIsRefusedWhileAnOperationWaitsInItsOwnLoop)
{
    initApp({{L"First", first}});
    QPointer<QWidget> window = OpenCommandWindow<QWidget>();
    hostsdk::testing::clearTranscript();
    AcRx::AppRetCode during = AcRx::kRetOK;
    SafeExecute(QStringLiteral("First"), [&] {
        QEventLoop prompt;  // what a drag or a prompt runs while it waits
        QTimer::singleShot(0, &prompt, [&] {
            during = HandleAppMessage(AcRx::kUnloadAppMsg, nullptr);
            prompt.quit();
        });
        prompt.exec();
        EXPECT_FALSE(window.isNull()) << "the window the operation came from is still there";
    });

    EXPECT_EQ(during, AcRx::kRetError);
    EXPECT_TRUE(hostsdk::testing::transcript().contains("cannot be unloaded while one of its windows waits"));
    EXPECT_FALSE(window.isNull());
    EXPECT_EQ(commandsOfGroup(L"DOLVI"), std::vector<std::wstring>{L"First"});

    EXPECT_EQ(HandleAppMessage(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(commandsOfGroup(L"DOLVI").empty());
}

// A modal dialog that a window opens straight from a slot runs its own loop too.
TEST_F(CommandTableTest, UnloadIsRefusedWhileAWindowShowsAModalDialog)
{
    initApp({{L"First", first}});
    QPointer<QWidget> window = OpenCommandWindow<QWidget>();
    QPointer<QDialog> dialog = new QDialog(window);
    AcRx::AppRetCode during = AcRx::kRetOK;
    QTimer::singleShot(0, dialog, [&] {
        during = HandleAppMessage(AcRx::kUnloadAppMsg, nullptr);
        dialog->reject();
    });
    dialog->exec();

    EXPECT_EQ(during, AcRx::kRetError);
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(dialog.isNull());
    EXPECT_EQ(commandsOfGroup(L"DOLVI"), std::vector<std::wstring>{L"First"});

    EXPECT_EQ(HandleAppMessage(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(dialog.isNull()) << "deleted with its window";
}

}  // namespace

}  // namespace test_command_table
