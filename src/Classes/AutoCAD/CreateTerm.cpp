/*
 * Builds termination and single-pole panels the same way as patch panels: it fills a
 * PanelRows::Panel and lets PanelRows::DrawPanel call the row lambda for each row. The kind
 * decides the cell. "SinglePole" draws the narrow left cell at a fixed width of 14 and leaves out
 * the direction layer. Any other kind draws full rows at the TerminationPanelWidth setting. The
 * row count is the connector count, and row i takes its TYPE from the i-th connector, so rows and
 * types stay aligned by index.
 */
#include "Classes/AutoCAD/CreateTerm.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/PanelRows.h"
#include "GUI/appsettings.h"

namespace {

// The builder's own settings object, made on first use (see CreatePatch).
AppSettings& appSettingsTermPanels()
{
    static AppSettings settings;
    return settings;
}

// Single-pole cells have one fixed width, whatever the setting says.
constexpr double kSinglePoleWidth = 14.0;
// The TYPE text of a single-pole cell stands as for a row of width 13.
constexpr double kSinglePoleTypeOffset = 19.0;

}  // namespace

void DrawConnectorTerm(double width, std::vector<AcDbEntity*>& entities, const std::string& labelA,
                       const std::string& labelB, int number)
{
    PanelRows::DrawFullRow(width, entities, labelA, labelB, number, PanelRows::TermLayers());
}

void DrawConnectorSinglePole(double width, std::vector<AcDbEntity*>& entities, int number)
{
    PanelRows::DrawLeftCell(width, entities, number, PanelRows::TermLayers());
}

void CreateTerm::CreateTermPanel(QString kind, QString sysname, QString startNumber, QList<QString> connectors,
                                 QString directionA, QString directionB, QString system, QString depth, QString width,
                                 QString height, bool checkDuplicates)
{
    // With an empty list nothing is read or drawn; otherwise the panel would have zero rows and an
    // empty types list.
    if (connectors.isEmpty())
        return;
    const PanelRows::Layers& layers = PanelRows::TermLayers();
    const bool singlePole = kind == QLatin1String("SinglePole");
    // The setting is read only for full rows; single-pole cells ignore it.
    const double w = singlePole ? kSinglePoleWidth : appSettingsTermPanels().TerminationPanelWidth();
    // o is the width used to place the TYPE text. Full rows use w + 6, as patch rows do.
    // Single-pole cells use 19 instead of 14 + 6 = 20.
    const double o = singlePole ? kSinglePoleTypeOffset : w + 6;
    const int first = PanelRows::StartNumber(startNumber);

    PanelRows::Panel panel;
    panel.sysname = sysname;
    panel.rows = static_cast<int>(connectors.size());
    panel.checkDuplicates = checkDuplicates;
    // Single-pole panels end up with four layers (border, number, name, conn); full rows get five,
    // with direction third.
    panel.layers = {layers.border, layers.number};
    if (!singlePole)
        panel.layers.push_back(layers.direction);
    panel.layers.push_back(layers.name);
    panel.layers.push_back(layers.conn);
    panel.attributeTags = {L"TERMNAME", L"TYPE", L"LOCATION", L"FULL DESCRIPTION", L"TERMHEIGHT", L"TERMWIDTH",
                           L"TERMDEPTH"};

    // Each connector is followed by a comma, the last one included: {"RJ45", "BNC"} gives
    // "RJ45,BNC,".
    QString full;
    for (const QString& connector : connectors)
        full += connector + QLatin1Char(',');
    using PanelRows::DepthText;
    using PanelRows::Utf8;
    // One UTF-8 type per connector, indexed by row inside the lambda.
    std::vector<std::string> types;
    for (const QString& connector : connectors)
        types.push_back(Utf8(connector));
    const std::string name = Utf8(sysname), fullText = Utf8(full);
    const std::string a = Utf8(directionA), b = Utf8(directionB);
    const std::string depthText = Utf8(DepthText(depth, system));
    const std::string widthText = Utf8(width), heightText = Utf8(height);
    // Captures copies of every text plus singlePole, w, o and first. Only layers is captured by
    // reference.
    panel.drawRow = [=, &layers](int row, std::vector<AcDbEntity*>& entities) {
        if (singlePole)
            DrawConnectorSinglePole(w, entities, first + row);
        else
            DrawConnectorTerm(w, entities, a, b, first + row);
        const AcGePoint3d at(-1, -1.8, 0);
        entities.push_back(CommonMethods::AttributeAdd(at, layers.name, "TERMNAME", name, 1.8, false));
        entities.push_back(CommonMethods::AttributeAdd(at, layers.name, "LOCATION", "", 1.8, true));
        // For a single-pole cell, x = -19 / 2 + 0.9 = -8.6. For a full row of width w, x = -(w +
        // 6) / 2 + 0.9.
        entities.push_back(CommonMethods::AttributeAddRight(AcGePoint3d(-o / 2 + 0.9, -4, 0), layers.conn, "TYPE",
                                                            types[static_cast<size_t>(row)], 1.5, false));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "TERMHEIGHT", heightText, 1.8, true));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "TERMWIDTH", widthText, 1.8, true));
        // Every row carries the whole comma-joined list, not only its own connector.
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "FULL DESCRIPTION", fullText, 1.8, true));
        entities.push_back(CommonMethods::AttributeAddRight(at, layers.name, "TERMDEPTH", depthText, 1.8, true));
    };
    PanelRows::DrawPanel(panel);
}
