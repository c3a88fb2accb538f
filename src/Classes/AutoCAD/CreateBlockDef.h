#pragma once
// The block definition of one device: border, one row per physical connector
// (type text, description, stub; inputs left, outputs right), the constant maker
// and model texts, and the attribute definitions SYSNAME, LOCATION, IP, MODEL,
// the chosen options, POWER and USER. The equipment list, block inspection and
// connector picking read these blocks back, so their geometry and tags are a
// contract: change them only together with those readers.
#include "hostsdk.h"

#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

// Why a definition could not be built; nothing of it is left in the drawing.
class BlockBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds a new, uniquely named definition of the device in db and returns its id.
// askOptions: the options dialogs choose the options among the model's library
// options; otherwise the given lists are used as they are. The caller holds the
// document lock and has created the device's layers; the layers of connector
// types that chosen hard options add are created here. Throws BlockBuildError
// (or another std::exception) with nothing added to the block table.
AcDbObjectId createBlockDef(AcDbDatabase* db, Device device, QList<QString> filter,
                            std::vector<HardOption> hardOptions, std::vector<SoftOption> softOptions,
                            bool askOptions);

// A connector list with an option's list added: "No" adds nothing, a list that
// was "No" or empty is replaced. The block builder adds each chosen hard
// option's rows to the device's own this way.
std::string MergeConnectorList(const std::string& device, const std::string& option);

// The constant MANUFACTURER and MODEL texts inside the border, new and not in any
// database: the caller appends or deletes them.
std::vector<AcDbEntity*> mod_manuf_attribute(AcDbDatabase* db, const Device& device);

// One connector text, new and owned by the caller. side "IN"/"OUT", kind
// "Type"/"Description". A layer the drawing lacks is reported on the command line
// and the text keeps the default layer.
AcDbAttributeDefinition* AddAttributeDefinition(const std::string& layer, double height, const AcGePoint3d& point,
                                                const std::string& side, const std::string& tag,
                                                const std::string& text, const std::string& kind);

// The stub line of one connector row, new and owned by the caller; empty for a
// side other than "IN" and "OUT".
std::vector<AcDbEntity*> ConnectorLines(const QString& type, const QString& side, int row, int spaceHeight,
                                        double halfWidth);

// n in decimal, padded with 0 on the left to at least width characters.
std::string formatNumber(int n, int width);

// UTF-8 to a host string whatever the process locale; bytes that are not UTF-8
// become U+FFFD. Empty for an empty text.
std::wstring utf8_to_wstr(const std::string& text);
// UTF-8 to a host string; "[INVALID UTF-8]" when the text is not UTF-8.
std::wstring utf8_to_wstring(const std::string& text);

// The id of the named text style of db; null when there is none.
AcDbObjectId getTextStyleId(const wchar_t* name, AcDbDatabase* db);

// The base of the block names of a device: maker + "_" + model with every
// character the host refuses in a block name replaced by "_".
QString DeviceBlockBaseName(const std::string& manufacturer, const std::string& model);
