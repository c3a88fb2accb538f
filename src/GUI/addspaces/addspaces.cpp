#include "GUI/addspaces/addspaces.h"

#include "GUI/addspaces/addspaceleftui.h"
#include "GUI/addspaces/addspacerightui.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/blockcalculations.h"
#include "GUI/dolvithemes.h"
#include "GUI/kuvo/dolvicanvaswidget.h"
#include "core/CommandGuard.h"
#include "ui_addspaces.h"

#include <QGraphicsView>
#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// The signal-type filter of every expansion and of the preview: nothing fills
// it, so every connector type takes part.
const QList<QString> typesOfSignal;

// Set while one scroll bar moves the others, so that their own value changes
// do not move the first one back.
bool m_syncing = false;

// Built on first use: the settings store finds its file from the user's folders
// the first time a settings object is made.
AppSettings& addSpacesSettings()
{
    static AppSettings settings;
    return settings;
}

const Connector kSpacer{QStringLiteral("AudioA"), QStringLiteral("1"), QStringLiteral("SPACE"), QStringLiteral("SPACE")};

bool IsSpacerRow(const Connector& c)
{
    return c.Type == kSpacer.Type && c.Count == kSpacer.Count && c.Name == kSpacer.Name && c.Label == kSpacer.Label;
}

// The rows of one side, one per physical connector. False for a list the
// reader refuses: its rows are not known, so no operation may rewrite it (the
// preview shows the reason).
bool ReadRows(const std::string& list, QList<Connector>& rows)
{
    QString error;
    rows = BlockCalculations::GetConnectorsExpanded(QString::fromStdString(list), typesOfSignal, &error);
    return error.isEmpty();
}

std::string WriteRows(const QList<Connector>& rows)
{
    return BlockCalculations::GetStringFromConnectors(rows).toUtf8().toStdString();
}

// Moves each target to the same share of its range as the source has of its own.
void Synchronise(QScrollBar* source, QScrollBar* first, QScrollBar* second)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (source->minimum() < source->maximum()) {
        const double ratio =
            double(source->value() - source->minimum()) / double(source->maximum() - source->minimum());
        for (QScrollBar* target : {first, second}) {
            if (target->minimum() >= target->maximum())
                continue;
            const int t = target->minimum() + int(ratio * (target->maximum() - target->minimum()));
            if (std::abs(t - target->value()) > 1)
                target->setValue(t);
        }
    }
    m_syncing = false;
}

QScrollArea* NewColumn(QWidget* dialog, QWidget* content, Qt::LayoutDirection direction)
{
    auto* area = new QScrollArea(dialog);
    area->setWidget(content);
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLayoutDirection(direction);
    content->setLayoutDirection(Qt::LeftToRight);
    return area;
}

void EmptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* strip = item->widget()) {
            // Deferred: the strip whose button started this rebuild is still
            // delivering its signal.
            strip->hide();
            strip->deleteLater();
        }
        delete item;
    }
}

}  // namespace

AddSpaces::AddSpaces(Device const& device, QWidget* parent)
    : QDialog(parent), ui(new Ui_AddSpaces), device_(device)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(addSpacesSettings());

    for (QVBoxLayout* layout : {ui->leftPartLayout, ui->rightPartLayout}) {
        layout->setAlignment(Qt::AlignTop);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // The left column hugs the preview from its right edge.
    leftArea_ = NewColumn(this, ui->verticalLayoutWidget, Qt::RightToLeft);
    rightArea_ = NewColumn(this, ui->verticalLayoutWidget_2, Qt::LeftToRight);
    ui->DolviCanvas->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connectScrollBars();
    RedrawDevice();
}

AddSpaces::~AddSpaces()
{
    delete ui;
}

void AddSpaces::RedrawDevice()
{
    EmptyLayout(ui->leftPartLayout);
    EmptyLayout(ui->rightPartLayout);

    // Two lists that read may still ask for more connectors together than one
    // device may have: then neither side has rows to edit. The preview says why.
    QList<Connector> inputs, outputs;
    if (ReadRows(device_.INs, inputs) && ReadRows(device_.OUTs, outputs) &&
        !BlockCalculations::DeviceConnectorsRefusal(device_).isEmpty()) {
        inputs.clear();
        outputs.clear();
    }

    for (int i = 0; i < inputs.size(); ++i) {
        auto* strip = new addSpaceLeftUi(this);
        connect(strip, &addSpaceLeftUi::plusClicked, this, [this, i] { onLeftPlusClicked(i); });
        connect(strip, &addSpaceLeftUi::minusClicked, this, [this, i] { onLeftMinusClicked(i); });
        connect(strip, &addSpaceLeftUi::upClicked, this, [this, i] { onLeftUpClicked(i); });
        connect(strip, &addSpaceLeftUi::downClicked, this, [this, i] { onLeftDownClicked(i); });
        connect(strip, &addSpaceLeftUi::rightClicked, this, [this, i] { onLeftRightClicked(i); });
        ui->leftPartLayout->addWidget(strip);
    }
    for (int i = 0; i < outputs.size(); ++i) {
        auto* strip = new addspacerightui(this);
        connect(strip, &addspacerightui::plusClicked, this, [this, i] { onRightPlusClicked(i); });
        connect(strip, &addspacerightui::minusClicked, this, [this, i] { onRightMinusClicked(i); });
        connect(strip, &addspacerightui::upClicked, this, [this, i] { onRightUpClicked(i); });
        connect(strip, &addspacerightui::downClicked, this, [this, i] { onRightDownClicked(i); });
        connect(strip, &addspacerightui::leftClicked, this, [this, i] { onRightLeftClicked(i); });
        ui->rightPartLayout->addWidget(strip);
    }

    const int left = 26 * int(inputs.size());
    const int right = 26 * int(outputs.size());
    const int content = std::max(left, right);
    const QRect g = ui->DolviCanvas->geometry();
    const int visible = std::min(content, g.height() - 38);
    ui->verticalLayoutWidget->setMinimumHeight(content);
    ui->verticalLayoutWidget_2->setMinimumHeight(content);

    const int y = g.top() + (g.height() - visible) / 2;
    leftArea_->setGeometry(g.left() - 184, y, 180, visible);
    rightArea_->setGeometry(g.right() + 4, y, 180, visible);

    ui->DolviCanvas->drawDevice(device_, typesOfSignal, true);
    connectScrollBars();
}

