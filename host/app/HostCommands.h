#pragma once
// The host's own drawing commands, typed on its command line or run by a
// script's "command" step as the plug-in's are:
//   PLINE  a lightweight polyline on the current layer in the current space:
//          points clicked or typed "x,y"; Enter or Escape ends it (two points
//          or more are kept), "C" (Close) closes it once it has three points.
//   ERASE  erases the objects of a standard selection (picks and windows,
//          Enter ends it; Escape erases nothing) and says how many.
namespace dolvihost {

// Registers the commands (group "DOLVI_HOST"); false when a name was taken.
bool registerHostCommands();

}  // namespace dolvihost
