/*
 * Holds a tick state and a layer name as Qt properties; each setter ignores an unchanged value,
 * otherwise stores it and emits its own change signal.
 */
#include "GUI/layers/customlayer.h"

CustomLayer::CustomLayer(QObject* parent) : QObject(parent) {}

bool CustomLayer::isSelected() const
{
    return isSelected_;
}

QString CustomLayer::layer() const
{
    return layer_;
}

void CustomLayer::setIsSelected(bool selected)
{
    if (selected == isSelected_)
        return;
    isSelected_ = selected;
    emit isSelectedChanged();
}

void CustomLayer::setLayer(QString const& layer)
{
    if (layer == layer_)
        return;
    layer_ = layer;
    emit layerChanged();
}
