/*
 * Forwards the two cable-marking entries to CreateFeather and CreateLabel, with their arguments in
 * the same order; both facade methods return nothing, so any outcome stays inside that drawing
 * code.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/CreateFeather.h"
#include "Classes/AutoCAD/CreateLabel.h"

void AutoCAD_Create::CreateFeather(QString shapeName, QString prefix, QString startNumber, QString suffix,
                                   bool twoLines, bool checkDuplicates)
{
    CreateFeather::DrawFeather(shapeName, prefix, startNumber, suffix, twoLines, checkDuplicates);
}

void AutoCAD_Create::CreateLabel(QString prefix, QString startNumber, QString suffix, QString direction,
                                 bool checkDuplicates)
{
    CreateLabel::CreateCableLabel(prefix, startNumber, suffix, direction, checkDuplicates);
}