void AddSpaces::connectScrollBars()
{
    if (!leftArea_ || !rightArea_ || !ui->DolviCanvas || !ui->DolviCanvas->view)
        return;
    QScrollBar* left = leftArea_->verticalScrollBar();
    QScrollBar* right = rightArea_->verticalScrollBar();
    QScrollBar* preview = ui->DolviCanvas->view->verticalScrollBar();
    if (!left || !right || !preview)
        return;
    for (QScrollBar* bar : {left, right, preview})
        disconnect(bar, nullptr, this, nullptr);
    connect(left, &QScrollBar::valueChanged, this, [=] { Synchronise(left, right, preview); });
    connect(right, &QScrollBar::valueChanged, this, [=] { Synchronise(right, left, preview); });
    connect(preview, &QScrollBar::valueChanged, this, [=] { Synchronise(preview, left, right); });
}

// ---- row operations, the same on both sides

namespace {

bool InsertSpacer(std::string& list, int i)
{
    QList<Connector> rows;
    if (!ReadRows(list, rows) || i < 0 || i > rows.size())
        return false;
    rows.insert(i, kSpacer);
    list = WriteRows(rows);
    return true;
}

bool RemoveSpacer(std::string& list, int i)
{
    QList<Connector> rows;
    if (!ReadRows(list, rows) || i < 0 || i >= rows.size() || !IsSpacerRow(rows.at(i)))
        return false;
    rows.removeAt(i);
    list = WriteRows(rows);
    return true;
}

// Swaps rows i and j when both exist; the side is written back in expanded form
// either way.
bool SwapRows(std::string& list, int i, int j)
{
    QList<Connector> rows;
    if (!ReadRows(list, rows))
        return false;
    if (i >= 0 && j >= 0 && i < rows.size() && j < rows.size())
        rows.swapItemsAt(i, j);
    list = WriteRows(rows);
    return true;
}

// Takes row i of one side and appends it to the other. `from` and `to` are
// the inputs and outputs in either order.
bool MoveAcross(std::string& from, std::string& to, int i)
{
    QList<Connector> source, target;
    if (!ReadRows(from, source) || !ReadRows(to, target) || i < 0 || i >= source.size())
        return false;
    target.append(source.takeAt(i));
    to = WriteRows(target);
    from = WriteRows(source);
    return true;
}

}  // namespace

void AddSpaces::onLeftPlusClicked(int i)
{
    if (InsertSpacer(device_.INs, i))
        RedrawDevice();
}

void AddSpaces::onLeftMinusClicked(int i)
{
    if (RemoveSpacer(device_.INs, i))
        RedrawDevice();
}

void AddSpaces::onLeftUpClicked(int i)
{
    if (SwapRows(device_.INs, i, i - 1))
        RedrawDevice();
}

void AddSpaces::onLeftDownClicked(int i)
{
    if (SwapRows(device_.INs, i, i + 1))
        RedrawDevice();
}

void AddSpaces::onLeftRightClicked(int i)
{
    if (MoveAcross(device_.INs, device_.OUTs, i))
        RedrawDevice();
}

void AddSpaces::onRightPlusClicked(int i)
{
    if (InsertSpacer(device_.OUTs, i))
        RedrawDevice();
}

void AddSpaces::onRightMinusClicked(int i)
{
    if (RemoveSpacer(device_.OUTs, i))
        RedrawDevice();
}

void AddSpaces::onRightUpClicked(int i)
{
    if (SwapRows(device_.OUTs, i, i - 1))
        RedrawDevice();
}

void AddSpaces::onRightDownClicked(int i)
{
    if (SwapRows(device_.OUTs, i, i + 1))
        RedrawDevice();
}

void AddSpaces::onRightLeftClicked(int i)
{
    if (MoveAcross(device_.OUTs, device_.INs, i))
        RedrawDevice();
}

void AddSpaces::on_rotateBlockBtn_clicked()
{
    std::swap(device_.INs, device_.OUTs);
    RedrawDevice();
}

void AddSpaces::on_singleBlockBtn_clicked()
{
    // Closed first: the placement runs its own loops (the drag) while this
    // dialog's loop is still on the stack.
    close();
    SafeExecute(QStringLiteral("AddSpaces"), [this] {
        Device edited = device_;
        AutoCAD_Create::CreateDolviDeviceNoCheck(edited, {});
    });
    accept();
}

void AddSpaces::on_exitBtn_clicked()
{
    reject();
}
