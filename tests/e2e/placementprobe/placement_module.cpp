// A test-only plug-in module for the end-to-end placement run. The command that
// will place devices from the main window is not there yet, so this module
// stands in for the main window's "Add to Drawing" button: its one command
// "PROBEPLACE" asks for a manufacturer and a model on the command line, reads the
// device from the library as the library browser does, and places it through
// the facade entry the window calls. Everything after that (the naming dialog,
// the options dialogs, the drags) is the plug-in's own code.
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "core/CommandGuard.h"

#include "hostsdk.h"

namespace {

std::string Ask(const ACHAR* prompt)
{
    ACHAR buffer[512] = {};
    if (acedGetString(1, prompt, buffer) != RTNORM)
        return {};
    return QString::fromWCharArray(buffer).toUtf8().toStdString();
}

void ProbePlace()
{
    SafeExecute(QStringLiteral("PROBEPLACE"), [] {
        const std::string manufacturer = Ask(L"\nManufacturer: ");
        const std::string model = Ask(L"\nModel: ");
        Device device = SqliteMethods::GetDeviceInfo("", "Full_Table", manufacturer, model);
        const int placed = AutoCAD_Create::CreateDolviDevice(device, {}, true, QString());
        acutPrintf(L"\nPROBEPLACE: %d placed.", placed);
    });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        acedRegCmds->addCommand(L"PROBEPLACE", L"PROBEPLACE", L"PROBEPLACE", ACRX_CMD_MODAL, ProbePlace);
        break;
    case AcRx::kUnloadAppMsg:
        acedRegCmds->removeGroup(L"PROBEPLACE");
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
