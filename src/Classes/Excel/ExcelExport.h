#pragma once
// The equipment and cable lists as Excel workbooks: one worksheet, a bold sky
// blue header row, every cell a bordered string cell, each column as wide as
// its longest text plus 2.
//
// The Create... entries ask for the file name with a save dialog and tell the
// user when the workbook could not be written; the Write... entries take the
// file name and only report. libxlsxwriter runs under the C numeric locale, so
// a user locale with a decimal comma never reaches the workbook's XML.
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

// How one export ended.
struct ExcelExportResult {
    bool written = false;
    QString error;  // when not written: what went wrong, for the user
};

class ExcelExport {
public:
    ExcelExport() = delete;

    // Asks for a file ("Save Excel-file", proposed "<home>/CableList.xlsx") and
    // writes the sheet "Cables". Cancelling writes nothing and says nothing.
    static void CreateExcelCableList(QList<CableItem>& list, QWidget* parent);

    // Asks for a file (proposed "<home>/EquipmentList.xlsx"), reads the library
    // parameters of the shared parameters database and the project attributes of
    // databasePath, and writes the sheet "Equipment".
    // storedByName: the name each row's values are kept under until the
    // drawing's next save, when not its own (see ExportEquipmentList).
    static void CreateExcelEquipmentList(QList<EquipmentItem>& items, QString databasePath, QWidget* parent,
                                         const QMap<QString, QString>& storedByName = {});

    // ---- without a dialog

    static ExcelExportResult WriteCableList(const QList<CableItem>& list, const QString& file);

    // Fills every item's Parameters (library rows of its manufacturer and model)
    // and ProjectAttributes (project rows of its manufacturer, model and system
    // name). Each database is read once, in one connection; a missing file gives
    // no rows and is not created.
    static void FillParameters(QList<EquipmentItem>& items, const QString& libraryDatabase,
                               const QString& projectDatabase);

    // The names of the Parameters table in the order it yields them; none for a
    // missing file or table.
    static QStringList ParameterNames(const QString& database);

    // Writes items as they are: the ten fixed columns, one column per library
    // name filled from Parameters, one per project name from ProjectAttributes.
    static ExcelExportResult WriteEquipmentList(const QList<EquipmentItem>& items, const QStringList& libraryNames,
                                                const QStringList& projectNames, const QString& file);

    // WriteEquipmentList with ParameterNames of both databases, each row's
    // columns taken from the rows FillParameters would give it. Both databases
    // are read once; the items are left as they are. A project database that
    // exists but stays locked by another program past the busy timeout writes
    // no workbook: the result says why. A row's project values are those kept
    // under storedByName[its system name] when given (the name the saved file
    // gave its device), else under its own name.
    static ExcelExportResult ExportEquipmentList(const QList<EquipmentItem>& items, const QString& libraryDatabase,
                                                 const QString& projectDatabase, const QString& file,
                                                 const QMap<QString, QString>& storedByName = {});

    static const QStringList& CableHeaders();
    static const QStringList& EquipmentHeaders();  // the ten fixed ones
};
