/*
 * Edits which of four words ("Sysname", "Power", "Location", "IP Address") each of four text slots
 * of a device block shows, and a per-slot flag, all kept in one AppSettings object shared by every
 * instance of this widget. UpdateButtons copies the stored values into the form. Every radio click
 * or check-box change runs UpdateBlock, which reads the form, makes the four words distinct,
 * stores them, moves the radios to what was stored and redraws. DrawBlock paints the preview from
 * the settings, not from the form. The third comm slot has no radios: it always gets the word the
 * other three leave free.
 */
#include "GUI/kuvo/blockconfiguratorwidget.h"

#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "ui_blockconfiguratorwidget.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>

namespace {

// A function-local static, built on the first call; every BlockConfiguratorWidget reads and writes
// this same object, so two open forms share one state.
AppSettings& blockConfiguratorSettings()
{
    static AppSettings settings;
    return settings;
}

// The index of each word matches the argument order of Chosen, and FirstFree hands words out in
// this order.
const QStringList& Words()
{
    static const QStringList words{"Sysname", "Power", "Location", "IP Address"};
    return words;
}

// Returns the word of the first checked button, tried in the order sysname, power, location, ip,
// or an empty string when none is checked. Every pointer must be non-null.
QString Chosen(QRadioButton* sysname, QRadioButton* power, QRadioButton* location, QRadioButton* ip)
{
    const QRadioButton* buttons[] = {sysname, power, location, ip};
    for (int i = 0; i < 4; ++i) {
        if (buttons[i]->isChecked())
            return Words().at(i);
    }
    return {};
}

// Example: used {"Power", "Sysname"} gives "Location". An empty string comes back only when all
// four words are taken.
QString FirstFree(const QStringList& used)
{
    for (const QString& word : Words()) {
        if (!used.contains(word))
            return word;
    }
    return {};
}

}  // namespace

// The form and the preview show the stored state as soon as the widget is built: first the theme,
// then the radios and boxes, then the drawing.
BlockConfiguratorWidget::BlockConfiguratorWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::BlockConfiguratorWidget), scene_(nullptr)
{
    ui->setupUi(this);
    scene_ = new QGraphicsScene(this);
    DolviThemes::applyTheme(blockConfiguratorSettings());
    ui->graphicsView->setScene(scene_);
    UpdateButtons();
    DrawBlock();
}

BlockConfiguratorWidget::~BlockConfiguratorWidget()
{
    delete ui;
}

// The match is exact and case-sensitive; any other value, including an empty one, leaves the group
// as it was. setChecked does not emit clicked, so this never re-enters UpdateBlock through the
// radio slots.
void BlockConfiguratorWidget::SetRadioValue(QRadioButton* sysname, QRadioButton* power, QRadioButton* location,
                                            QRadioButton* ip, const QString& value)
{
    if (value == QLatin1String("Sysname"))
        sysname->setChecked(true);
    else if (value == QLatin1String("Power"))
        power->setChecked(true);
    else if (value == QLatin1String("Location"))
        location->setChecked(true);
    else if (value == QLatin1String("IP Address"))
        ip->setChecked(true);
}

// The radios need no blocker, because their slots listen to clicked, which setChecked does not
// emit. Comm3 has only its check box, since its word is derived.
void BlockConfiguratorWidget::UpdateButtons()
{
    AppSettings& s = blockConfiguratorSettings();
    const QString a1 = s.attribute1(), c1 = s.comm1(), c2 = s.comm2();
    const bool h1 = s.attribute1Visible(), hc1 = s.comm1Visible(), hc2 = s.comm2Visible(), hc3 = s.comm3Visible();
    // Loading shows the stored state; it must not store it back.
    const QSignalBlocker b1(ui->Attribute1HiddenCheckBox), b2(ui->Comm1HiddenCheckBox),
        b3(ui->Comm2HiddenCheckBox), b4(ui->Comm3HiddenCheckBox);
    SetRadioValue(ui->Attribute1SysnameRbtn, ui->Attribute1PowerRbtn, ui->Attribute1SLocationRbtn,
                  ui->Attribute1IpRbtn, a1);
    ui->Attribute1HiddenCheckBox->setChecked(h1);
    SetRadioValue(ui->Comm1SysnameRbtn, ui->Comm1PowerRbtn, ui->Comm1LocationRbtn, ui->Comm1IpRbtn, c1);
    ui->Comm1HiddenCheckBox->setChecked(hc1);
    SetRadioValue(ui->Comm2SysnameRbtn, ui->Comm2PowerRbtn, ui->Comm2LocationRbtn, ui->Comm2IpRbtn, c2);
    ui->Comm2HiddenCheckBox->setChecked(hc2);
    ui->Comm3HiddenCheckBox->setChecked(hc3);
}

