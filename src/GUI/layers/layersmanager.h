#pragma once
// The user's own signal-type names, read from "Layers.txt" in the program's
// folder under the home folder, one name per line. The program never writes
// names into the file; it only makes sure the folder and the (empty) file exist
// so the user finds where to put them.
#include "GUI/layers/customlayer.h"

#include <QList>
#include <QString>
#include <QStringList>

class LayersManager {
public:
    LayersManager() = delete;

    // "<home>/Library/Application Support/DOLVI".
    static QString layersFolder();
    // The names in file order, each trimmed, blank lines skipped, as new objects
    // without parent: the caller owns and deletes them. Read afresh on every call;
    // an unreadable file gives an empty list.
    static QList<CustomLayer*> loadLayers();
    // The same names as plain texts, for callers that need no objects.
    static QStringList loadLayerNames();
};
