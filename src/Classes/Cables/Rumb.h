#pragma once
// Cable bundles: the user draws the route once as a polyline (the reference),
// picks it and the connectors of the two sides; every pair of connectors, top
// down, gets a new polyline from the side-A connector along the reference's
// route to the side-B connector, on the layer of the side-A mark. The reference
// is turned to run from side A to side B. No numbers or records are written.
#include "hostsdk.h"

#include "Classes/AutoCAD/CreateFeather.h"

#include <vector>

class Rumb {
public:
    Rumb() = delete;

    // The whole command; takes the document lock itself.
    static void DrawRumbPolylines();
};

// Sorts both sides top down (by the connector end's height).
void SortCircles(std::vector<CreateFeather::ConnectorCircle>& sideA, std::vector<CreateFeather::ConnectorCircle>& sideB);

// Sorts the sides, turns the reference towards side A and draws one polyline
// per pair into model space of db. A pair whose mark cannot be read ends the
// drawing with a message; the polylines drawn before it stay. Returns the
// first failing open status, else eOk.
Acad::ErrorStatus AddLightweightPolyline(const AcDbObjectId& referenceId,
                                         std::vector<CreateFeather::ConnectorCircle>& sideA,
                                         std::vector<CreateFeather::ConnectorCircle>& sideB, AcDbDatabase* db);
