// The system registry, the dynamic linker and the command stack.
#include "svc_fixture.h"

namespace test_svc_commands {

using namespace svctest;

namespace {

// Two different functions let a test tell which registration of a duplicate name was kept.
void noop() {}
void other() {}

// Registry lookups go by name and give null for an unknown one, and cast gives null when the entry
// is of another type.
TEST_F(SvcTest, RegistryHoldsTheLinkerAndTheCommandStack)
{
    AcRxObject* linker = acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER);
    AcRxObject* stack = acrxSysRegistry()->at(ACRX_COMMAND_DOCK);
    EXPECT_NE(AcRxDynamicLinker::cast(linker), nullptr);
    EXPECT_NE(AcEdCommandStack::cast(stack), nullptr);
    EXPECT_EQ(AcEdCommandStack::cast(linker), nullptr);
    EXPECT_EQ(acrxSysRegistry()->at(L"NoSuchEntry"), nullptr);
    // The global pointers are the same objects as the registry entries.
    EXPECT_EQ(acrxDynamicLinker, linker);
    EXPECT_EQ(acedRegCmds, stack);
}

TEST_F(SvcTest, DynamicLinkerRecordsItsCalls)
{
    // Only the address of app matters: it is what the linker records.
    int app = 0;
    EXPECT_TRUE(acrxDynamicLinker->unlockApplication(&app));
    EXPECT_TRUE(acrxDynamicLinker->registerAppMDIAware(&app));
    EXPECT_EQ(acrxDynamicLinker->unlockedApplications(), std::vector<void*>{&app});
    EXPECT_EQ(acrxDynamicLinker->mdiAwareApplications(), std::vector<void*>{&app});
    // ht::reset clears the lists the linker recorded.
    ht::reset();
    EXPECT_TRUE(acrxDynamicLinker->unlockedApplications().empty());
}

// A command table registered row by row: a refused row does not stop the rest.
struct AddRow {
    const wchar_t* group;
    const wchar_t* global;
    const wchar_t* local;
    AcRxFunctionPtr fn;
    Acad::ErrorStatus expected;
};

// A row that is refused leaves the rows before and after it registered.
TEST_F(SvcTest, DuplicateGlobalNameIsRefusedAndLaterRowsStillRegister)
{
    const AddRow rows[] = {
        {L"DOLVI", L"KUVO", L"KUVO", &noop, Acad::eOk},
        {L"DOLVI", L"DolviSettings", L"DolviSettings", &noop, Acad::eOk},
        {L"DOLVI", L"kuvo", L"kuvo", &other, Acad::eDuplicateKey},       // same name, other case
        {L"OTHER", L"DOLVISETTINGS", L"X", &other, Acad::eDuplicateKey},  // in another group too
        {L"DOLVI", L"FillRack", L"FillRack", &noop, Acad::eOk},
        {L"DOLVI", L"", L"", &noop, Acad::eInvalidInput},
        {L"DOLVI", L"NoFunction", L"NoFunction", nullptr, Acad::eInvalidInput},
        {L"DOLVI", L"DrawFree", L"DrawFree", &noop, Acad::eOk},
    };
    // A failure message names the row by its global name.
    for (const AddRow& r : rows)
        EXPECT_EQ(acedRegCmds->addCommand(r.group, r.global, r.local, ACRX_CMD_MODAL, r.fn, nullptr, -1,
                                          AcRxResourceInstance::empty(), nullptr),
                  r.expected)
            << QString::fromWCharArray(r.global).toStdString();
    // Four rows succeed: KUVO, DolviSettings, FillRack and DrawFree.
    EXPECT_EQ(acedRegCmds->commandCount(), 4);
    ASSERT_NE(acedRegCmds->lookupGlobalCmd(L"kuvo"), nullptr);
    // The refused duplicate did not replace the first function.
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd(L"kuvo")->functionAddr(), &noop);  // the first one kept
    EXPECT_NE(acedRegCmds->lookupGlobalCmd(L"DRAWFREE"), nullptr);
}

// The last argument, when given, receives the command that was created.
TEST_F(SvcTest, AddCommandHandsBackTheCommand)
{
    AcEdCommand* cmd = nullptr;
    ASSERT_EQ(acedRegCmds->addCommand(L"G", L"Glob", L"Lokal", ACRX_CMD_MODAL, &noop, nullptr, -1,
                                      AcRxResourceInstance::empty(), &cmd),
              Acad::eOk);
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->globalName(), L"Glob");
    EXPECT_STREQ(cmd->localName(), L"Lokal");
    // Local-name lookup ignores case too.
    EXPECT_EQ(acedRegCmds->lookupLocalCmd(L"LOKAL"), cmd);
    // With true the global name matches. With false "glob" finds nothing, because the local name
    // is Lokal.
    EXPECT_EQ(acedRegCmds->lookupCmd(L"glob", true), cmd);
    EXPECT_EQ(acedRegCmds->lookupCmd(L"glob", false), nullptr);
}

TEST_F(SvcTest, RemoveGroupRemovesOnlyThatGroup)
{
    acedRegCmds->addCommand(L"DOLVI", L"A", L"A", ACRX_CMD_MODAL, &noop);
    acedRegCmds->addCommand(L"DOLVI", L"B", L"B", ACRX_CMD_MODAL, &noop);
    acedRegCmds->addCommand(L"KEEP", L"C", L"C", ACRX_CMD_MODAL, &noop);
    // The group name matches regardless of case. A second removal finds no group and returns
    // eKeyNotFound.
    EXPECT_EQ(acedRegCmds->removeGroup(L"dolvi"), Acad::eOk);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd(L"A"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd(L"B"), nullptr);
    EXPECT_NE(acedRegCmds->lookupGlobalCmd(L"C"), nullptr);
    EXPECT_EQ(acedRegCmds->removeGroup(L"DOLVI"), Acad::eKeyNotFound);
    // A removed command can no longer be run.
    EXPECT_FALSE(ht::runCommand(QStringLiteral("A")));
    // The names are free again.
    EXPECT_EQ(acedRegCmds->addCommand(L"DOLVI", L"A", L"A", ACRX_CMD_MODAL, &noop), Acad::eOk);
}

TEST_F(SvcTest, IteratorWalksEveryCommand)
{
    acedRegCmds->addCommand(L"B", L"B1", L"B1", ACRX_CMD_MODAL, &noop);
    acedRegCmds->addCommand(L"A", L"A1", L"A1", ACRX_CMD_MODAL, &noop);
    acedRegCmds->addCommand(L"B", L"B2", L"B2", ACRX_CMD_MODAL, &noop);
    std::vector<std::wstring> names;
    // The caller owns the iterator, so unique_ptr deletes it.
    std::unique_ptr<AcEdCommandIterator> it(acedRegCmds->iterator());
    for (; !it->done(); it->next()) names.push_back(std::wstring(it->commandGroup()) + L":" + it->command()->globalName());
    // Group A comes before B even though A was registered second. Within B, B1 comes before B2.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A:A1", L"B:B1", L"B:B2"}));
}

TEST_F(SvcTest, ResetClearsTheCommandStack)
{
    acedRegCmds->addCommand(L"DOLVI", L"A", L"A", ACRX_CMD_MODAL, &noop);
    ht::reset();
    // reset leaves no commands registered.
    EXPECT_EQ(acedRegCmds->commandCount(), 0);
}

}  // namespace

}  // namespace test_svc_commands
