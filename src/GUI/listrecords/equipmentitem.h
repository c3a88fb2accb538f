/*
 * A plain record of one equipment row: its columns kept as texts, whether it sits in a rack, its
 * chosen hard and soft options, and its library parameters and project attributes.
 */
#pragma once
// A row of the equipment list read out of the drawing.
#include "GUI/SqliteMethods/libraryrecords.h"
#include "GUI/listrecords/parameterrecords.h"

#include <QList>
#include <QString>

#include <vector>

struct EquipmentItem {
    QString Id;
    QString Type;
    QString Number;
    QString Sysname;
    QString Manufacturer;
    QString Model;
    QString Description;
    QString Quantity;
    QString Power;
    QString Location;
    QString IP;
    QString Width;
    QString Depth;
    QString Height;
    bool InRack = false;
    QList<HardOption> HardOptions;
    QList<SoftOption> SoftOptions;
    std::vector<Parameter> Parameters;
    std::vector<ProjectAttribute> ProjectAttributes;
};
