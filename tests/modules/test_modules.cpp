// Loads the two plug-in modules the way the host does and checks what they export.
// This executable links only the SDK stand-in and Qt, so the modules' own copies
// of the plug-in code are the only ones in the process.
#include <hostsdk/sdk.h>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <dlfcn.h>

#include <string>
#include <vector>
#include "testpaths.h"

namespace test_modules {

namespace {

using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);

QString modulePath(const char* name)
{
    return QStringLiteral(DOLVI_BINARY_DIR "/bin/") + name + ".so";
}

// The host command table: every command of the plug-in, in registration order.
const std::vector<std::wstring> kCommandTable = {
    L"KUVO",     L"SchemesManager", L"DrawRack",      L"CreatePanel", L"MarkCables",       L"EquipmentAssignments",
    L"FillRack", L"DrawFree",       L"DolviSettings", L"RUMB",        L"DOLVIBlocksAlign",
};

std::vector<std::wstring> dolviCommands()
{
    std::vector<std::wstring> names;
    AcEdCommandIterator* it = acedRegCmds->iterator();
    for (; !it->done(); it->next())
        if (std::wstring(it->commandGroup()) == L"DOLVI")
            names.emplace_back(it->command()->globalName());
    delete it;
    return names;
}

class ModuleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleTest, ExportsOnlyTheEntryPoint)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", modulePath(GetParam())});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList exported;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        if (cols.size() >= 3)
            exported << cols.last();
    }
    EXPECT_EQ(exported, QStringList{"acrxEntryPoint"});
}

TEST_P(ModuleTest, LoadsInitialisesAndUnloads)
{
    acedRegCmds->clear();
    acrxDynamicLinker->clear();
    void* handle = dlopen(modulePath(GetParam()).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "acrxEntryPoint"));
    ASSERT_NE(entry, nullptr);

    int app = 0;
    EXPECT_EQ(entry(AcRx::kInitAppMsg, &app), AcRx::kRetOK);
    EXPECT_EQ(acrxDynamicLinker->unlockedApplications(), std::vector<void*>{&app});
    EXPECT_EQ(acrxDynamicLinker->mdiAwareApplications(), std::vector<void*>{&app});
    // Every command of the table, in its order.
    const std::vector<std::wstring> registered = dolviCommands();
    EXPECT_EQ(registered, kCommandTable);

    // Each row as the host gets it: the local name is the global one, a plain
    // modal command (flags 0), no user-interface context, function code -1, and
    // a body of its own.
    std::vector<AcRxFunctionPtr> bodies;
    AcEdCommandIterator* it = acedRegCmds->iterator();
    for (; !it->done(); it->next()) {
        const AcEdCommand* command = it->command();
        if (std::wstring(it->commandGroup()) != L"DOLVI")
            continue;
        const std::wstring name = command->globalName();
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(std::wstring(command->localName()), name);
        EXPECT_EQ(command->commandFlags(), 0);
        EXPECT_EQ(command->UIContext(), nullptr);
        EXPECT_EQ(command->functionCode(), -1);
        EXPECT_NE(command->functionAddr(), nullptr);
        EXPECT_EQ(std::count(bodies.begin(), bodies.end(), command->functionAddr()), 0) << "a body shared with another row";
        bodies.push_back(command->functionAddr());
    }
    delete it;
    EXPECT_EQ(bodies.size(), kCommandTable.size());

    EXPECT_EQ(entry(AcRx::kQuitMsg, &app), AcRx::kRetOK);
    EXPECT_EQ(dolviCommands(), registered);

    EXPECT_EQ(entry(AcRx::kUnloadAppMsg, &app), AcRx::kRetOK);
    EXPECT_TRUE(dolviCommands().empty());
    EXPECT_EQ(dlclose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(Releases, ModuleTest, ::testing::Values("dolvi-acad2025", "dolvi-acad2027"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

}  // namespace test_modules
