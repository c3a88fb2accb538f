#pragma once
// Rows of the lists read out of the drawing: equipment, cables, assignments, racks,
// and the parameter values an equipment row carries.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

// A library parameter value of a device model (UTF-8 texts).
struct Parameter {
    std::string manufacturer;
    std::string model;
    std::string value;
    std::string name;
};

// A project attribute value of one placed device (UTF-8 texts).
struct ProjectAttribute {
    std::string sysname;
    std::string manufacturer;
    std::string model;
    std::string value;
    std::string name;
};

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

struct CableItem {
    std::string Pattern = R"(^(\W)\S*\d;)";
    QString Spare1;
    QString Spare2;
    QString Id;
    QString CableNumber;
    QString SysnameOut;
    QString ConnectorOut;
    QString PortOut;
    QString LocationOut;
    QString ModelOut;
    QString SysnameIn;
    QString ConnectorIn;
    QString PortIn;
    QString LocationIn;
    QString ModelIn;
    QString CableType;
    QString CableLength;
    QString Colour = QStringLiteral("White");
};

// An equipment assignment; Id is the decimal old object id of the carrying entity.
struct Assignment {
    QString Id;
    QString Family;
    QString Description;
    QString Quantity;
};

struct Rack {
    QString name;
    QString view;
    QString extra1;
    QString extra2;
    QString size;  // height in rack units
};
