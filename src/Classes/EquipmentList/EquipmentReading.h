#pragma once
// What the parts of the equipment list share: the kind names, how one block is
// read, and the readers of each kind. Private to src/Classes/EquipmentList.
#include "hostsdk.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"

#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/rack.h"

#include <QSet>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

class LibraryContext;

namespace EquipmentReading {

inline const QString kNotDolvi = QStringLiteral("not_dolvi");
inline const QString kDevice = QStringLiteral("Device");
inline const QString kPatchPanel = QStringLiteral("Patch Panel");
inline const QString kTerminationPanel = QStringLiteral("Termination Panel");
inline const QString kRack = QStringLiteral("Rack");
inline const QString kRackSide = QStringLiteral("Rack Side");
inline const QString kHardOption = QStringLiteral("Hard Option");
inline const QString kSoftOption = QStringLiteral("Soft Option");
inline const QString kPanelConnector = QStringLiteral("Panel Connector");
// What a device or option row shows when the library does not describe it.
inline const QString kNoDescription = QStringLiteral("Description");

// What a reading of a block fills in.
enum class Detail {
    Full,      // every field, with library data and measured rack widths
    Identity,  // only what the edits match and write by: Sysname, Type, Location, IP, InRack
};

// What a device row takes from its "MODEL" text and the library: the same for
// every block whose text reads the same within one operation.
struct ModelFields {
    QString manufacturer, model, description, width, height, depth;
};
using ModelFieldsByText = std::unordered_map<std::wstring, ModelFields>;

struct ReadContext {
    Detail detail = Detail::Full;
    // The operation's library; null for a reading made outside any operation,
    // which then asks the library for the one model it needs.
    LibraryContext* library = nullptr;
    // A list build collects the connector type of every termination-panel
    // drawing here; null for every other reading.
    std::vector<std::wstring>* connectors = nullptr;
    // A list build keeps the fields of each "MODEL" text here, so that a model
    // placed many times is split, looked up and formatted once; its rows then
    // share those texts. Null: every device is read on its own.
    ModelFieldsByText* models = nullptr;
    // A list build shares the texts of the fields that repeat from block to
    // block (location, power) through this. Null: each is converted on its own.
    CommonMethods::SharedTexts* sharedTexts = nullptr;
};

// Calls visit(id) for every entity lying directly in space, in its order; a
// null space means model space of the working database. The walk's status:
// eOk, eNoDatabase without a working database, or why the space could not be
// walked (nothing visited then).
template <typename Visit>
Acad::ErrorStatus ForEachEntityIn(AcDbBlockTableRecord* space, Visit&& visit)
{
    Acad::ErrorStatus es = Acad::eOk;
    if (space) {
        DrawingScopes::ForEachEntity(space, std::forward<Visit>(visit), &es);
        return es;
    }
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    if (!db)
        return Acad::eNoDatabase;
    DrawingScopes::ForEachModelSpaceEntity(db, std::forward<Visit>(visit), &es);
    return es;
}

// False when the name the block reader would take for the block (see
// ReadReference) is none of names; true when it may be one of them. Reads the
// block's attributes only as far as that needs: a device's own name settles it
// at once. An edit of a few rows passes over the other blocks with this
// instead of reading them.
bool MayBeNamed(AcDbBlockReference* reference, const QSet<QString>& names);

// The name ReadReference takes for a block whose attributes these are: the
// text of the first name tag it knows, in its order of kinds. Null when it
// finds none (the block is not one of the program's).
const std::wstring* DecidingName(const StaticGeometry::BlockAttributes& attributes);

// The block reader: what the block is and what it says (see HandleItem).
EquipmentItem ReadItem(const AcDbObjectId& id, const ReadContext& context);
// The same of a reference the caller holds open, its attributes read.
EquipmentItem ReadReference(AcDbBlockReference* reference, const StaticGeometry::BlockAttributes& attributes,
                            const ReadContext& context);

// A block's attributes, read once for all the tags a reader asks.
using Attributes = StaticGeometry::BlockAttributes;

// The readers of one kind, given the deciding name, the open reference and its
// attributes.
EquipmentItem ReadDevice(const QString& sysname, AcDbBlockReference* reference, const Attributes& attributes,
                         const ReadContext& context);
EquipmentItem ReadPatchPanel(const QString& name, AcDbBlockReference* reference, const Attributes& attributes,
                             const ReadContext& context);
EquipmentItem ReadTerminationPanel(const QString& name, AcDbBlockReference* reference, const Attributes& attributes,
                                   const ReadContext& context);
EquipmentItem ReadRack(const QString& name, AcDbBlockReference* reference, const Attributes& attributes,
                       const ReadContext& context);

// The text of the attribute tagged exactly tag; "not_found" when there is none.
QString Attribute(const Attributes& attributes, const wchar_t* tag);
// The same text, taken from the operation's shared texts when it has them.
QString SharedAttribute(const Attributes& attributes, const wchar_t* tag, const ReadContext& context);
// True when the block carries an attribute tagged exactly tag.
bool Carries(const Attributes& attributes, const wchar_t* tag);
// Numbers shown in the list: general format, six significant digits.
QString FormatNumber(double value);

}  // namespace EquipmentReading
