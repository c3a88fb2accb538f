#pragma once
// Small helpers the rack drawing files share. Private to src/Classes/Racks.
#include "hostsdk.h"

#include "Classes/Attributes/CommonMethods.h"

#include <QString>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace RackParts {

// A plain decimal number; anything else (and infinity) reads as 0.
inline double Number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

inline std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The text in double quotes, as messages name things.
inline QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A message on the host's command line.
inline void Say(const QString& text)
{
    CommonMethods::PrintLine(text);
}

// Entities built for a block definition and not yet handed to it; whatever is
// still here when the holder goes (an exception on the way) is deleted.
struct PendingEntities {
    std::vector<AcDbEntity*> list;
    PendingEntities() = default;
    PendingEntities(const PendingEntities&) = delete;
    PendingEntities& operator=(const PendingEntities&) = delete;
    ~PendingEntities()
    {
        for (AcDbEntity* e : list)
            delete e;
    }

    // Appends every entity to the definition and closes it; one the definition
    // refuses is deleted. The list is empty afterwards.
    void AppendTo(AcDbBlockTableRecord* definition)
    {
        for (AcDbEntity*& entity : list) {
            std::unique_ptr<AcDbEntity> owned(entity);
            entity = nullptr;
            if (definition->appendAcDbEntity(owned.get()) == Acad::eOk)
                owned.release()->close();
        }
        list.clear();
    }
};

}  // namespace RackParts
