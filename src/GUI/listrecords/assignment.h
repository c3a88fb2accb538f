#pragma once
// A row of the assignment list read out of the drawing.
#include <QString>

// An equipment assignment; Id is the decimal old object id of the carrying entity.
struct Assignment {
    QString Id;
    QString Family;
    QString Description;
    QString Quantity;
};
