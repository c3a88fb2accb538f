// Records to keyed maps and back, as the list tables use them.
#include "GUI/itemtomapconversion.h"

#include <gtest/gtest.h>

namespace test_itemtomapconversion {

namespace {

// Every field is set, including ones with no map key (Width, Depth, Height, InRack, options,
// parameters and attributes), so the tests can show those are dropped by the map and come back at
// their defaults.
EquipmentItem sampleEquipment()
{
    EquipmentItem e;
    e.Id = "7";
    e.Type = "Device";
    e.Number = "00001.0";
    e.Sysname = "DSP1";
    e.Manufacturer = "Altamira Audio";
    e.Model = "AX-1608";
    e.Description = "16x8 conferencing DSP";
    e.Quantity = "1";
    e.Power = "60";
    e.Location = "Rack A";
    e.IP = "10.0.0.20";
    e.Width = "483";
    e.Depth = "300";
    e.Height = "44";
    e.InRack = true;
    e.HardOptions.append(HardOption{"Altamira Audio", "AX-1608", "", "", "", "6", "AX-CARD-AEC8"});
    e.SoftOptions.append(SoftOption{"Altamira Audio", "AX-1608", "", "AX-LIC-AEC16"});
    e.Parameters.push_back(Parameter{"Altamira Audio", "AX-1608", "5.1", "Weight, kg"});
    e.ProjectAttributes.push_back(ProjectAttribute{"DSP1", "Altamira Audio", "AX-1608", "B2", "Room"});
    return e;
}

// Pattern, Spare1, Spare2 and Colour are set away from their defaults. They have no map keys, so
// the round trip returns the default-constructed values instead.
CableItem sampleCable()
{
    CableItem c;
    c.Pattern = "changed";
    c.Spare1 = "s1";
    c.Spare2 = "s2";
    c.Colour = "Red";
    c.Id = "3";
    c.CableNumber = "C-003";
    c.SysnameOut = "VMX";
    c.ConnectorOut = "HDMI";
    c.PortOut = "Out 01";
    c.LocationOut = "Rack A";
    c.ModelOut = "VMX-88";
    c.SysnameIn = "DISP";
    c.ConnectorIn = "HDMI";
    c.PortIn = "In 01";
    c.LocationIn = "Wall";
    c.ModelIn = "VD-55Q";
    c.CableType = "HDMI 2.0";
    c.CableLength = "5";
    return c;
}

TEST(ItemToMapConversion, EquipmentMapHasExactlyTheElevenKeys)
{
    const auto map = ItemToMapConversion::ConvertToVariantMap(sampleEquipment());
    // QMap keys come back sorted, so the eleven names are listed alphabetically rather than in the
    // record's order.
    EXPECT_EQ(map.keys(), (QList<QString>{"Description", "IP", "Id", "Location", "Manufacturer", "Model", "Number",
                                          "Power", "Quantity", "Sysname", "Type"}));
    EXPECT_EQ(map.value("Sysname").toString(), "DSP1");
    EXPECT_EQ(map.value("IP").toString(), "10.0.0.20");
    EXPECT_EQ(map.value("Id").toString(), "7");
}

// Each map holds every keyed field under its key and nothing else, the same
// for a record alone and for each row of a list; a row's map changed later
// leaves the other rows' maps as they were.
TEST(ItemToMapConversion, MapsHoldExactlyTheKeyedFields)
{
    const QMap<QString, QVariant> equipment{
        {"Id", "7"},           {"Type", "Device"},    {"Number", "00001.0"},
        {"Sysname", "DSP1"},   {"Manufacturer", "Altamira Audio"}, {"Model", "AX-1608"},
        {"Description", "16x8 conferencing DSP"}, {"Quantity", "1"}, {"Power", "60"},
        {"Location", "Rack A"}, {"IP", "10.0.0.20"}};
    const QMap<QString, QVariant> cable{
        {"Id", "3"},          {"CableNumber", "C-003"}, {"SysnameOut", "VMX"},     {"ConnectorOut", "HDMI"},
        {"PortOut", "Out 01"}, {"LocationOut", "Rack A"}, {"ModelOut", "VMX-88"},  {"SysnameIn", "DISP"},
        {"ConnectorIn", "HDMI"}, {"PortIn", "In 01"},    {"LocationIn", "Wall"},   {"ModelIn", "VD-55Q"},
        {"CableType", "HDMI 2.0"}, {"CableLength", "5"}};
    // Aggregate order is Id, Family, Description, Quantity, matching the fields read back in the
    // assignment test below.
    const Assignment a{"12345", "Microphones", "Handheld transmitter", "2"};
    const QMap<QString, QVariant> assignment{
        {"Id", "12345"}, {"Family", "Microphones"}, {"Description", "Handheld transmitter"}, {"Quantity", "2"}};

    EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(sampleEquipment()), equipment);
    EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(sampleCable()), cable);
    EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(a), assignment);

    // Three copies of the same record. Changing two of them shows that each list entry is
    // converted from its own item.
    QList<EquipmentItem> items(3, sampleEquipment());
    items[1].Sysname = "DSP2";
    items[2].IP.clear();
    QList<QMap<QString, QVariant>> maps = ItemToMapConversion::ConvertToVariantMap(items);
    ASSERT_EQ(maps.size(), 3);
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(maps[i], ItemToMapConversion::ConvertToVariantMap(items[i])) << i;
    EXPECT_EQ(maps[1].value("Sysname").toString(), "DSP2");
    EXPECT_EQ(maps[2].value("IP").toString(), "");
    // A cleared field still has its key, holding empty text; the key is not removed.
    EXPECT_TRUE(maps[2].contains("IP"));
    // Writing to maps[0] detaches it from the others, so maps[1] and maps[2] keep their original
    // keys and values.
    maps[0]["Sysname"] = "Changed";
    maps[0].remove("IP");
    EXPECT_EQ(maps[2].value("Sysname").toString(), "DSP1");
    EXPECT_EQ(maps[1].keys(), equipment.keys());
    // QList::value(0) returns an empty map when the list is empty, so this also catches a one-item
    // list converting to none.
    EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(QList<CableItem>{sampleCable()}).value(0), cable);
    EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(QList<Assignment>{a}).value(0), assignment);
}

