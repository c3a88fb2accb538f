#pragma once
// A rack read out of the drawing.
#include <QString>

struct Rack {
    QString name;
    QString view;
    QString extra1;
    QString extra2;
    QString size;  // height in rack units
};