// Example: Attribute1 "Power", Comm1 "Power", Comm2 none. a = "Power". c1 repeats it, so it
// becomes FirstFree = "Sysname". c2 is empty and becomes "Location". c3 is "IP Address". An
// earlier slot always keeps its word.
void BlockConfiguratorWidget::UpdateBlock()
{
    QString a = Chosen(ui->Attribute1SysnameRbtn, ui->Attribute1PowerRbtn, ui->Attribute1SLocationRbtn,
                       ui->Attribute1IpRbtn);
    QString c1 = Chosen(ui->Comm1SysnameRbtn, ui->Comm1PowerRbtn, ui->Comm1LocationRbtn, ui->Comm1IpRbtn);
    QString c2 = Chosen(ui->Comm2SysnameRbtn, ui->Comm2PowerRbtn, ui->Comm2LocationRbtn, ui->Comm2IpRbtn);
    QStringList used;
    // With nothing chosen, Attribute1 falls back to the first word, "Sysname".
    if (a.trimmed().isEmpty())
        a = Words().first();
    used << a;
    if (c1.trimmed().isEmpty() || used.contains(c1))
        c1 = FirstFree(used);
    used << c1;
    if (c2.trimmed().isEmpty() || used.contains(c2))
        c2 = FirstFree(used);
    used << c2;
    // a, c1 and c2 are always three different words out of four, so this is never empty.
    const QString c3 = FirstFree(used);

    AppSettings& s = blockConfiguratorSettings();
    s.setAttribute1(a);
    s.setComm1(c1);
    s.setComm2(c2);
    s.setComm3(c3);
    s.setAttribute1Visible(ui->Attribute1HiddenCheckBox->isChecked());
    s.setComm1Visible(ui->Comm1HiddenCheckBox->isChecked());
    s.setComm2Visible(ui->Comm2HiddenCheckBox->isChecked());
    s.setComm3Visible(ui->Comm3HiddenCheckBox->isChecked());

    // A duplicate choice visibly jumps to the word that was actually assigned, so the form never
    // shows two slots with one word.
    SetRadioValue(ui->Attribute1SysnameRbtn, ui->Attribute1PowerRbtn, ui->Attribute1SLocationRbtn,
                  ui->Attribute1IpRbtn, a);
    SetRadioValue(ui->Comm1SysnameRbtn, ui->Comm1PowerRbtn, ui->Comm1LocationRbtn, ui->Comm1IpRbtn, c1);
    SetRadioValue(ui->Comm2SysnameRbtn, ui->Comm2PowerRbtn, ui->Comm2LocationRbtn, ui->Comm2IpRbtn, c2);
    DrawBlock();
}

// The outline spans x 30–160 and y 20–270. All texts are centred on x = 95: Attribute1 above the
// top, Comm1 just inside the bottom, and Comm2 and Comm3 below it. Each slot's stored flag becomes
// DrawText's hidden argument.
void BlockConfiguratorWidget::DrawBlock()
{
    scene_->clear();
    scene_->addRect(30, 20, 130, 250, QPen(Qt::gray), Qt::NoBrush);
    AppSettings& s = blockConfiguratorSettings();
    const double x = 30 + 130 / 2.0;
    DrawText(x, -10, s.attribute1(), "Center", s.attribute1Visible());
    DrawText(x, 250 - 10, s.comm1(), "Center", s.comm1Visible());
    DrawText(x, 250 + 15, s.comm2(), "Center", s.comm2Visible());
    DrawText(x, 250 + 35, s.comm3(), "Center", s.comm3Visible());
}

// The font is set before the width is measured, so centring uses the 18-point width. "Right" puts
// the right edge at x, "Center" centres on x, and anything else puts the left edge at x.
void BlockConfiguratorWidget::DrawText(double x, double y, const QString& text, const QString& align, bool hidden)
{
    QGraphicsTextItem* item = scene_->addText(text);
    QFont font = item->font();
    font.setPointSize(18);
    item->setFont(font);
    const double w = item->boundingRect().width();
    if (align == QLatin1String("Right"))
        item->setPos(x - w, y);
    else if (align == QLatin1String("Center"))
        item->setPos(x - w / 2, y);
    else
        item->setPos(x, y);
    if (hidden)
        item->setOpacity(0.5);
}

// Every radio click and every check-box state change stores the whole form. During UpdateButtons
// the check-box slots stay silent because of the signal blockers.
void BlockConfiguratorWidget::on_Attribute1SysnameRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Attribute1PowerRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Attribute1SLocationRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Attribute1IpRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm1SysnameRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm1PowerRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm1LocationRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm1IpRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm2SysnameRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm2PowerRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm2LocationRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm2IpRbtn_clicked() { UpdateBlock(); }
void BlockConfiguratorWidget::on_Attribute1HiddenCheckBox_stateChanged(int) { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm1HiddenCheckBox_stateChanged(int) { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm2HiddenCheckBox_stateChanged(int) { UpdateBlock(); }
void BlockConfiguratorWidget::on_Comm3HiddenCheckBox_stateChanged(int) { UpdateBlock(); }