// Every value is its field's text as the record holds it: a text, a null
// text told from an empty one, in every row of a list, each row's map its own.
TEST(ItemToMapConversion, ValuesAreTheFieldsTextsAsTheyAre)
{
    QList<EquipmentItem> items(3, sampleEquipment());
    // QString() is null while QStringLiteral("") is empty but not null. The checks below require
    // the maps to keep that distinction.
    items[0].IP = QString();
    items[1].IP = QStringLiteral("");
    items[2].Power = QString();
    const QList<QMap<QString, QVariant>> maps = ItemToMapConversion::ConvertToVariantMap(items);
    ASSERT_EQ(maps.size(), 3);
    for (const auto& map : maps)
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            EXPECT_EQ(it.value().typeId(), QMetaType::QString) << it.key().toStdString();
    EXPECT_TRUE(maps[0].value("IP").toString().isNull());
    EXPECT_FALSE(maps[1].value("IP").toString().isNull());
    EXPECT_TRUE(maps[1].value("IP").toString().isEmpty());
    EXPECT_EQ(maps[2].value("IP").toString(), "10.0.0.20");
    EXPECT_TRUE(maps[2].value("Power").toString().isNull());
    EXPECT_EQ(maps[0].value("Power").toString(), "60");
    EXPECT_EQ(maps[0].value("Sysname").toString(), "DSP1");
}

TEST(ItemToMapConversion, EquipmentBackKeepsMappedFieldsButNotIdOrUnmappedOnes)
{
    const EquipmentItem e = sampleEquipment();
    // The sample goes to a map and straight back, so only the eleven keyed fields can survive. Id
    // is one of the keys but is not read back for equipment.
    const EquipmentItem back =
        ItemToMapConversion::ConvertFromVariantMapToEquipmentItem(ItemToMapConversion::ConvertToVariantMap(e));
    EXPECT_EQ(back.Id, "");
    EXPECT_EQ(back.Type, e.Type);
    EXPECT_EQ(back.Number, e.Number);
    EXPECT_EQ(back.Sysname, e.Sysname);
    EXPECT_EQ(back.Manufacturer, e.Manufacturer);
    EXPECT_EQ(back.Model, e.Model);
    EXPECT_EQ(back.Description, e.Description);
    EXPECT_EQ(back.Quantity, e.Quantity);
    EXPECT_EQ(back.Power, e.Power);
    EXPECT_EQ(back.Location, e.Location);
    EXPECT_EQ(back.IP, e.IP);
    EXPECT_EQ(back.Width, "");
    EXPECT_EQ(back.Depth, "");
    EXPECT_EQ(back.Height, "");
    // With no key for them, InRack comes back false and the lists come back empty, as on a new
    // EquipmentItem.
    EXPECT_FALSE(back.InRack);
    EXPECT_TRUE(back.HardOptions.isEmpty());
    EXPECT_TRUE(back.SoftOptions.isEmpty());
    EXPECT_TRUE(back.Parameters.empty());
    EXPECT_TRUE(back.ProjectAttributes.empty());
}

