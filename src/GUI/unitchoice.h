#pragma once
// The unit of rack and panel depths: one per-user choice (UseMillimeters) that
// every window drawing racks or panels starts from and stores, so that a unit
// chosen in one is the starting unit of the others.
#include <QString>

#include <utility>
#include <vector>

class AppSettings;
class QAbstractButton;

namespace UnitChoice {

// The system word the rack and panel builders take: "Metric" for millimetres,
// "Imperial" for inches.
QString SystemWord(bool useMillimeters);

// One pair of radio buttons showing the unit: millimetres, inches.
using ButtonPair = std::pair<QAbstractButton*, QAbstractButton*>;

// Stores the unit and selects it on every pair, with the buttons' signals
// blocked so that showing the unit does not call the toggled slots again.
void Apply(AppSettings& settings, bool useMillimeters, const std::vector<ButtonPair>& pairs);

}  // namespace UnitChoice
