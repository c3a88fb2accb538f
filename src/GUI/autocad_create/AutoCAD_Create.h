#pragma once
// The changing facade: every change a window makes to the drawing goes through
// here. Each entry forwards to the drawing code that owns it.
#include "GUI/listrecords.h"
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QString>
#include <vector>

class AutoCAD_Create {
public:
    AutoCAD_Create() = delete;

    // Attaches the per-model assignment templates to objects the user selects;
    // false when there is no document, nothing was selected or a write was refused.
    static bool CreateDeviceAssignments(std::vector<DeviceAssignment> templates);

    // Attaches the given assignment rows to objects the user selects; false when
    // there is no document, nothing was selected or a write was refused.
    static bool CreateAssignments(std::vector<Assignment> rows);

    // Aligns blocks the user picks, "Horizontal" or "Vertical", with the distance.
    static void BlockAlign(QString direction, double distance);
};
