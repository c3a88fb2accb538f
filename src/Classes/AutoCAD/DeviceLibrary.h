#pragma once
// What device placement reads from the device library, in one place: the option
// rows of a model and the description of one option. Everything else of the
// placement works on the records these return.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QString>
#include <vector>

namespace DeviceLibrary {

// The hard and soft option rows of one model, in library order.
struct ModelOptions {
    std::vector<HardOption> hard;
    std::vector<SoftOption> soft;
};
ModelOptions OptionsOf(const std::string& manufacturer, const std::string& model);

// What the options dialog shows for a clicked option; empty texts when the
// library has no option of that name.
struct OptionText {
    QString manufacturer;
    QString name;
    QString comment;
};
OptionText DescribeOption(const QString& manufacturer, const QString& optionName, bool hard);

}  // namespace DeviceLibrary
