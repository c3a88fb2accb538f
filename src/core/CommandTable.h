#pragma once
// The plug-in's command table and the handling of the host's application messages.
#include "hostsdk.h"

#include <vector>

// One host command: its name (global and local alike) and its function.
struct CommandRow {
    const ACHAR* name;
    AcRxFunctionPtr function;
};

// The group every command is registered in.
extern const ACHAR* const kCommandGroup;

// The commands whose bodies exist, in registration order.
const std::vector<CommandRow>& CommandTable();

// Registers each row as a plain modal command; a row the host refuses does not
// stop the rows after it.
void initApp(const std::vector<CommandRow>& rows);
void initApp();

// Closes the windows commands left open, then removes the command group and
// stops following the drawings' saves (see ProjectRecord); true.
// While plug-in code waits in an event loop of its own (a modal dialog, a drag
// or a prompt started by a command or from one of its windows) nothing is
// closed or removed: a line on the command line says why, and the result is
// false.
bool unloadApp();

// What acrxEntryPoint does: init (and ProjectRecord::Attach) on kInitAppMsg, unload on kUnloadAppMsg,
// nothing otherwise; kRetOK, or kRetError when the unload is refused.
AcRx::AppRetCode HandleAppMessage(AcRx::AppMsgCode msg, void* appId);
