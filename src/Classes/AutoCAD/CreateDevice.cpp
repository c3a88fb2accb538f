/*
 * Places library devices as block references in the current drawing. DrawDevice locks the document
 * for the whole run and adds the layers first, because createBlockDef expects the device's layers
 * to exist. A non-interactive run builds one block with the given options. An interactive run
 * reads names from the naming dialog and passes each copy through CreateBlock. CreateBlock builds
 * a new definition, lets the user drag a reference, then adds the reference's attributes before
 * ApplyBlockConfigurator moves and hides them by the settings, so that order must stay.
 */
#include "Classes/AutoCAD/CreateDevice.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/CreateBlockDef.h"
#include "Classes/AutoCAD/DeviceNaming.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/Jigs/Jigs.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/blockcalculations.h"
#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"
#include "GUI/layers/layersmanager.h"

#include <QMessageBox>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

using DrawingScopes::OpenedObject;

namespace {

// The default layers, the user's own names and the device's connector types.
void AddPlacementLayers(const Device& device, const QList<QString>& filter)
{
    // Default layers, then the user's layer names, then one layer per connector type of the
    // device's inputs and outputs.
    AutoCADLayers::AddDefaultLayers();

    // The objects belong to this call and go with it.
    const QList<CustomLayer*> loaded = LayersManager::loadLayers();
    std::vector<std::unique_ptr<CustomLayer>> custom(loaded.begin(), loaded.end());
    std::vector<std::string> names;
    for (const auto& layer : custom)
        names.push_back(layer->layer().toUtf8().toStdString());
    AutoCADLayers::AddCustomLayers(names);

    // A set, so a type that appears on both sides or on several rows is passed to AddCustomLayers
    // only once.
    std::set<std::string> types;
    for (const std::string* list : {&device.INs, &device.OUTs})
        for (const Connector& c : BlockCalculations::GetConnectors(QString::fromStdString(*list), filter))
            types.insert(c.Type.toUtf8().toStdString());
    AutoCADLayers::AddCustomLayers({types.begin(), types.end()});
}

// The system names the drawing holds, read once per run. An empty name names
// nothing (option rows have none, and a device may be left unnamed), so it is
// never a duplicate of anything.
QSet<QString> NamesInDrawing()
{
    QSet<QString> names;
    for (const EquipmentItem& item : AutoCAD_Get::GetEquipmentList())
        if (!item.Sysname.isEmpty())
            names.insert(item.Sysname);
    return names;
}

void WarnDuplicate(const QString& name)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Duplicate element"),
                    QStringLiteral("The sysname ") + name + QStringLiteral(" already exists. Operation stopped"),
                    QMessageBox::Ok);
    box.exec();
}

// Which definitions become attributes of the reference: the device's own
// variable texts. Constant definitions (connector texts, maker and model) never
// do, whatever a connector happens to be called.
bool BecomesAttribute(const AcDbAttributeDefinition* definition, const std::wstring& modelText)
{
    // Constant definitions are rejected before their tag is looked at, so a connector text tagged
    // like a device field never becomes an attribute.
    if (definition->isConstant())
        return false;
    const std::wstring tag = definition->tagConst() ? definition->tagConst() : L"";
    // The MODEL definition qualifies only when its text equals maker + " " + model, the text built
    // in AddAttributes; for maker "M" and model "X1" that is "M X1".
    if (tag == L"MODEL")
        return modelText == (definition->textStringConst() ? definition->textStringConst() : L"");
    static const std::array<std::wstring, 5> plain = {L"SYSNAME", L"LOCATION", L"IP", L"POWER", L"USER"};
    if (std::find(plain.begin(), plain.end(), tag) != plain.end())
        return true;
    // rfind at position 0 is a prefix test, so tags such as "OPTION 3" and "HARD OPTION 1" both
    // qualify.
    return tag.rfind(L"HARD OPTION", 0) == 0 || tag.rfind(L"OPTION", 0) == 0;
}

