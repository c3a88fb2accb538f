/*
 * Passes patch panel and termination panel creation straight through to CreatePatch and
 * CreateTerm, handing on each argument in the same order, so the class adds nothing of its own to
 * either call. The four panel operations at the end take no arguments and have empty bodies.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/CreatePatch.h"
#include "Classes/AutoCAD/CreateTerm.h"

void AutoCAD_Create::CreatePatchPanel(QString sysname, QString startNumber, QString connectorType,
                                      QString directionA, QString directionB, QString system, QString depth,
                                      QString width, QString height, QString quantity, bool checkDuplicates)
{
    CreatePatch::CreatePatchPanel(sysname, startNumber, connectorType, directionA, directionB, system, depth, width,
                                  height, quantity, checkDuplicates);
}

// Unlike the patch panel, a termination panel takes a kind and a list of connectors instead of a
// connector type and a quantity.
void AutoCAD_Create::CreateTermPanel(QString kind, QString sysname, QString startNumber, QList<QString> connectors,
                                     QString directionA, QString directionB, QString system, QString depth,
                                     QString width, QString height, bool checkDuplicates)
{
    CreateTerm::CreateTermPanel(kind, sysname, startNumber, connectors, directionA, directionB, system, depth, width,
                                height, checkDuplicates);
}

void AutoCAD_Create::RotatePanel() {}
void AutoCAD_Create::MovePanelName() {}
void AutoCAD_Create::HideShowPanelName() {}
void AutoCAD_Create::ChangePanelTextProperties() {}
