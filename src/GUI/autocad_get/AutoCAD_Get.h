#pragma once
// The reading facade: every list a window shows is read out of the drawing
// through here. Each entry forwards to the drawing code that owns it.
#include "GUI/SqliteMethods/parameterrecords.h"
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/rack.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class AcApDocument;

class AutoCAD_Get {
public:
    AutoCAD_Get() = delete;

    // The cable list of the current drawing (placements are not kept).
    static QList<CableItem> GetCableList();
    // How many cables of that list have an end on one of the system names.
    static int CountCablesOfDevices(const QStringList& sysnames);
    // The devices drawn in the racks, sorted, leaving out those named in leaving
    // (EquipmentListMethods::DevicesInRacks).
    static QStringList DevicesInRacks(const QSet<QString>& racks, const QSet<QString>& leaving);

    // The numbered equipment list of the current drawing.
    static QList<EquipmentItem> GetEquipmentList();
    // The same, and the assignment list (as GetAssignmentList gives it) from
    // the same walk of the drawing.
    static QList<EquipmentItem> GetEquipmentList(QList<Assignment>& assignments);
    // True when the current drawing holds a block that the equipment list shows
    // as a row with this system name, manufacturer and model.
    static bool HoldsBlockOf(const QString& sysname, const QString& manufacturer, const QString& model);

    // The equipment assignments of every entity of model space.
    static QList<Assignment> GetAssignmentList();

    // One record per rack view of the current drawing, in model-space order.
    static QList<Rack> GetRackList();

    // The device list of the workbook's active sheet (path in UTF-8). Never
    // throws: a file that cannot be read or lacks a required header gives an
    // empty list, and its reason in *failure when asked for (empty on success).
    static std::vector<KitDevice> GetExcelItemsFromDm(std::string path, std::string* failure = nullptr);

    // The current document, null when there is none. A window keeps it only to
    // tell later whether the drawing it was opened for is still the current one.
    static AcApDocument* CurrentDocument();
    // The full file name of the current document, empty when there is none.
    static QString CurrentDrawingFile();
};
