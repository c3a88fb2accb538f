#include "GUI/unitchoice.h"

#include "GUI/appsettings.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include <memory>

namespace UnitChoice {

QString SystemWord(bool useMillimeters)
{
    return useMillimeters ? QStringLiteral("Metric") : QStringLiteral("Imperial");
}

void Apply(AppSettings& settings, bool useMillimeters, const std::vector<ButtonPair>& pairs)
{
    settings.setUseMillimeters(useMillimeters);
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (const ButtonPair& pair : pairs) {
        blocked.push_back(std::make_unique<QSignalBlocker>(pair.first));
        blocked.push_back(std::make_unique<QSignalBlocker>(pair.second));
    }
    for (const ButtonPair& pair : pairs) {
        // In an exclusive group checking one button unchecks its partner; the
        // partner is set too for buttons that are not in a group.
        pair.first->setChecked(useMillimeters);
        pair.second->setChecked(!useMillimeters);
    }
}

}  // namespace UnitChoice