// One attribute per qualifying definition, in the definition's order.
void AddAttributes(AcDbBlockReference* reference, AcDbObjectId definitionId, const Device& device)
{
    AcDbBlockTableRecord* rawDefinition = nullptr;
    // If the definition cannot be opened, the reference is left without attributes and the run
    // goes on.
    if (acdbOpenObject(rawDefinition, definitionId, AcDb::kForRead) != Acad::eOk)
        return;
    OpenedObject<AcDbBlockTableRecord> definition(rawDefinition);
    // appendAttribute needs the reference open for write.
    reference->upgradeOpen();

    const std::wstring modelText = AutoCADLayers::toAcString(device.Manuf + " " + device.Mod).kwszPtr();
    DrawingScopes::ForEachEntity(definition.get(), [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbAttributeDefinition> attributeDefinition(id, AcDb::kForRead);
        if (attributeDefinition.openStatus() != Acad::eOk
            || !BecomesAttribute(attributeDefinition.object(), modelText))
            return;
        auto attribute = std::make_unique<AcDbAttribute>();
        // The reference's block transform places the attribute where the reference's position,
        // scale and rotation put the definition.
        attribute->setAttributeFromBlock(attributeDefinition.object(), reference->blockTransform());
        attribute->setTextString(attributeDefinition->textStringConst());
        // A failed append skips only this definition, and the unique_ptr frees the attribute that
        // was not appended.
        if (reference->appendAttribute(attribute.get()) != Acad::eOk)
            return;  // the holder deletes it
        // Once appended, the reference owns the attribute, so the pointer is released rather than
        // deleted and only closed.
        attribute.release()->close();
    });
}

}  // namespace

AcString normalizeTag(QString value)
{
    QString tag = value.toUpper().trimmed();
    // The settings may say "IP ADDRESS" where the block's tag is "IP"; both name the same slot.
    if (tag == QLatin1String("IP ADDRESS"))
        tag = QStringLiteral("IP");
    return CommonMethods::formatQStringToAcString(tag);
}

int CreateDevice::DrawDevice(Device device, const QList<QString>& filter, bool checkUnique,
                             std::vector<HardOption> hardOptions, std::vector<SoftOption> softOptions,
                             bool interactive, QString quantity)
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return 0;
    if (device.Manuf.empty() || device.Mod.empty()) {
        acutPrintf(L"\nNo device to place: choose a manufacturer and a model from the library first.");
        return 0;
    }
    // The lock's scope covers every dialog and drag of the run, and each return below unlocks.
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return 0;

    AddPlacementLayers(device, filter);

    if (!interactive) {
        // The result of the build is ignored here; a non-interactive run always reports 0.
        CreateBlock(device, filter, std::move(hardOptions), std::move(softOptions), false);
        return 0;
    }

    QString sysname, number, copiesText, location;
    {
        // The dialog lives in its own scope so it is gone before the first drag starts.
        CheckUniqueNameMultiple dialog(QString::fromStdString(device.Sysname), false, quantity, false, nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        sysname = dialog.ReturnSysname();
        number = dialog.ReturnNumber();
        copiesText = dialog.ReturnQuantity();
        location = dialog.ReturnLocation();
    }
    // An invalid number or quantity stops the run before any block is built.
    const DeviceNaming naming = DeviceNaming::Read(number, copiesText);
    if (!naming.ok()) {
        CommonMethods::PrintLine(QStringLiteral("\n") + naming.error + QStringLiteral(" Nothing was placed."));
        return 0;
    }

    QSet<QString> taken;
    // Drawing names are read only when uniqueness is checked, and at most once per run.
    if (checkUnique)
        taken = NamesInDrawing();

    int placed = 0;
    // Named one at a time: a large quantity is no list held in memory.
    for (int copy = 0; copy < naming.copies; ++copy) {
        const QString name = naming.name(sysname, copy);
        // A duplicate stops the whole run, and copies already placed stay in the drawing.
        if (checkUnique && taken.contains(name)) {
            WarnDuplicate(name);
            break;
        }
        device.Sysname = name.toUtf8().toStdString();
        device.Location = location.toUtf8().toStdString();
        // Empty option lists with askOptions true, so each copy gets its options from the dialogs;
        // the options passed to DrawDevice are used only by non-interactive runs.
        const BlockResult result = CreateBlock(device, filter, {}, {}, true);
        // Failed stops the run, while Cancelled goes on to the next copy without counting it: with
        // 3 copies and the second drag cancelled, the result is 2.
        if (result == BlockResult::Failed)
            break;
        if (result == BlockResult::Placed) {
            ++placed;
            if (!name.isEmpty())
                taken.insert(name);
        }
    }
    return placed;
}

