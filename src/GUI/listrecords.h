#pragma once
// Rows of the lists read out of the drawing: equipment, cables, assignments, racks,
// and the parameter values an equipment row carries. Each has a header of its own
// under listrecords/; include the ones you use, so that a change to one row
// rebuilds only what uses it. This header gives them all at once.
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/parameterrecords.h"
#include "GUI/listrecords/rack.h"
