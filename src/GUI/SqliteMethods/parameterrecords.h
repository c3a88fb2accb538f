#pragma once
// Rows of the shared parameters database (assignment templates and kits) and the
// parameter names and values shown for one device.
#include <QList>
#include <QMap>
#include <QString>

#include <string>
#include <vector>

#include "GUI/listrecords/parameterrecords.h"

// One row of table Assignments: a device assignment template. UTF-8 texts.
struct DeviceAssignment {
    std::string Family;
    std::string Manufacturer;
    std::string Model;
    std::string Description;
};

struct Kit {
    std::string id;
    std::string kit_title;
    std::string kit_version;

    // The text the kits dialog shows: title, " - ", version.
    std::string toString() const { return kit_title + " - " + kit_version; }
};

struct KitDevice {
    std::string id;
    std::string kit_id;
    std::string manufacturer;
    std::string model;
    std::string quantity;
    std::string state;  // status text set by the kits window and the Excel list
    int placed = 0;     // copies of the line already drawn
};

struct KitAdditional {
    std::string id;
    std::string kit_id;
    std::string description;
    std::string quantity;
    std::string state;
};

// Parameter names and the values one device has for them.
struct AllParametersResult {
    QMap<QString, QString> valuesById;  // parameter id -> value
    QList<QString> names;               // names in row order, repeats kept
    QMap<QString, QString> idsByName;   // name -> id (the last row wins)
    QString error;                      // why the database could not be read; empty when it was
};

// A project database read whole for an export: its attribute names and every
// row of its devices.
struct ProjectDatabaseRows {
    std::vector<std::string> names;       // table Parameters, in the order it yields them
    std::vector<ProjectAttribute> rows;   // table Devices, each name looked up by its id
    QString error;                        // why the database could not be read; empty when it was
};
