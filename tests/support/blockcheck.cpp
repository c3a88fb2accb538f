/*
 * Reads back what builders wrote into a drawing database so tests can check it. placedBlocks walks
 * the model-space ids and records each block reference with its block name and attributes.
 * blockCount and hasBlock query the block table. expectDefinitionIs walks a block definition's
 * entities in order and compares each with the fixture piece at the same index. Objects are opened
 * for read through scoped object pointers, and iterators are held by unique_ptr, so each is closed
 * or freed when its scope ends.
 */
#include "blockcheck.h"

#include <memory>

namespace dolvi::fixtures {

AcGeTol builderTolerance()
{
    AcGeTol tol;
    // Only the point tolerance is set, so point comparisons accept differences up to kBuilderEps.
    tol.setEqualPoint(kBuilderEps);
    return tol;
}

namespace {

QString Q(const std::wstring& s)
{
    return QString::fromStdWString(s);
}

QString Q(const ACHAR* s)
{
    // A null pointer gives an empty QString.
    return s ? QString::fromWCharArray(s) : QString();
}

}  // namespace

std::vector<PlacedBlock> placedBlocks(AcDbDatabase* db)
{
    std::vector<PlacedBlock> rows;
    for (const AcDbObjectId& id : modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        // Ids that do not open as block references, such as lines or texts, are skipped.
        if (ref.openStatus() != Acad::eOk)
            continue;
        PlacedBlock row;
        row.id = id;
        row.block = ref->blockTableRecord();
        row.position = ref->position();
        {
            AcDbObjectPointer<AcDbBlockTableRecord> record(row.block, AcDb::kForRead);
            // If the record fails to open, the row is still kept, with an empty blockName.
            if (record.openStatus() == Acad::eOk)
                row.blockName = Q(record->nameRef());
        }
        std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
        for (it->start(); !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            if (attribute.openStatus() != Acad::eOk)
                continue;
            // tags keeps the attribute order and may repeat a tag. The maps are keyed by tag, so a
            // repeated tag keeps only its last value and height.
            row.tags << Q(attribute->tagConst());
            row.values[Q(attribute->tagConst())] = Q(attribute->textStringConst());
            row.heights[Q(attribute->tagConst())] = attribute->height();
            if (attribute->isInvisible())
                row.invisible << Q(attribute->tagConst());
        }
        rows.push_back(row);
    }
    return rows;
}

int blockCount(AcDbDatabase* db)
{
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return -1;
    AcDbBlockTableIterator* raw = nullptr;
    int n = 0;
    // If no iterator is made, the count stays 0 and the table is still closed.
    if (table->newIterator(raw) == Acad::eOk) {
        std::unique_ptr<AcDbBlockTableIterator> it(raw);
        for (; !it->done(); it->step())
            ++n;
    }
    table->close();
    return n;
}

bool hasBlock(AcDbDatabase* db, const QString& name)
{
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool has = table->has(name.toStdWString().c_str());
    table->close();
    return has;
}

// The ASSERTs inside this void function stop the comparison at the first entity that cannot be
// read or matched.
void expectDefinitionIs(const AcDbObjectId& block, const BlockSpec& spec)
{
    AcDbObjectPointer<AcDbBlockTableRecord> record(block, AcDb::kForRead);
    ASSERT_EQ(record.openStatus(), Acad::eOk);
    AcDbBlockTableRecordIterator* raw = nullptr;
    ASSERT_EQ(record->newIterator(raw), Acad::eOk);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    size_t i = 0;
    for (; !it->done(); it->step(), ++i) {
        AcDbObjectId id;
        ASSERT_EQ(it->getEntityId(id), Acad::eOk);
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        ASSERT_EQ(entity.openStatus(), Acad::eOk);
        // The check comes before spec.pieces[i] is read, so an extra entity stops the test instead
        // of indexing past the end.
        ASSERT_LT(i, spec.pieces.size()) << "more pieces than the fixture has";
        SCOPED_TRACE("piece " + std::to_string(i));
        const Piece& piece = spec.pieces[i];
        const QString layer = Q(entity->layerName());
        // The piece's variant alternative decides which entity type is expected and which fields
        // are compared.
        if (const auto* line = std::get_if<LineSpec>(&piece)) {
            const AcDbLine* l = AcDbLine::cast(entity.object());
            ASSERT_NE(l, nullptr);
            EXPECT_TRUE(l->startPoint().isEqualTo(line->start, builderTolerance()));
            EXPECT_TRUE(l->endPoint().isEqualTo(line->end, builderTolerance()));
            EXPECT_EQ(layer, line->layer);
        } else if (const auto* text = std::get_if<MTextSpec>(&piece)) {
            const AcDbMText* m = AcDbMText::cast(entity.object());
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->location().isEqualTo(text->location, builderTolerance())) << m->location().x << "," << m->location().y;
            EXPECT_EQ(Q(m->contentsConst()), text->contents);
            EXPECT_NEAR(m->textHeight(), text->height, kBuilderEps);
            EXPECT_EQ(m->attachment(), text->attachment);
            EXPECT_NEAR(m->width(), text->width, kBuilderEps);
            EXPECT_EQ(layer, text->layer);
        } else {
            const auto& d = std::get<AttDefSpec>(piece);
            const AcDbAttributeDefinition* a = AcDbAttributeDefinition::cast(entity.object());
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(Q(a->tagConst()), d.tag);
            EXPECT_EQ(Q(a->textStringConst()), d.text) << d.tag.toStdString();
            EXPECT_EQ(layer, d.layer) << d.tag.toStdString();
            EXPECT_NEAR(a->height(), d.height, kBuilderEps);
            // Align::Right must give right-aligned text, and every other alignment centred text.
            EXPECT_EQ(a->horizontalMode(), d.align == Align::Right ? AcDb::kTextRight : AcDb::kTextCenter);
            EXPECT_TRUE(a->alignmentPoint().isEqualTo(d.point, builderTolerance())) << d.tag.toStdString();
            EXPECT_EQ(a->isInvisible(), d.invisible) << d.tag.toStdString();
            EXPECT_EQ(a->isConstant(), d.constant);
            EXPECT_EQ(a->isVerifiable(), d.verifiable) << d.tag.toStdString();
            EXPECT_EQ(a->lockPositionInBlock(), d.lockPosition) << d.tag.toStdString();
        }
    }
    // After a full walk, i is the number of entities in the definition. A smaller count than the
    // fixture's fails here.
    EXPECT_EQ(i, spec.pieces.size()) << "fewer pieces than the fixture has";
}

}  // namespace dolvi::fixtures
