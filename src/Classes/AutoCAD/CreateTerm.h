#pragma once
// Termination panels ("TermPanel": one full row per connector of a list of mixed
// types) and single-pole panels ("SinglePole": one narrow cell per connector),
// drawn like patch panels: the user drags the first row, the others follow
// downwards 4 units apart.
#include "hostsdk.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

class CreateTerm {
public:
    CreateTerm() = delete;

    // Draws one row per entry of connectors (nothing at all for an empty list)
    // into the current document; every row carries its own TYPE and the whole
    // list as FULL DESCRIPTION. Other arguments as for patch panels.
    static void CreateTermPanel(QString kind, QString sysname, QString startNumber, QList<QString> connectors,
                                QString directionA, QString directionB, QString system, QString depth, QString width,
                                QString height, bool checkDuplicates);
};

// One termination row: the patch row on the termination layers.
void DrawConnectorTerm(double width, std::vector<AcDbEntity*>& entities, const std::string& labelA,
                       const std::string& labelB, int number);
// One single-pole cell: the left box, the left stub and the left number.
void DrawConnectorSinglePole(double width, std::vector<AcDbEntity*>& entities, int number);
