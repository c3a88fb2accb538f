#pragma once
// The command functions the command table registers. Each runs its body under
// the command guard, named after its command.

// "KUVO": opens a new main window, modeless, and ends.
void KuvoCommand();

// "SchemesManager": opens a new schemes manager, modeless, on the folder of the
// current drawing; without a current document the guard shows "No active
// document.", and a drawing never saved (no folder) is told so.
void SmCommand();

// "DrawRack": opens a new rack window, modeless, and ends.
void RacksCommand();

// "CreatePanel": opens a new panels window, modeless, and ends.
void PanelsCommand();

// "MarkCables": opens a new cable-marking window, modeless, and ends.
void MarkCablesCommand();

// "EquipmentAssignments": opens a new equipment-assignment window, modeless, and ends.
void EquipmentAssignmentsCommand();

// "FillRack": opens a new fill-rack window, modeless, and ends.
void FillRackCommand();

// "DrawFree": places one device or panel freely, with its own prompts and drag.
void DrawFreeCommand();

// "DolviSettings": opens a new settings window, modeless, and ends.
void DolviSettingsCommand();

// "RUMB": draws a cable bundle along a reference polyline; no window.
void RumbCommand();

// "DOLVIBlocksAlign": opens a new block alignment dialog, modeless, and ends.
void BlocksAlignCommand();
