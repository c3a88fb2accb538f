// Seeded random sequences of the schemes manager's renames (names reused),
// deletes and the tab's Save, with Save and Save As into three folders, ended
// by Save or Discard, each checked after every step against a plain model of
// what each folder's project database should hold. The edits go through the
// journal as the manager's windows call it, the saves and the discard through
// the host's reactors; a failing sequence prints its seed and its steps.
#include "core/CommandTable.h"
#include "core/ProjectJournal.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/projectattributes/parametervalues.h"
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
// starts with; the drawing opened from A.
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

    // The Project Attributes tab: the device's values read, one typed, Save.
    void TabSave(const QString& db, const jm::Step& step, const jm::Model& model)
    {
        const ParameterDevice device{step.from.first(), jm::kManufacturer, model.ModelOf(step.from.first())};
        ParameterValueTable table(
            device, SqliteMethods::GetAllProjectAttributes(db, device.manufacturer, device.model, device.sysname),
            true);
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.item(row, 0)->text() == step.parameter)
                table.item(row, 1)->setText(step.value);
        const ProjectAttributesSave saved = SaveProjectAttributes(db, table);
        ProjectJournal::Added(db, device.sysname, saved.created);
    }

    // Runs the sequence; empty when every folder agreed with the model after
    // every step, otherwise what differed first.
    std::string Run(const std::vector<jm::Step>& steps)
    {
        AcApDocument* doc = &hostsdk::testing::newDocument(file(0));
        if (HandleAppMessage(AcRx::kInitAppMsg, this) != AcRx::kRetOK)
            return "the plug-in did not load";
        jm::Model model;
        for (size_t i = 0; i < steps.size(); ++i) {
            const jm::Step& step = steps[i];
            const QString db = database(model.Living());
            QString error;
            switch (step.kind) {
            case jm::Step::Rename: {
                QMap<QString, QString> newByOld;
                for (qsizetype n = 0; n < step.from.size(); ++n)
                    newByOld.insert(step.from[n], step.to[n]);
                error = ProjectJournal::Rename(db, newByOld);
                break;
            }
            case jm::Step::Delete:
                error = ProjectJournal::Remove(db, step.from);
                break;
            case jm::Step::TabSave:
                TabSave(db, step, model);
                break;
            case jm::Step::Save:
                hostsdk::raiseSaveComplete(doc->database(), file(model.Living()));
                break;
            case jm::Step::SaveAs:
                hostsdk::renameDocument(doc, file(step.folder));
                hostsdk::raiseSaveComplete(doc->database(), file(step.folder));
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
        }
        return std::string();
    }

    QTemporaryDir dir;
};

class Sequences : public JournalModelTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(Sequences, EachFolderAgreesWithTheModelAfterEveryStep)
{
    const std::vector<jm::Step> steps = jm::Generate(GetParam());
    const std::string failure = Run(steps);
    EXPECT_EQ(failure, "") << "seed " << GetParam() << ", steps:\n" << jm::Describe(steps).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Sequences, ::testing::Range(std::uint32_t{1}, std::uint32_t{61}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace

}  // namespace test_project_journal_model
