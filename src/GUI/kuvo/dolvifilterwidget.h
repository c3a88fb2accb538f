#pragma once
// The connector-type filter panel: the fourteen signal types as check boxes,
// "Select All", and the user's own type names (from "Layers.txt") as tickable
// items of a drop-down list. GetSelectedTypes() is the type filter the connector
// reader takes: empty means every type.
#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QStandardItemModel;
namespace Ui {
class DolviFilterWidget;
}

// Ticks (on) or unticks every check box below parent, depth first, except `except`.
void checkChildCheckboxes(QObject* parent, QCheckBox* except, bool on);

class DolviFilterWidget : public QWidget {
    Q_OBJECT
public:
    explicit DolviFilterWidget(QWidget* parent = nullptr);
    ~DolviFilterWidget() override;

    // The signal-type codes in reporting order.
    static const QList<QString>& SignalTypeCodes();

    // Ticked codes in reporting order, then ticked custom names in file order.
    QList<QString> GetSelectedTypes() const;

    // The select-all action, run on every state change of "Select All".
    void on_selectAllCheckbox_checkStateChanged(const Qt::CheckState& state);

signals:
    void filtersChanged();

public slots:
    void OnFilterChanged();

private:
    Ui::DolviFilterWidget* ui;
    QStandardItemModel* customLayers_;
    QList<QCheckBox*> typeBoxes_;  // in the order of SignalTypeCodes()
};
