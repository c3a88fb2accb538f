#pragma once
// A row of the cable list read out of the drawing.
#include <QString>

#include <string>

struct CableItem {
    std::string Pattern = R"(^(\W)\S*\d;)";
    QString Spare1;
    QString Spare2;
    QString Id;
    QString CableNumber;
    QString SysnameOut;
    QString ConnectorOut;
    QString PortOut;
    QString LocationOut;
    QString ModelOut;
    QString SysnameIn;
    QString ConnectorIn;
    QString PortIn;
    QString LocationIn;
    QString ModelIn;
    QString CableType;
    QString CableLength;
    QString Colour = QStringLiteral("White");
};
