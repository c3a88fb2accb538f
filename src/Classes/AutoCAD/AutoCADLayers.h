#pragma once
// The only code that creates layers. A layer is created with its name and
// nothing else; an existing layer of the same name is never changed. The caller
// holds the document lock.
#include "hostsdk.h"

#include <string>
#include <vector>

class AutoCADLayers {
public:
    // The 58 default layers, in their fixed order, those that are missing.
    static void AddDefaultLayers();
    // For each name X (UTF-8), the missing ones of X, X_Note and X_Conn.
    static void AddCustomLayers(std::vector<std::string> names);
    // Creates each missing name (UTF-8) in list order in the working drawing; a
    // name the host refuses is skipped. The status of closing the layer table,
    // or of opening it when that fails; eOk without a working drawing.
    static Acad::ErrorStatus AddLayersInternal(std::vector<std::string> names);
    // A UTF-8 name as a host string, decoded the way the attribute makers decode
    // layer names, so that created layers and requested layers agree. Bytes that
    // are not UTF-8 are widened one by one, as older connector texts are.
    static AcString toAcString(const std::string& name);
    // The default set, in creation order.
    static const std::vector<std::string>& DefaultLayerNames();
};
