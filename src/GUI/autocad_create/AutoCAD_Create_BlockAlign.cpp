/*
 * Forwards block alignment, with its direction and distance unchanged, to AutoCADBlocksAlign.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/AutoCADBlocksAlign.h"

void AutoCAD_Create::BlockAlign(QString direction, double distance)
{
    AutoCADBlocksAlign::BlockAlign(direction, distance);
}
