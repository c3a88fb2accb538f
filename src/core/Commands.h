#pragma once
// The command functions the command table registers. Each runs its body under
// the command guard, named after its command.

// "CreatePanel": opens a new panels window, modeless, and ends.
void PanelsCommand();

// "DOLVIBlocksAlign": opens a new block alignment dialog, modeless, and ends.
void BlocksAlignCommand();
