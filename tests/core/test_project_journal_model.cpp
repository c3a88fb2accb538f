// Seeded random sequences of the schemes manager's renames (names reused),
// deletes, placements under names freed before and the tab's Save, with Save
// and Save As into three folders, the run ended and a saved file opened again,
// and a second drawing in the first folder, each checked after every step
// against a plain model of what each folder's project database should hold
// and what the tab shows for every device. The drawing is real: its blocks
// are renamed, erased and placed, saved as DXF and read again; the saves, the
// opens and the end go through the host's reactors. A failing sequence prints
// its seed and its numbered steps.
#include "core/CommandTable.h"
#include "core/ProjectRecord.h"

#include "Classes/AutoCAD/StaticGeometry.h"
#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/projectattributes/parametervalues.h"
#include "drawingbuilders.h"
#include "journalmodel.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_project_journal_model {

namespace jm = dolvi::journalmodel;

namespace {

// The three folders A, b, c, each with its project database and the rows it
// starts with, A with the record of the other drawing; the drawing opened
// from A.
class JournalModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostsdk::testing::reset();
        for (int f = 0; f < jm::kFolders; ++f) {
            ASSERT_TRUE(QDir().mkpath(folder(f)));
            std::string sql =
                "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                "STRING, value STRING, parameter INTEGER);";
            for (const QString& parameter : jm::kParameters)
                sql += "INSERT INTO Parameters(parameter) VALUES ('" + parameter.toStdString() + "');";
            ASSERT_TRUE(SqliteMethods::RunQuery(database(f).toStdString(), sql));
            for (const jm::Row& row : jm::InitialRows(f))
                ASSERT_TRUE(SqliteMethods::RunQuery(
                    database(f).toStdString(),
                    "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) SELECT ?1, ?2, ?3, ?4, id "
                    "FROM Parameters WHERE parameter=?5",
                    {row.name.toStdString(), jm::kManufacturer, row.model.toStdString(), row.value.toStdString(),
                     row.parameter.toStdString()}));
        }
        // The other drawing of A, opened there once: its record.
        std::string other = "CREATE TABLE DrawingRecords (file TEXT NOT NULL, handle TEXT NOT NULL, sysname TEXT NOT "
                            "NULL, unsaved INTEGER NOT NULL DEFAULT 0); INSERT INTO DrawingRecords VALUES ('" +
                            std::string(jm::kOtherFile) + "', '', '', 0);";
        for (qsizetype i = 0; i < jm::kOtherNames.size(); ++i)
            other += "INSERT INTO DrawingRecords VALUES ('" + std::string(jm::kOtherFile) + "', 'F" +
                     std::to_string(i) + "', '" + jm::kOtherNames[i].toStdString() + "', 0);";
        ASSERT_TRUE(SqliteMethods::RunQuery(database(0).toStdString(), other));
    }
    void TearDown() override
    {
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        hostsdk::testing::reset();
    }

    QString folder(int f) const { return f == 0 ? dir.path() : dir.filePath(QString(QChar('a' + f))); }
    QString database(int f) const { return QDir(folder(f)).filePath("DolviParameters.sqlite3"); }
    QString file(int f) const { return QDir(folder(f)).filePath("base.dxf"); }

    QStringList Rows(int f) const
    {
        QStringList rows;
        for (const std::string& row : SqliteMethods::ReturnList(
                 database(f).toStdString(),
                 "SELECT d.sysname || '|' || d.model || '|' || coalesce(p.parameter, '?') || '=' || d.value AS r "
                 "FROM Devices d LEFT JOIN Parameters p ON p.id = d.parameter",
                 "r"))
            rows << QString::fromStdString(row);
        rows.sort();
        return rows;
    }

    static QString Text(const jm::Values& values)
    {
        QStringList shown;
        for (const QString& parameter : jm::kParameters)
            shown << parameter + "=" + values.value(parameter).value;
        return shown.join(' ');
    }

    // The tab as the manager fills it for the device carrying the name.
    QString Tab(const QString& db, const QString& name, const QString& model) const
    {
        const AllParametersResult shown = SqliteMethods::GetAllProjectAttributes(
            db, jm::kManufacturer, model, ProjectRecord::StoredName(db, name));
        jm::Values values;
        for (const QString& parameter : jm::kParameters)
            values[parameter].value = FindValueForParameter(shown.valuesById, parameter, shown.idsByName);
        return Text(values);
    }

    // The Project Attributes tab: the device's values read, one typed, Save.
    void TabSave(const QString& db, const jm::Step& step, const jm::Model& model)
    {
        const ParameterDevice device{step.from.first(), jm::kManufacturer, model.ModelOf(step.from.first())};
        ParameterValueTable table(device,
                                  SqliteMethods::GetAllProjectAttributes(db, device.manufacturer, device.model,
                                                                         ProjectRecord::StoredName(db, device.sysname)),
                                  true);
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.item(row, 0)->text() == step.parameter)
                table.item(row, 1)->setText(step.value);
        const QString stored = ProjectRecord::TypingName(db, device.sysname);
        if (SaveProjectAttributes(db, table, stored).saved > 0)
            ProjectRecord::Typed(db, device.sysname, stored);
    }

    AcDbObjectId Place(const QString& name, const QString& model, double y)
    {
        hostsdk::testing::TestLock lock(doc);
        const dolvi::fixtures::DeviceFixture d = dolvi::fixtures::hdmiDevice(name, jm::kManufacturer, model);
        return dolvi::fixtures::placeBlock(doc->database(), dolvi::fixtures::deviceBlock(d), {0, y, 0},
                                           {{"SYSNAME", name}, {"LOCATION", "Hall"}});
    }

    bool SetName(const AcDbObjectId& id, const QString& name)
    {
        hostsdk::testing::TestLock lock(doc);
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForWrite);
        return block.openStatus() == Acad::eOk &&
               StaticGeometry::SetAttributeValue(block.object(), L"SYSNAME", name.toStdWString().c_str());
    }

    bool Erase(const AcDbObjectId& id)
    {
        hostsdk::testing::TestLock lock(doc);
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForWrite);
        return block.openStatus() == Acad::eOk && block->erase() == Acad::eOk;
    }

    // Saves the drawing as `target` the way the host does.
    QString SaveAs(const QString& target)
    {
        if (QString error = dolvihost::dxf::save(doc->database(), target); !error.isEmpty())
            return error;
        hostsdk::renameDocument(doc, target);
        hostsdk::raiseSaveComplete(doc->database(), target);
        return QString();
    }

    // Ends the drawing unsaved and opens `target` as a new run would; each
    // device's block is found again by the handle it was placed with.
    QString Reopen(const QString& target, std::vector<AcDbObjectId>& blocks, const std::vector<AcDbHandle>& handles)
    {
        hostsdk::closeDocument(doc);
        QString error;
        AcDbDatabase* loaded = dolvihost::dxf::load(target, error);
        if (!loaded)
            return error;
        doc = hostsdk::createDocument(target, loaded, true);
        for (size_t d = 0; d < blocks.size(); ++d) {
            AcDbObjectId id;
            blocks[d] = !handles[d].isNull() && loaded->getAcDbObjectId(id, false, handles[d]) == Acad::eOk &&
                                !id.isErased()
                            ? id
                            : AcDbObjectId();
        }
        return QString();
    }

    // Runs the sequence; empty when every folder and the tab agreed with the
    // model after every step, otherwise what differed first.
    std::string Run(const std::vector<jm::Step>& steps)
    {
        doc = &hostsdk::testing::newDocument(file(0));
        std::vector<AcDbObjectId> blocks;  // by device; null: erased or not in the drawing
        std::vector<AcDbHandle> handles;   // by device, for good
        double y = 0;
        for (const jm::Device& device : jm::kDevices) {
            blocks.push_back(Place(device.name, device.model, y));
            handles.push_back(blocks.back().handle());
            y += 100;
        }
        if (QString error = dolvihost::dxf::save(doc->database(), file(0)); !error.isEmpty())
            return error.toStdString();
        if (HandleAppMessage(AcRx::kInitAppMsg, this) != AcRx::kRetOK)
            return "the plug-in did not load";
        jm::Model model;
        // The device (its block) carrying the name, as the model names them.
        const auto blockOf = [&](const QString& name) {
            const qsizetype d = model.Names().indexOf(name);
            return d < 0 || name.isEmpty() ? blocks.size() : static_cast<size_t>(d);
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const jm::Step& step = steps[i];
            const QString db = database(model.Living());
            QString error;
            switch (step.kind) {
            case jm::Step::Rename: {
                std::vector<size_t> renamed;
                for (const QString& from : step.from)
                    renamed.push_back(blockOf(from));
                for (size_t n = 0; n < renamed.size() && error.isEmpty(); ++n)
                    if (renamed[n] >= blocks.size() || !SetName(blocks[renamed[n]], step.to[n]))
                        error = "no block " + step.from[n];
                break;
            }
            case jm::Step::Delete: {
                const size_t d = blockOf(step.from.first());
                if (d >= blocks.size() || !Erase(blocks[d]))
                    error = "no block " + step.from.first();
                else
                    blocks[d] = AcDbObjectId();
                break;
            }
            case jm::Step::Place:
                blocks.push_back(Place(step.from.first(), jm::kPlacedModel, y));
                handles.push_back(blocks.back().handle());
                y += 100;
                break;
            case jm::Step::TabSave:
                TabSave(db, step, model);
                break;
            case jm::Step::Save:
                error = SaveAs(file(model.Living()));
                break;
            case jm::Step::SaveAs:
                error = SaveAs(file(step.folder));
                break;
            case jm::Step::Reopen:
                error = Reopen(file(step.folder), blocks, handles);
                break;
            case jm::Step::Export:
                break;
            case jm::Step::Discard:
                hostsdk::closeDocument(doc);
                break;
            }
            if (!error.isEmpty())
                return QStringLiteral("step %1 failed: %2").arg(i + 1).arg(error).toStdString();
            model.Apply(step);
            for (int f = 0; f < jm::kFolders; ++f)
                if (const QStringList rows = Rows(f); rows != model.Expected(f))
                    return QStringLiteral("after step %1, folder %2 holds\n    %3\n  where it should hold\n    %4")
                        .arg(i + 1)
                        .arg(QChar('A' + f))
                        .arg(rows.join(' '), model.Expected(f).join(' '))
                        .toStdString();
            if (step.kind == jm::Step::Discard)
                continue;
            for (const QString& name : model.Present()) {
                const QString shown = Tab(database(model.Living()), name, model.ModelOf(name));
                if (shown != Text(model.Shown(name)))
                    return QStringLiteral("after step %1, the tab shows %2 as %3 where it should show %4")
                        .arg(i + 1)
                        .arg(name, shown, Text(model.Shown(name)))
                        .toStdString();
            }
        }
        return std::string();
    }

    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
};

class Sequences : public JournalModelTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(Sequences, EachFolderAndTheTabAgreeWithTheModelAfterEveryStep)
{
    const std::vector<jm::Step> steps = jm::Generate(GetParam());
    const std::string failure = Run(steps);
    EXPECT_EQ(failure, "") << "seed " << GetParam() << ", steps:\n" << jm::Describe(steps).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Sequences, ::testing::Range(std::uint32_t{1}, std::uint32_t{61}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace

}  // namespace test_project_journal_model