CreateDevice::BlockResult CreateDevice::CreateBlock(Device device, QList<QString> filter,
                                                    std::vector<HardOption> hardOptions,
                                                    std::vector<SoftOption> softOptions, bool askOptions)
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    AcDbObjectId definitionId;
    try {
        definitionId = createBlockDef(db, device, filter, std::move(hardOptions), std::move(softOptions), askOptions);
    } catch (const std::exception& error) {
        // A trailing period is added only if missing: "bad list" becomes "bad list.".
        QString reason = QString::fromUtf8(error.what());
        if (!reason.endsWith(QLatin1Char('.')))
            reason += QLatin1Char('.');
        CommonMethods::PrintLine(QStringLiteral("\nThe block of %1 %2 could not be built: %3")
                      .arg(QString::fromStdString(device.Manuf), QString::fromStdString(device.Mod), reason));
        return BlockResult::Failed;
    }

    OpenedObject<AcDbBlockReference> reference(DeviceJig::InsertBlockWithJig(definitionId));
    // A null reference means the drag was cancelled; the definition built above is not removed
    // here.
    if (!reference) {
        acutPrintf(L"\nOperation has been cancelled.");
        return BlockResult::Cancelled;
    }

    // Model space stays open for write while the reference changes, as the host
    // expects of an entity being completed in it.
    AcDbBlockTableRecord* rawSpace = nullptr;
    // If model space cannot be opened, the reference stays placed and counts as Placed, but it
    // gets no attributes and no configuration.
    if (CommonMethods::GetModelSpace(rawSpace, db, AcDb::kForWrite) != Acad::eOk)
        return BlockResult::Placed;
    OpenedObject<AcDbBlockTableRecord> space(rawSpace);

    AddAttributes(reference.get(), definitionId, device);
    // The open reference is passed so the configurator does not open it a second time.
    ApplyBlockConfigurator(reference->objectId(), reference.get());
    return BlockResult::Placed;
}

void CreateDevice::ApplyBlockConfigurator(AcDbObjectId referenceId, AcDbBlockReference* reference)
{
    AppSettings settings;
    // Index i in tags, hidden and points all describe the same slot: attribute1, then comm1 to
    // comm3.
    const std::array<AcString, 4> tags = {normalizeTag(settings.attribute1()), normalizeTag(settings.comm1()),
                                          normalizeTag(settings.comm2()), normalizeTag(settings.comm3())};
    const std::array<bool, 4> hidden = {settings.attribute1Visible(), settings.comm1Visible(),
                                        settings.comm2Visible(), settings.comm3Visible()};

    OpenedObject<AcDbBlockReference> opened;
    // A reference opened here is closed by the holder when the function returns.
    if (!reference) {
        AcDbBlockReference* raw = nullptr;
        if (acdbOpenObject(raw, referenceId, AcDb::kForWrite) != Acad::eOk)
            return;
        opened.reset(raw);
        reference = raw;
    }
    // A reference with no block table record is left as it is.
    if (reference->blockTableRecord().isNull())
        return;

    // d comes from the block's horizontal lines. With d = 20, slot 0 sits at y+3 and the other
    // slots at y−17, y−21 and y−24, all at the insertion x.
    const double d = StaticGeometry::GetYDistanceBetweenHorizontalLines(reference);
    const AcGePoint3d p = reference->position();
    const std::array<AcGePoint3d, 4> points = {AcGePoint3d(p.x, p.y + 3, p.z), AcGePoint3d(p.x, p.y - (d - 3), p.z),
                                               AcGePoint3d(p.x, p.y - d - 1, p.z),
                                               AcGePoint3d(p.x, p.y - d - 4, p.z)};

    std::unique_ptr<AcDbObjectIterator> iterator(reference->attributeIterator());
    for (; iterator && !iterator->done(); iterator->step()) {
        AcDbAttribute* rawAttribute = nullptr;
        // Attributes that cannot be opened for write are skipped without stopping the loop.
        if (acdbOpenObject(rawAttribute, iterator->objectId(), AcDb::kForWrite) != Acad::eOk)
            continue;
        OpenedObject<AcDbAttribute> attribute(rawAttribute);
        // The tag is upper-cased to match the normalized slot tags, and the break means an
        // attribute takes only the first slot whose setting matches it.
        const QString tag = CommonMethods::WideToQString(attribute->tagConst()).toUpper();
        const AcString upper = CommonMethods::formatQStringToAcString(tag);
        for (size_t slot = 0; slot < tags.size(); ++slot) {
            if (upper != tags[slot])
                continue;
            attribute->setAlignmentPoint(points[slot]);
            attribute->setInvisible(hidden[slot]);
            break;
        }
    }
}
