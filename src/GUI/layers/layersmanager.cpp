/*
 * Reads the user's layer names from Layers.txt in a fixed folder under the home directory,
 * creating the folder and an empty file when they are absent; loadLayers wraps each name in a new
 * unparented CustomLayer.
 */
#include "GUI/layers/layersmanager.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <memory>

QString LayersManager::layersFolder()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/DOLVI");
}

QStringList LayersManager::loadLayerNames()
{
    QStringList names;
    const QString folder = layersFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Layers.txt"));

    // A missing folder or file is made so that the user finds where the names go;
    // when that fails there simply are no names.
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // Opening for writing creates the empty file; if that fails it is ignored, and the read below
    // then gives no names.
    if (!QFile::exists(path)) {
        QFile created(path);
        if (created.open(QIODevice::WriteOnly))
            created.close();
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream stream(&file);
    // Lines are decoded as UTF-8 whatever the system locale is.
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString name = stream.readLine().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QList<CustomLayer*> LayersManager::loadLayers()
{
    QList<CustomLayer*> layers;
    for (const QString& name : loadLayerNames()) {
        // The unique_ptr guards each object until release hands ownership to the returned list.
        auto layer = std::make_unique<CustomLayer>(nullptr);
        layer->setIsSelected(false);
        layer->setLayer(name);
        layers << layer.release();
    }
    return layers;
}
