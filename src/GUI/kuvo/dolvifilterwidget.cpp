/*
 * The connector-type filter panel. The constructor pairs typeBoxes_ with SignalTypeCodes by index
 * and copies the custom layers from LayersManager into a checkable item model. It then routes
 * every tick, including a custom item's, to filtersChanged. "Select All" ticks or unticks every
 * other check box and every custom item. GetSelectedTypes reads the boxes and items at call time.
 */
#include "GUI/kuvo/dolvifilterwidget.h"

#include "GUI/layers/layersmanager.h"
#include "ui_dolvifilterwidget.h"

#include <QCheckBox>
#include <QStandardItemModel>

// The walk covers the whole object tree, so boxes inside nested containers are reached too. Each
// box that changes emits toggled, and so its own filtersChanged.
void checkChildCheckboxes(QObject* parent, QCheckBox* except, bool on)
{
    if (parent == nullptr)
        return;
    for (QObject* child : parent->children()) {
        auto* box = qobject_cast<QCheckBox*>(child);
        if (box != nullptr && box != except)
            box->setChecked(on);
        checkChildCheckboxes(child, except, on);
    }
}

// The index of each code must match the box at the same index in the constructor's typeBoxes_
// list; a new type needs both lists changed.
const QList<QString>& DolviFilterWidget::SignalTypeCodes()
{
    static const QList<QString> codes{"VideoD", "AudioD", "VideoA", "AudioA", "LAN",    "CTRL",   "Sync",
                                      "Fibre",  "PWR",    "Data",   "PoE",    "RF",     "Hybrid", "Intercom"};
    return codes;
}

DolviFilterWidget::DolviFilterWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DolviFilterWidget), customLayers_(new QStandardItemModel(this))
{
    ui->setupUi(this);
    typeBoxes_ = {ui->videoDigitalCheckbox, ui->audioDigitalCheckbox, ui->videoAnalogCheckbox,
                  ui->audioAnalogCheckbox,  ui->networkCheckbox,      ui->controlCheckbox,
                  ui->syncCheckbox,         ui->fiberCheckbox,        ui->powerSupplyCheckbox,
                  ui->dataCheckbox,         ui->poeCheckbox,          ui->rfCheckbox,
                  ui->hybridCheckbox,       ui->intercomCheckbox};

    // Each item keeps only the layer's name and its check state; the layers are deleted right
    // after being copied.
    const QList<CustomLayer*> layers = LayersManager::loadLayers();
    for (CustomLayer* layer : layers) {
        auto* item = new QStandardItem(layer->layer());
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(layer->isSelected() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        customLayers_->appendRow(item);
    }
    qDeleteAll(layers);
    ui->CustomLayerComboBox->setModel(customLayers_);

    // Slots run in connection order: this toggled connection is made first, so filtersChanged
    // fires once before the select-all action, and then once more per box or item it changes.
    connect(ui->selectAllCheckbox, &QCheckBox::toggled, this, &DolviFilterWidget::OnFilterChanged);
    for (QCheckBox* box : typeBoxes_)
        connect(box, &QCheckBox::toggled, this, &DolviFilterWidget::OnFilterChanged);
    connect(customLayers_, &QStandardItemModel::itemChanged, this, &DolviFilterWidget::OnFilterChanged);
    // Qt 6.4 has no checkStateChanged; stateChanged carries the same state.
    connect(ui->selectAllCheckbox, &QCheckBox::stateChanged, this,
            [this](int state) { on_selectAllCheckbox_checkStateChanged(static_cast<Qt::CheckState>(state)); });
}

DolviFilterWidget::~DolviFilterWidget()
{
    delete ui;
}

void DolviFilterWidget::OnFilterChanged()
{
    emit filtersChanged();
}

void DolviFilterWidget::on_selectAllCheckbox_checkStateChanged(const Qt::CheckState& state)
{
    const bool on = state == Qt::Checked;
    checkChildCheckboxes(this, ui->selectAllCheckbox, on);
    // Custom items change only while the combo box still shows customLayers_. Each setCheckState
    // emits itemChanged, and so filtersChanged.
    if (ui->CustomLayerComboBox->model() == customLayers_) {
        for (int row = 0; row < customLayers_->rowCount(); ++row)
            customLayers_->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Example: digital video and LAN ticked, plus a custom item "Cue", gives {"VideoD", "LAN", "Cue"}.
QList<QString> DolviFilterWidget::GetSelectedTypes() const
{
    QList<QString> types;
    const QList<QString>& codes = SignalTypeCodes();
    for (int i = 0; i < typeBoxes_.size(); ++i) {
        if (typeBoxes_.at(i)->isChecked())
            types.append(codes.at(i));
    }
    for (int row = 0; row < customLayers_->rowCount(); ++row) {
        const QStandardItem* item = customLayers_->item(row, 0);
        if (item->checkState() == Qt::Checked)
            types.append(item->text());
    }
    return types;
}
