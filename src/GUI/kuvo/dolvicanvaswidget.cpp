/*
 * Draws one device's schematic into a scene owned by this widget and shown in a view it lays out.
 * drawDevice clears the scene. It then either shows the reason BlockCalculations refuses the
 * connector lists, or reads the inputs and outputs through BlockCalculations::GetConnectors and
 * draws the frame, a tick per counted connector, the names and labels, and the device texts. The
 * tick pass and the text pass count rows the same way, so each text lines up with its tick. pitch_
 * survives between calls.
 */
#include "GUI/kuvo/dolvicanvaswidget.h"

#include "GUI/blockcalculations.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kFrameWidth = 130;

// A connector's count as drawn: its digits read as a decimal number, 0 otherwise.
int CountOf(const Connector& connector)
{
    bool ok = false;
    const int count = connector.Count.toInt(&ok);
    return ok && count > 0 ? count : 0;
}

// Both Name and Label must be "SPACE"; if only one of them is, the connector is drawn as an
// ordinary one.
bool IsSpaceRow(const Connector& connector)
{
    return connector.Name == QLatin1String("SPACE") && connector.Label == QLatin1String("SPACE");
}

// With count 3 the labels are "Label 01", "Label 02" and "Label 03". rightJustified does not
// truncate, so row 100 reads "Label 100".
QString RowLabel(const Connector& connector, int count, int k)
{
    if (count < 2)
        return connector.Label;
    return connector.Label + " " + QString::number(k).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

DolviCanvasWidget::DolviCanvasWidget(QWidget* parent)
    : QWidget(parent), view(new QGraphicsView(this)), scene(new QGraphicsScene(this))
{
    view->setRenderHint(QPainter::Antialiasing);
    view->setScene(scene);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
}

void DolviCanvasWidget::drawText(double x, double y, const QString& text, const QString& alignment)
{
    QGraphicsTextItem* item = scene->addText(text);
    QFont font = item->font();
    font.setPointSize(8);
    item->setFont(font);
    const double w = item->boundingRect().width();
    if (alignment == QLatin1String("Right"))
        item->setPos(x - w, y);
    else if (alignment == QLatin1String("Center"))
        item->setPos(x - w / 2, y);
    else
        item->setPos(x, y);
}

// With addSpace the frame moves 30 right and the pitch becomes 25 for this and every later draw,
// even ones without addSpace.
void DolviCanvasWidget::drawDevice(const Device& dv, const QList<QString>& typesOfSignal, bool addSpace)
{
    scene->clear();
    const double x0 = addSpace ? 30 : 0;
    if (addSpace)
        pitch_ = 25;
    const double P = pitch_;

    const QString refusal = BlockCalculations::DeviceConnectorsRefusal(dv);
    if (!refusal.isEmpty()) {
        // Drawing lists the reader refuses would mean thousands of rows; the
        // reason is what the user needs to see.
        drawText(x0, 0, QString::fromStdString(dv.Manuf) + " " + QString::fromStdString(dv.Mod), "Left");
        drawText(x0, 20, refusal, "Left");
        scene->setSceneRect(scene->itemsBoundingRect());
        return;
    }
    const QList<Connector> inputs = BlockCalculations::GetConnectors(QString::fromStdString(dv.INs), typesOfSignal);
    const QList<Connector> outputs = BlockCalculations::GetConnectors(QString::fromStdString(dv.OUTs), typesOfSignal);
    // The frame is n + 2 rows tall. Example: n = 4 at pitch 15 gives a height of 90.
    const int n = BlockCalculations::BlockHeight(inputs, outputs, true);
    const QPen gray(Qt::gray, 1);

    scene->addRect(x0, 20, kFrameWidth, P * (n + 2), gray, Qt::NoBrush);
    drawText(x0 + 70, 5, QString::fromStdString(dv.Sysname), "Center");

    // The tick of row r sits at y = r·P + 41. A spacer uses one row and draws nothing; a connector
    // with count 3 draws ticks on three rows in a row.
    auto ticks = [&](const QList<Connector>& list, double from, double to) {
        int r = 0;
        for (const Connector& c : list) {
            if (IsSpaceRow(c)) {
                ++r;
                continue;
            }
            for (int k = CountOf(c); k > 0; --k, ++r)
                scene->addLine(from, r * P + 41, to, r * P + 41, gray);
        }
    };
    ticks(inputs, x0 - 15, x0);
    ticks(outputs, x0 + kFrameWidth, x0 + kFrameWidth + 15);

    drawText(x0 + 70, 17, QString::fromStdString(dv.Manuf), "Center");
    drawText(x0 + 70, 25, QString::fromStdString(dv.Mod), "Center");
    drawText(x0 + 70, P * (n + 2) + 5, QString::number(dv.Power, 'g', 6) + " W", "Center");

    // The name sits at r·P + 27 and the label at r·P + 33, just above the tick at r·P + 41.
    auto texts = [&](const QList<Connector>& list, double nameX, const QString& nameAlign, double labelX,
                     const QString& labelAlign) {
        int r = 0;
        for (const Connector& c : list) {
            // A spacer takes one row in both passes, whatever count it carries.
            if (IsSpaceRow(c)) {
                ++r;
                continue;
            }
            const int count = CountOf(c);
            for (int k = 1; k <= count; ++k, ++r) {
                drawText(nameX, r * P + 27, c.Name, nameAlign);
                drawText(labelX, r * P + 33, RowLabel(c, count, k), labelAlign);
            }
        }
    };
    // Input names are right-aligned outside the left edge and their labels sit inside it; outputs
    // mirror this on the right.
    texts(inputs, x0 - 5, "Right", x0 + 5, "Left");
    texts(outputs, x0 + kFrameWidth + 5, "Left", x0 + kFrameWidth - 5, "Right");

    // The scene rect fits whatever was drawn, including the refusal texts.
    scene->setSceneRect(scene->itemsBoundingRect());
}
