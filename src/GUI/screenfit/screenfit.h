#pragma once
// Windows that fit the screen they open on.
class QWidget;

// For a window about to be shown whose minimum size, with its frame, is larger
// than its screen's available area: puts its contents into a scroll area
// (object name "ScreenFitScrollArea") and makes it as small as that area, so
// every control is reached by scrolling; each control keeps its size and
// place. A main window's central widget moves into the scroll area, as do the
// widgets of a window placed without a layout; a window laid out as a whole
// (a dialog) is left as it is. True when the window was wrapped now; false
// when it fits, is already wrapped, or cannot be.
bool FitContentsToScreen(QWidget* window);