TEST(ItemToMapConversion, CableMapHasTheFourteenKeysAndComesBackWithoutId)
{
    const CableItem c = sampleCable();
    const auto map = ItemToMapConversion::ConvertToVariantMap(c);
    EXPECT_EQ(map.size(), 14);
    // These four fields have no key, which is why the map holds 14 entries and not 18.
    for (const char* absent : {"Pattern", "Spare1", "Spare2", "Colour"})
        EXPECT_FALSE(map.contains(absent)) << absent;

    const CableItem back = ItemToMapConversion::ConvertFromVariantMapToCableItem(map);
    const CableItem fresh;
    EXPECT_EQ(back.Id, "");
    EXPECT_EQ(back.CableNumber, c.CableNumber);
    EXPECT_EQ(back.SysnameOut, c.SysnameOut);
    EXPECT_EQ(back.ConnectorOut, c.ConnectorOut);
    EXPECT_EQ(back.PortOut, c.PortOut);
    EXPECT_EQ(back.LocationOut, c.LocationOut);
    EXPECT_EQ(back.ModelOut, c.ModelOut);
    EXPECT_EQ(back.SysnameIn, c.SysnameIn);
    EXPECT_EQ(back.ConnectorIn, c.ConnectorIn);
    EXPECT_EQ(back.PortIn, c.PortIn);
    EXPECT_EQ(back.LocationIn, c.LocationIn);
    EXPECT_EQ(back.ModelIn, c.ModelIn);
    EXPECT_EQ(back.CableType, c.CableType);
    EXPECT_EQ(back.CableLength, c.CableLength);
    EXPECT_EQ(back.Pattern, R"(^(\W)\S*\d;)");
    // Comparing with a default-constructed CableItem confirms the literal above is the default,
    // not text carried through the map.
    EXPECT_EQ(back.Pattern, fresh.Pattern);
    EXPECT_EQ(back.Spare1, "");
    EXPECT_EQ(back.Spare2, "");
    EXPECT_EQ(back.Colour, "White");
}

TEST(ItemToMapConversion, AssignmentComesBackUnchangedWithItsId)
{
    const Assignment a{"12345", "Microphones", "Handheld transmitter", "2"};
    const auto map = ItemToMapConversion::ConvertToVariantMap(a);
    EXPECT_EQ(map.keys(), (QList<QString>{"Description", "Family", "Id", "Quantity"}));
    // Unlike equipment and cables, an assignment reads its Id back from the map.
    const Assignment back = ItemToMapConversion::ConvertFromVariantMapToAssignment(map);
    EXPECT_EQ(back.Id, a.Id);
    EXPECT_EQ(back.Family, a.Family);
    EXPECT_EQ(back.Description, a.Description);
    EXPECT_EQ(back.Quantity, a.Quantity);
}

TEST(ItemToMapConversion, MissingKeyGivesEmptyFieldAndOtherTypesTurnToText)
{
    // The map is not const, so reading a missing key with operator[] would insert it. The final
    // check guards against that.
    QMap<QString, QVariant> row{{"Family", "Cables"}, {"Description", 42}};
    const Assignment a = ItemToMapConversion::ConvertFromVariantMapToAssignment(row);
    EXPECT_EQ(a.Family, "Cables");
    // A non-text value is turned into its text: the integer 42 becomes "42".
    EXPECT_EQ(a.Description, "42");
    EXPECT_EQ(a.Quantity, "");
    EXPECT_EQ(a.Id, "");
    EXPECT_FALSE(row.contains("Quantity")) << "reading must not insert";
}

