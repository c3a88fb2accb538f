#pragma once
// Reading back what a block builder drew: the block references of model space
// with their blocks and attributes, the number of block definitions, and a
// definition compared piece by piece with a fixture drawing.
#include "drawingbuilders.h"

#include <QMap>
#include <QStringList>

#include <vector>

namespace dolvi::fixtures {

// How close two builder coordinates must be to count as the same.
constexpr double kBuilderEps = 1e-9;
// A point tolerance of kBuilderEps.
AcGeTol builderTolerance();

// One model-space block reference: where it is, its block's name, its
// attributes by tag (in order).
struct PlacedBlock {
    AcDbObjectId id;
    AcDbObjectId block;
    QString blockName;
    AcGePoint3d position;
    QStringList tags;
    QMap<QString, QString> values;
    QMap<QString, double> heights;  // text height per tag
    QStringList invisible;          // tags of the attributes drawn invisible
};
std::vector<PlacedBlock> placedBlocks(AcDbDatabase* db);

// Block definitions in the block table, the two spaces included.
int blockCount(AcDbDatabase* db);
// Whether the block table holds a definition of that name.
bool hasBlock(AcDbDatabase* db, const QString& name);

// Compares a block definition with a fixture drawing, piece by piece in order
// (GoogleTest failures name the piece).
void expectDefinitionIs(const AcDbObjectId& block, const BlockSpec& spec);

}  // namespace dolvi::fixtures
