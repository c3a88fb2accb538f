#pragma once
// The fill-rack window: one rack of the drawing, the views to draw into and the
// start unit; "Add to Rack" closes the window and fills the rack with the
// devices and panels the user then selects.
#include "GUI/listrecords/rack.h"

#include <QList>
#include <QMainWindow>

QT_BEGIN_NAMESPACE
class Ui_FillRack;
class QModelIndex;
class QStringListModel;
QT_END_NAMESPACE

class FillRack : public QMainWindow {
    Q_OBJECT
public:
    explicit FillRack(QWidget* parent = nullptr);
    ~FillRack() override;

    FillRack(const FillRack&) = delete;
    FillRack& operator=(const FillRack&) = delete;

private slots:
    // Offers the units 1 to the rack's size as start units.
    void on_RacksListView_clicked(const QModelIndex& index);
    // Checks the choice, closes the window and fills the rack.
    void on_AddToRackBtn_clicked();

private:
    // The first rack view named name; null when there is none.
    const Rack* RackNamed(const QString& name) const;

    Ui_FillRack* ui;
    // The racks of the drawing as this window read them; each window keeps its
    // own, so a second window (perhaps on another drawing) changes nothing here.
    QList<Rack> racks;
    QStringListModel* names;
};
