#pragma once
// The command functions the command table registers. Each runs its body under
// the command guard, named after its command.

// "CreatePanel": opens a new panels window, modeless, and ends.
void PanelsCommand();

// "MarkCables": opens a new cable-marking window, modeless, and ends.
void MarkCablesCommand();

// "RUMB": draws a cable bundle along a reference polyline; no window.
void RumbCommand();

// "DOLVIBlocksAlign": opens a new block alignment dialog, modeless, and ends.
void BlocksAlignCommand();