TEST(ItemToMapConversion, ListsKeepOrderAndEmptyListsStayEmpty)
{
    EXPECT_TRUE(ItemToMapConversion::ConvertToVariantMap(QList<EquipmentItem>{}).isEmpty());
    EXPECT_TRUE(ItemToMapConversion::ConvertToVariantMap(QList<CableItem>{}).isEmpty());
    EXPECT_TRUE(ItemToMapConversion::ConvertToVariantMap(QList<Assignment>{}).isEmpty());

    QList<CableItem> cables{sampleCable(), sampleCable()};
    cables[1].CableNumber = "C-004";
    const auto maps = ItemToMapConversion::ConvertToVariantMap(cables);
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].value("CableNumber").toString(), "C-003");
    EXPECT_EQ(maps[1].value("CableNumber").toString(), "C-004");

    // The list conversions keep the input order, so entry 1 is still the C-004 cable.
    const auto back = ItemToMapConversion::ConvertFromVariantMapToCableItemList(maps);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].CableNumber, "C-004");
    const QList<Assignment> assignments{{"1", "A", "B", "C"}};
    EXPECT_EQ(ItemToMapConversion::ConvertFromVariantMapToAssignmentList(
                  ItemToMapConversion::ConvertToVariantMap(assignments))[0].Id, "1");
    EXPECT_EQ(ItemToMapConversion::ConvertFromVariantMapToEquipmentItemList(
                  ItemToMapConversion::ConvertToVariantMap(QList<EquipmentItem>{sampleEquipment()}))[0].Sysname,
              "DSP1");
}

// A row read by columns gives the record its map gives, whatever the columns'
// order: fields without a column stay empty, Id is read for assignments only,
// and of a key in two columns the last is read, as the map keeps the last.
TEST(ItemToMapConversion, ColumnsReadWhatTheRowsMapGives)
{
    // Each row pairs headers with cells by index: all equipment fields plus Family, a reordered
    // subset, a repeated Sysname, and no columns at all.
    const struct {
        QStringList headers;
        QStringList cells;
    } rows[] = {
        {{"Id", "Type", "Number", "Sysname", "Manufacturer", "Model", "Description", "Quantity", "Power", "Location",
          "IP", "Family"},
         {"7", "Device", "1", "DSP1", "Altamira Audio", "AX-1608", "DSP", "1", "60", "Rack A", "10.0.0.20", "Mounts"}},
        {{"IP", "Sysname", "Quantity", "Id", "Description"}, {"10.0.0.1", "AMP", "2", "9", "Ears"}},
        {{"Sysname", "CableNumber", "Sysname", "SysnameOut"}, {"first", "C1", "last", "VMX"}},
        {{}, {}},
    };
    for (const auto& row : rows) {
        // insert replaces an existing key, so for the repeated Sysname the map holds "last", the
        // later column.
        QMap<QString, QVariant> map;
        for (qsizetype c = 0; c < row.headers.size(); ++c)
            map.insert(row.headers[c], row.cells[c]);
        // Each column entry pairs a cell index with a pointer to a record field. The record is
        // taken by value, filled from the row's cells and returned.
        auto read = [&row](auto columns, auto record) {
            for (const auto& [column, field] : columns)
                record.*field = row.cells[column];
            return record;
        };
        const EquipmentItem e = read(ItemToMapConversion::EquipmentFieldColumns(row.headers), EquipmentItem());
        const EquipmentItem fromMap = ItemToMapConversion::ConvertFromVariantMapToEquipmentItem(map);
        // Both sides go through ConvertToVariantMap, so only keyed fields are compared. Fields
        // without a column must stay empty in both records.
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(e), ItemToMapConversion::ConvertToVariantMap(fromMap))
            << row.headers.join(",").toStdString();
        const CableItem c = read(ItemToMapConversion::CableFieldColumns(row.headers), CableItem());
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(c),
                  ItemToMapConversion::ConvertToVariantMap(ItemToMapConversion::ConvertFromVariantMapToCableItem(map)));
        const Assignment a = read(ItemToMapConversion::AssignmentFieldColumns(row.headers), Assignment());
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(a),
                  ItemToMapConversion::ConvertToVariantMap(ItemToMapConversion::ConvertFromVariantMapToAssignment(map)));
    }
    const QStringList sysnameTwice{"Sysname", "Type", "Sysname"};
    // Sysname appears twice but yields one entry, alongside Type, giving 2.
    EXPECT_EQ(ItemToMapConversion::EquipmentFieldColumns(sysnameTwice).size(), 2u);
    EXPECT_EQ(ItemToMapConversion::AssignmentFieldColumns({"Id"}).size(), 1u);
    // Equipment reads no Id from its map, so an Id column maps to no equipment field.
    EXPECT_EQ(ItemToMapConversion::EquipmentFieldColumns({"Id"}).size(), 0u);
}

}  // namespace

}  // namespace test_itemtomapconversion
