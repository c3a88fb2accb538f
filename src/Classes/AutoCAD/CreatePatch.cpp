/*
 * Builds a patch panel by filling a PanelRows::Panel description and handing it to
 * PanelRows::DrawPanel, which calls the row lambda once per row. The lambda holds copies of the
 * UTF-8 texts, the width setting and the start number, so the QString arguments are not needed
 * once the description is built. Only the layer set is captured by reference. Each row draws a
 * numbered connector pair through DrawConnectors and then the seven attributes named in
 * attributeTags.
 */
#include "Classes/AutoCAD/CreatePatch.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/PanelRows.h"
#include "GUI/appsettings.h"

#include <algorithm>

namespace {

// The builder's own settings object, made on first use (the settings store
// finds its file from the user's folders, which are not in place at load time).
AppSettings& appSettingsPanels1()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

void DrawConnectors(double width, std::vector<AcDbEntity*>& entities, const std::string& labelA,
                    const std::string& labelB, int number)
{
    PanelRows::DrawFullRow(width, entities, labelA, labelB, number, PanelRows::PatchLayers());
}

void CreatePatch::CreatePatchPanel(QString sysname, QString startNumber, QString connectorType, QString directionA,
                                   QString directionB, QString system, QString depth, QString width, QString height,
                                   QString quantity, bool checkDuplicates)
{
    const PanelRows::Layers& layers = PanelRows::PatchLayers();
    const int first = PanelRows::StartNumber(startNumber);
    const double w = appSettingsPanels1().PatchPanelWidth();

    PanelRows::Panel panel;
    panel.sysname = sysname;
    // A quantity that StartNumber reads as zero or less still gives one row.
    panel.rows = std::max(1, PanelRows::StartNumber(quantity));
    panel.checkDuplicates = checkDuplicates;
    // Five layers in this order: border, number, direction, name, conn.
    panel.layers = {layers.border, layers.number, layers.direction, layers.name, layers.conn};
    panel.attributeTags = {L"PATCHNAME", L"QUANTITY", L"LOCATION", L"TYPE", L"PATCHHEIGHT", L"PATCHWIDTH",
                           L"PATCHDEPTH"};
    using PanelRows::DepthText;
    using PanelRows::Utf8;
    const std::string name = Utf8(sysname);
    const std::string a = Utf8(directionA), b = Utf8(directionB), type = Utf8(connectorType);
    const std::string depthText = Utf8(DepthText(depth, system));
    const std::string widthText = Utf8(width), heightText = Utf8(height), quantityText = Utf8(quantity);
    // The row argument is the panel's row index. With start number 5, the row with index 2 gets
    // port number 7.
    panel.drawRow = [=, &layers](int row, std::vector<AcDbEntity*>& entities) {
        DrawConnectors(w, entities, a, b, first + row);
        // Every attribute except TYPE uses this anchor. TYPE sits lower, on the connector layer,
        // and in smaller text.
        const AcGePoint3d at(-1, -1.8, 0);
        entities.push_back(CommonMethods::AttributeAdd(at, layers.name, "PATCHNAME", name, 1.8, false));
        entities.push_back(CommonMethods::AttributeAdd(at, layers.name, "LOCATION", "", 1.8, true));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "QUANTITY", quantityText, 1.8, true));
        // The TYPE position follows the row width. For a width of 13 it is x = -(13 + 6) / 2 + 0.9
        // = -8.6, at y = -4.
        entities.push_back(CommonMethods::AttributeAddRight(AcGePoint3d(-(w + 6) / 2 + 0.9, -4, 0), layers.conn,
                                                            "TYPE", type, 1.5, false));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "PATCHHEIGHT", heightText, 1.8, true));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "PATCHWIDTH", widthText, 1.8, true));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "PATCHDEPTH", depthText, 1.8, true));
    };
    PanelRows::DrawPanel(panel);
}
