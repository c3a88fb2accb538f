#include "core/CommandTable.h"

#include "core/CommandGuard.h"
#include "core/Commands.h"
#include "core/ProjectRecord.h"

const ACHAR* const kCommandGroup = L"DOLVI";

namespace {

AcEdCommandStack* commandStack()
{
    return static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

AcRxDynamicLinker* dynamicLinker()
{
    return static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
}

}  // namespace

const std::vector<CommandRow>& CommandTable()
{
    // A command joins the table when its body is built.
    static const std::vector<CommandRow> rows = {
        {L"KUVO", KuvoCommand},
        {L"SchemesManager", SmCommand},
        {L"DrawRack", RacksCommand},
        {L"CreatePanel", PanelsCommand},
        {L"MarkCables", MarkCablesCommand},
        {L"EquipmentAssignments", EquipmentAssignmentsCommand},
        {L"FillRack", FillRackCommand},
        {L"DrawFree", DrawFreeCommand},
        {L"DolviSettings", DolviSettingsCommand},
        {L"RUMB", RumbCommand},
        {L"DOLVIBlocksAlign", BlocksAlignCommand},
    };
    return rows;
}

void initApp(const std::vector<CommandRow>& rows)
{
    for (const CommandRow& row : rows) {
        AcEdCommandStack* stack = commandStack();
        if (stack == nullptr)
            continue;
        // The status is deliberately not inspected: one refused name must not
        // keep the remaining commands from the user.
        stack->addCommand(kCommandGroup, row.name, row.name, ACRX_CMD_MODAL, row.function,
                          nullptr, -1, AcRxResourceInstance::empty(), nullptr);
    }
}

void initApp()
{
    initApp(CommandTable());
}

bool unloadApp()
{
    // Deleting a window, or unmapping the code, under a loop that plug-in code
    // still waits in would crash the host when that loop returns.
    if (CommandWindows::InOwnEventLoop()) {
        acutPrintf(L"\nDOLVI cannot be unloaded while one of its windows waits for input (a dialog, a drag or a "
                   L"prompt). Finish or cancel it, then unload again.\n");
        return false;
    }
    CommandWindows::CloseAll();
    if (AcEdCommandStack* stack = commandStack())
        stack->removeGroup(kCommandGroup);
    ProjectRecord::Detach();
    return true;
}

AcRx::AppRetCode HandleAppMessage(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        if (AcRxDynamicLinker* linker = dynamicLinker())
            linker->unlockApplication(appId);
        if (AcRxDynamicLinker* linker = dynamicLinker())
            linker->registerAppMDIAware(appId);
        initApp();
        // The project rows the manager changes follow the drawing's saves.
        ProjectRecord::Attach();
        break;
    case AcRx::kUnloadAppMsg:
        if (!unloadApp())
            return AcRx::kRetError;
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
