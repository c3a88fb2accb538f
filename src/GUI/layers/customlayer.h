#pragma once
// One signal-type name of the user's own, as listed in "Layers.txt": the filter
// panel ticks it, the device placement makes its three layers.
#include <QObject>
#include <QString>

class CustomLayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(QString layer READ layer WRITE setLayer NOTIFY layerChanged)
public:
    explicit CustomLayer(QObject* parent = nullptr);

    bool isSelected() const;
    QString layer() const;

    // Each emits its signal only when the value really changes.
    void setIsSelected(bool selected);
    void setLayer(QString const& layer);

signals:
    void isSelectedChanged();
    void layerChanged();

private:
    bool isSelected_ = false;
    QString layer_;
};
