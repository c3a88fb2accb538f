/*
 * Thin wrappers over SqliteMethods lookups. OptionsOf gathers a model's hard and soft option rows
 * with two queries, and DescribeOption fetches one option by manufacturer and name, turning its
 * manufacturer, name and comment into QStrings for the dialog.
 */
#include "Classes/AutoCAD/DeviceLibrary.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

namespace DeviceLibrary {

ModelOptions OptionsOf(const std::string& manufacturer, const std::string& model)
{
    ModelOptions options;
    options.hard = SqliteMethods::GetHardOptions(manufacturer, model);
    options.soft = SqliteMethods::GetSoftOptions(manufacturer, model);
    return options;
}

OptionText DescribeOption(const QString& manufacturer, const QString& optionName, bool hard)
{
    const std::string maker = manufacturer.toStdString();
    const std::string name = optionName.toStdString();
    OptionText text;
    // The branches differ only in which option table is read; both fill the same three texts, so
    // callers treat hard and soft options alike.
    if (hard) {
        const HardOption option = SqliteMethods::GetHardOption(maker, name);
        text = {QString::fromStdString(option.Manufacturer), QString::fromStdString(option.OptName),
                QString::fromStdString(option.Comment)};
    } else {
        const SoftOption option = SqliteMethods::GetSoftOption(maker, name);
        text = {QString::fromStdString(option.Manufacturer), QString::fromStdString(option.OptName),
                QString::fromStdString(option.Comment)};
    }
    return text;
}

}  // namespace DeviceLibrary
