#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/Racks/CreateRack.h"
#include "Classes/Racks/RackMethods.h"

namespace {

// The text runs as a command line of the current document after the caller's
// slot has returned, in the host's command context.
void SendToCommandLine(const wchar_t* text)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;
    acDocManager->sendStringToExecute(lock.document(), text, true, false, true);
}

}  // namespace

void AutoCAD_Create::CreateRack(QString side, QString name, QString units, QString width, QString depth,
                                QString system, bool checkDuplicates)
{
    CreateRack::DrawRack(side, name, units, width, depth, system, checkDuplicates);
}

void AutoCAD_Create::DrawFillRack(Rack rack, QString unit, QString side)
{
    RackMethods::FillRack(rack, unit, side);
}

void AutoCAD_Create::FillRack()
{
    SendToCommandLine(L"FILLRACK\n");
}

void AutoCAD_Create::DrawFree()
{
    SendToCommandLine(L"DRAWFREE\n");
}

void AutoCAD_Create::InsertRackDevice() {}

void AutoCAD_Create::ChangeDeviceView() {}

void AutoCAD_Create::MoveRackAttributes() {}

void AutoCAD_Create::CreateChassis(QString, QString, QString) {}
