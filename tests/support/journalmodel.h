#pragma once
// A plain model of what the project databases of three folders should hold
// while one drawing is edited in the schemes manager and saved from folder to
// folder, and seeded random sequences of such edits.
//
// The model knows devices by who they are, not by name: each folder's database
// holds what it held when the drawing first stood there and the values typed
// (the tab's Save) while the drawing lived there, under the names the file in
// that folder carries; while the drawing lives in a folder, under the names it
// carries now. One row per name and attribute. A row under a name no device
// carries (a device erased before) stays until a rename gives that name.
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace dolvi::journalmodel {

constexpr int kFolders = 3;
inline const char* const kManufacturer = "Altamira Audio";
inline const QStringList kParameters{"Mount", "Finish"};

struct Device {
    const char* name;  // as the drawing starts
    const char* model;
};
inline const std::array<Device, 5> kDevices{{{"CAM", "C-10"},
                                             {"DISP", "D-20"},
                                             {"DISP2", "D-21"},
                                             {"SW", "S-30"},
                                             {"AMP", "A-40"}}};

// A project row: name, model, attribute, value.
struct Row {
    QString name, model, parameter, value;
    QString text() const { return name + "|" + model + "|" + parameter + "=" + value; }
};

// What each folder's database holds at the start: the first folder the rows of
// the drawing's devices and of an erased "TMP"; the others a row of another
// drawing's device.
inline std::vector<Row> InitialRows(int folder)
{
    if (folder == 0)
        return {{"CAM", "C-10", "Mount", "Ceiling"},
                {"DISP", "D-20", "Mount", "Wall"},
                {"DISP2", "D-21", "Mount", "Floor"},
                {"SW", "S-30", "Finish", "Black"},
                {"TMP", "X-99", "Mount", "Old"}};
    return {{"OTHER", "X-99", "Mount", "Elsewhere"}};
}

// One step of a sequence, with the names as they are when it is taken.
struct Step {
    enum Kind { Rename, Delete, TabSave, Save, SaveAs, Discard } kind = Save;
    QStringList from, to;      // Rename: the selected names in order and their new names; Delete, TabSave: one name
    QString base, number;      // Rename: what the rename dialog is given
    QString parameter, value;  // TabSave
    int folder = 0;            // SaveAs

    QString text() const
    {
        switch (kind) {
        case Rename:
            return QStringLiteral("rename %1 > %2 (\"%3\" \"%4\")")
                .arg(from.join(','), to.join(','), base, number);
        case Delete:
            return QStringLiteral("delete %1").arg(from.join(','));
        case TabSave:
            return QStringLiteral("tab %1 %2=%3").arg(from.join(','), parameter, value);
        case Save:
            return QStringLiteral("save");
        case SaveAs:
            return QStringLiteral("save as %1").arg(QLatin1Char(static_cast<char>('A' + folder)));
        case Discard:
            return QStringLiteral("discard");
        }
        return QString();
    }
};

inline QString Describe(const std::vector<Step>& steps)
{
    QStringList lines;
    for (size_t i = 0; i < steps.size(); ++i)
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(steps[i].text());
    return lines.join('\n');
}

class Model {
public:
    Model()
    {
        for (const Device& device : kDevices)
            names << device.name;
        for (int f = 0; f < kFolders; ++f)
            for (const Row& row : InitialRows(f))
                folders[f].foreign.push_back(row);
        Stand(0);
    }

    const QStringList& Names() const { return names; }
    QStringList Present() const
    {
        QStringList present;
        for (const QString& name : names)
            if (!name.isEmpty())
                present << name;
        return present;
    }
    int Living() const { return living; }
    const QString& ModelOf(const QString& name) const
    {
        static const QString none;
        const qsizetype d = names.indexOf(name);
        return d < 0 || name.isEmpty() ? none : models()[d];
    }

    void Apply(const Step& step)
    {
        Folder& here = folders[living];
        switch (step.kind) {
        case Step::Rename: {
            QSet<QString> given;
            for (qsizetype i = 0; i < step.from.size(); ++i)
                if (!step.from.contains(step.to[i]))
                    given.insert(step.to[i]);
            for (qsizetype i = 0; i < step.from.size(); ++i)
                names[names.indexOf(step.from[i])] = QStringLiteral("\x01") + step.to[i];
            for (QString& name : names)
                if (name.startsWith(QLatin1Char('\x01')))
                    name.remove(0, 1);
            edits.push_back(given);
            break;
        }
        case Step::Delete:
            names[names.indexOf(step.from.first())].clear();
            edits.push_back({});
            break;
        case Step::TabSave: {
            // The tab writes every attribute shown: the one typed, the others as shown.
            const int d = static_cast<int>(names.indexOf(step.from.first()));
            for (const QString& parameter : kParameters) {
                const QPair<int, QString> key{d, parameter};
                here.values[key] = parameter == step.parameter ? step.value : here.values.value(key);
            }
            break;
        }
        case Step::Save:
            Stand(living);
            break;
        case Step::SaveAs:
            if (step.folder != living) {
                living = step.folder;
                Stand(living);
            } else {
                Stand(living);
            }
            break;
        case Step::Discard:
            ended = true;
            break;
        }
    }

    // The rows the folder's database should hold, as Row::text(), sorted.
    QStringList Expected(int f) const
    {
        const Folder& folder = folders[f];
        const bool live = f == living && !ended;
        QStringList rows;
        for (const Row& row : folder.foreign)
            if (!live || !GivenSince(folder.savedAt).contains(row.name))
                rows << row.text();
        if (folder.stood)
            for (auto it = folder.values.constBegin(); it != folder.values.constEnd(); ++it) {
                const int d = it.key().first;
                const QString& name = live ? names[d] : folder.file[d];
                if (!name.isEmpty())
                    rows << Row{name, models()[d], it.key().second, it.value()}.text();
            }
        rows.sort();
        return rows;
    }

    // The names the file in the folder carries, sorted; none when the drawing
    // was never saved there.
    QStringList FileNames(int f) const
    {
        QStringList carried;
        if (folders[f].stood)
            for (const QString& name : folders[f].file)
                if (!name.isEmpty())
                    carried << name;
        carried.sort();
        return carried;
    }
    bool Stood(int f) const { return folders[f].stood; }
    // The model of the device that carries the name in the folder's file.
    QString ModelIn(int f, const QString& name) const
    {
        const qsizetype d = folders[f].file.indexOf(name);
        return d < 0 || name.isEmpty() ? QString() : models()[d];
    }

private:
    struct Folder {
        bool stood = false;
        QStringList file;                        // by device; empty: not in the file
        QMap<QPair<int, QString>, QString> values;  // (device, attribute) -> value
        std::vector<Row> foreign;                // rows of no device of the drawing
        size_t savedAt = 0;
    };

    static const QStringList& models()
    {
        static const QStringList list = [] {
            QStringList m;
            for (const Device& device : kDevices)
                m << device.model;
            return m;
        }();
        return list;
    }

    QSet<QString> GivenSince(size_t from) const
    {
        QSet<QString> given;
        for (size_t i = from; i < edits.size(); ++i)
            given.unite(edits[i]);
        return given;
    }

    // The drawing is saved into (or opened from) the folder: its database
    // takes the names the drawing carries now.
    void Stand(int f)
    {
        Folder& folder = folders[f];
        const QSet<QString> given = GivenSince(folder.savedAt);
        std::vector<Row> kept;
        for (const Row& row : folder.foreign) {
            const qsizetype d = names.indexOf(row.name);
            if (!folder.stood && d >= 0 && !row.name.isEmpty())
                // What the folder held when the drawing first stood there.
                folder.values[{static_cast<int>(d), row.parameter}] = row.value;
            else if (!folder.stood || !given.contains(row.name))
                kept.push_back(row);
        }
        folder.foreign = kept;
        for (auto it = folder.values.begin(); it != folder.values.end();)
            it = names[it.key().first].isEmpty() ? folder.values.erase(it) : std::next(it);
        folder.file = names;
        folder.stood = true;
        folder.savedAt = edits.size();
    }

    QStringList names;
    std::array<Folder, kFolders> folders;
    std::vector<QSet<QString>> edits;  // per edit: the names it gave
    int living = 0;
    bool ended = false;
};

// A sequence of 20 to 40 steps (renames with names reused, deletes, the tab's
// Save, Save, Save As into one of the three folders), then Save or Discard.
inline std::vector<Step> Generate(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const QStringList bases{"CAM", "DISP", "SW", "TMP", "SCREEN", "AMP"};
    static const QStringList numbers{"", "1", "2"};
    Model model;
    std::vector<Step> steps;
    const int length = 20 + below(21);
    int typed = 0;
    while (static_cast<int>(steps.size()) < length) {
        const QStringList present = model.Present();
        const int roll = below(100);
        Step step;
        if (roll < 32) {
            if (present.isEmpty())
                continue;
            const int count = present.size() > 1 && below(3) == 0 ? 2 : 1;
            QStringList pool = present;
            for (int i = 0; i < count; ++i)
                step.from << pool.takeAt(below(static_cast<int>(pool.size())));
            step.base = bases[below(static_cast<int>(bases.size()))];
            step.number = numbers[count > 1 ? 1 + below(2) : below(3)];
            for (int i = 0; i < count; ++i)
                step.to << (step.number.isEmpty() ? step.base : step.base + QString::number(step.number.toInt() + i));
            // The manager refuses a name another device carries.
            bool refused = false;
            for (const QString& name : step.to)
                refused = refused || (present.contains(name) && !step.from.contains(name));
            if (refused)
                continue;
            step.kind = Step::Rename;
        } else if (roll < 38) {
            if (present.size() < 2)
                continue;
            step.kind = Step::Delete;
            step.from << present[below(static_cast<int>(present.size()))];
        } else if (roll < 60) {
            if (present.isEmpty())
                continue;
            step.kind = Step::TabSave;
            step.from << present[below(static_cast<int>(present.size()))];
            step.parameter = kParameters[below(static_cast<int>(kParameters.size()))];
            step.value = QStringLiteral("v%1").arg(++typed);
        } else if (roll < 72) {
            step.kind = Step::Save;
        } else {
            step.kind = Step::SaveAs;
            step.folder = below(kFolders);
        }
        model.Apply(step);
        steps.push_back(step);
    }
    Step last;
    last.kind = below(2) == 0 ? Step::Save : Step::Discard;
    steps.push_back(last);
    return steps;
}

}  // namespace dolvi::journalmodel
