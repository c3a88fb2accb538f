#pragma once
// A plain model of what the project databases of three folders should hold
// while one drawing is edited in the schemes manager, saved from folder to
// folder, ended and opened again, with a second drawing in the first folder;
// and seeded random sequences of such edits.
//
// The model knows devices by who they are, not by name. Each folder's
// database holds, for each drawing file saved there, the values typed for its
// devices under the names that file carries; a name two files carry holds one
// value; rows no saved file carries stay until a device saved under that name
// takes them. Values typed for a device no file of the folder carries yet are
// held apart until the drawing is saved (they become the file's, or go with
// the drawing into another folder) or ended unsaved (they go).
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
inline const char* const kPlacedModel = "VF-TX1";  // the library model the main window places

struct Device {
    const char* name;  // as the drawing starts
    const char* model;
};
inline const std::array<Device, 5> kDevices{{{"CAM", "C-10"},
                                             {"DISP", "D-20"},
                                             {"DISP2", "D-21"},
                                             {"SW", "S-30"},
                                             {"AMP", "A-40"}}};

// The second drawing of the first folder, other.dxf, and the names it carries
// (its CAM is the drawing's CAM too).
inline const char* const kOtherFile = "other.dxf";
inline const QStringList kOtherNames{"CAM", "PROJ"};

// A project row: name, model, attribute, value.
struct Row {
    QString name, model, parameter, value;
    QString text() const { return name + "|" + model + "|" + parameter + "=" + value; }
};

// What each folder's database holds at the start: the first folder the rows of
// the drawing's devices, of the other drawing's PROJ and of an erased "TMP";
// the others a row of a drawing not saved there since.
inline std::vector<Row> InitialRows(int folder)
{
    if (folder == 0)
        return {{"CAM", "C-10", "Mount", "Ceiling"},
                {"DISP", "D-20", "Mount", "Wall"},
                {"DISP2", "D-21", "Mount", "Floor"},
                {"SW", "S-30", "Finish", "Black"},
                {"PROJ", "X-98", "Mount", "Stand"},
                {"TMP", "X-99", "Mount", "Old"}};
    return {{"OTHER", "X-99", "Mount", "Elsewhere"}};
}

// The name values typed for a device placed since the last save are kept
// under while the saved file gives that name to a device that left it.
inline QString Apart(const QString& name)
{
    return QLatin1Char('\x01') + name;
}

// One step of a sequence, with the names as they are when it is taken.
struct Step {
    enum Kind { Rename, Delete, Place, TabSave, Save, SaveAs, Reopen, Export, Discard } kind = Save;
    QStringList from, to;      // Rename: the selected names in order and their new names; Delete, TabSave, Place: one name
    QString base, number;      // Rename: what the rename dialog is given
    QString parameter, value;  // TabSave
    int folder = 0;            // SaveAs, Reopen

    QString text() const
    {
        const QString folderName(QLatin1Char(static_cast<char>('A' + folder)));
        switch (kind) {
        case Rename:
            return QStringLiteral("rename %1 > %2 (\"%3\" \"%4\")").arg(from.join(','), to.join(','), base, number);
        case Delete:
            return QStringLiteral("delete %1").arg(from.join(','));
        case Place:
            return QStringLiteral("place %1").arg(from.join(','));
        case TabSave:
            return QStringLiteral("tab %1 %2=%3").arg(from.join(','), parameter, value);
        case Save:
            return QStringLiteral("save");
        case SaveAs:
            return QStringLiteral("save as %1").arg(folderName);
        case Reopen:
            return QStringLiteral("end unsaved, open %1 in a new run").arg(folderName);
        case Export:
            return QStringLiteral("export");
        case Discard:
            return QStringLiteral("end unsaved");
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

// An attribute's value with the model of the device that wrote it.
struct Cell {
    QString model, value;
    bool operator==(const Cell& o) const { return model == o.model && value == o.value; }
};
using Values = QMap<QString, Cell>;  // by attribute

class Model {
public:
    Model()
    {
        for (const Device& device : kDevices) {
            names << device.name;
            models << device.model;
        }
        for (int f = 0; f < kFolders; ++f)
            for (const Row& row : InitialRows(f))
                folders[f].byName[row.name][row.parameter] = Cell{row.model, row.value};
        // The drawing is opened from the first folder: its devices there take
        // the rows under their names.
        Folder& first = folders[0];
        first.stood = true;
        first.file = names;
        for (int d = 0; d < names.size(); ++d)
            if (!Others(0).contains(names[d]) && first.byName.contains(names[d]))
                first.dev[d] = first.byName.take(names[d]);
    }

    int Living() const { return living; }
    const QStringList& Names() const { return names; }  // by device; empty: erased
    bool Stood(int f) const { return folders[f].stood; }
    QStringList Present() const
    {
        QStringList present;
        for (const QString& name : names)
            if (!name.isEmpty())
                present << name;
        return present;
    }
    QString ModelOf(const QString& name) const
    {
        const qsizetype d = names.indexOf(name);
        return d < 0 || name.isEmpty() ? QString() : models[d];
    }
    // The names other drawing files of the folder carry.
    static QStringList Others(int f) { return f == 0 ? kOtherNames : QStringList(); }
    // A rename the manager refuses: a name another device carries, or one
    // another drawing file of the folder carries.
    bool Refused(const QStringList& from, const QStringList& to) const
    {
        for (qsizetype i = 0; i < to.size(); ++i) {
            if (Present().contains(to[i]) && !from.contains(to[i]))
                return true;
            if (from[i] != to[i] && Others(living).contains(to[i]))
                return true;
        }
        return false;
    }

    void Apply(const Step& step)
    {
        switch (step.kind) {
        case Step::Rename: {
            for (qsizetype i = 0; i < step.from.size(); ++i)
                names[names.indexOf(step.from[i])] = QStringLiteral("\x02") + step.to[i];
            for (QString& name : names)
                if (name.startsWith(QLatin1Char('\x02')))
                    name.remove(0, 1);
            break;
        }
        case Step::Delete:
            names[names.indexOf(step.from.first())].clear();
            break;
        case Step::Place:
            names << step.from.first();
            models << kPlacedModel;
            break;
        case Step::TabSave:
            Type(static_cast<int>(names.indexOf(step.from.first())), step.parameter, step.value);
            break;
        case Step::Save:
            SaveInto(living);
            break;
        case Step::SaveAs:
            SaveInto(step.folder);
            break;
        case Step::Reopen: {
            DropApart();
            living = step.folder;
            const Folder& folder = folders[living];
            for (int d = 0; d < names.size(); ++d)
                names[d] = d < folder.file.size() ? folder.file[d] : QString();
            break;
        }
        case Step::Export:
            break;
        case Step::Discard:
            DropApart();
            ended = true;
            break;
        }
    }

    // What the tab and the export show for the device carrying the name now:
    // the values kept for it that its own manufacturer and model wrote.
    Values Shown(const QString& name) const
    {
        const int d = static_cast<int>(names.indexOf(name));
        return d < 0 || name.isEmpty() ? Values() : Shown(d);
    }

    // The rows the folder's database should hold, as Row::text(), sorted.
    QStringList Expected(int f) const
    {
        const Folder& folder = folders[f];
        QStringList rows;
        const auto add = [&](const QString& name, const Values& values) {
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                rows << Row{name, it.value().model, it.key(), it.value().value}.text();
        };
        for (auto it = folder.dev.constBegin(); it != folder.dev.constEnd(); ++it)
            add(folder.file[it.key()], it.value());
        for (auto it = folder.byName.constBegin(); it != folder.byName.constEnd(); ++it)
            add(it.key(), it.value());
        if (f == living && !ended)
            for (auto it = apart.constBegin(); it != apart.constEnd(); ++it)
                add(apartName.value(it.key()), it.value());
        rows.sort();
        return rows;
    }

    // The names the file in the folder carries, sorted; none when the drawing
    // was never saved there.
    QStringList FileNames(int f) const
    {
        QStringList carried;
        for (const QString& name : folders[f].file)
            if (!name.isEmpty())
                carried << name;
        carried.sort();
        return carried;
    }

private:
    struct Folder {
        bool stood = false;
        QStringList file;               // by device, as last saved there; empty: not in the file
        QMap<int, Values> dev;           // the values of the file's devices (not under another file's names)
        QMap<QString, Values> byName;    // rows of the other drawing's names, and rows no file carries
    };

    // The values of the device the folder's file gives the name it carried.
    Values Saved(int f, int d) const
    {
        const Folder& folder = folders[f];
        const QString& name = folder.file[d];
        return Others(f).contains(name) ? folder.byName.value(name) : folder.dev.value(d);
    }
    bool InFile(int f, int d) const
    {
        return d < folders[f].file.size() && !folders[f].file[d].isEmpty();
    }
    // The device of the folder's file that carried the name, or -1.
    int SavedAs(int f, const QString& name, int except) const
    {
        const QStringList& file = folders[f].file;
        for (int e = 0; e < file.size(); ++e)
            if (e != except && file[e] == name)
                return e;
        return -1;
    }

    Values Shown(int d) const
    {
        Values shown;
        const Values kept = Kept(d);
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            if (it.value().model == models[d])
                shown.insert(it.key(), it.value());
        return shown;
    }

    // The values kept for the device until the next save.
    Values Kept(int d) const
    {
        const Folder& folder = folders[living];
        const QString& name = names[d];
        if (InFile(living, d))
            return Saved(living, d);
        if (apart.contains(d))
            return apart.value(d);
        if (folder.byName.contains(name))
            return folder.byName.value(name);
        const int e = SavedAs(living, name, d);
        if (e >= 0 && names[e].isEmpty())
            return Saved(living, e);  // drawn anew under the name of a device that is gone
        return Values();
    }

    // The tab's Save: every attribute shown is written, the one typed with its value.
    void Type(int d, const QString& parameter, const QString& value)
    {
        Values written = Shown(d);
        for (const QString& p : kParameters)
            written[p] = Cell{models[d], p == parameter ? value : written.value(p).value};
        Folder& folder = folders[living];
        const QString& name = names[d];
        if (InFile(living, d)) {
            const QString& saved = folder.file[d];
            if (Others(living).contains(saved))
                folder.byName[saved] = written;
            else
                folder.dev[d] = written;
            return;
        }
        if (!apart.contains(d)) {
            if (Others(living).contains(name)) {
                folder.byName[name] = written;
                return;
            }
            apartName[d] = SavedAs(living, name, d) >= 0 ? Apart(name) : name;
            folder.byName.remove(name);  // rows no file carried are written over
        }
        apart[d] = written;
    }

    void DropApart()
    {
        apart.clear();
        apartName.clear();
    }

    void SaveInto(int f)
    {
        Folder& folder = folders[f];
        QMap<int, Values> dev;
        for (int d = 0; d < names.size(); ++d) {
            const QString& name = names[d];
            if (name.isEmpty())
                continue;
            Values values;
            if (Others(f).contains(name))
                values = folder.byName.value(name);  // another file's device: that device's values
            else if (InFile(f, d))
                values = Saved(f, d);
            else if (f == living && apart.contains(d))
                values = apart.value(d);
            else if (folder.byName.contains(name))
                values = folder.byName.value(name);
            else if (const int e = SavedAs(f, name, d); e >= 0 && names[e].isEmpty())
                values = Saved(f, e);
            if (f != living)
                for (auto it = apart.value(d).constBegin(); it != apart.value(d).constEnd(); ++it)
                    values[it.key()] = it.value();
            if (Others(f).contains(name)) {
                if (!values.isEmpty())
                    folder.byName[name] = values;
            } else {
                folder.byName.remove(name);
                if (!values.isEmpty())
                    dev[d] = values;
            }
        }
        folder.dev = dev;
        folder.file = names;
        folder.stood = true;
        DropApart();
        living = f;
    }

    QStringList names, models;  // by device
    std::array<Folder, kFolders> folders;
    QMap<int, Values> apart;       // typed for devices no file of the living folder carries
    QMap<int, QString> apartName;  // the name they are kept under
    int living = 0;
    bool ended = false;
};

// A sequence of 20 to 40 steps (renames with names reused, deletes, placements
// under names freed before, the tab's Save, Save, Save As into one of the
// three folders, ending the run and opening a saved file again, exports), then
// Save or end unsaved.
inline std::vector<Step> Generate(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const QStringList bases{"CAM", "DISP", "SW", "TMP", "SCREEN", "AMP", "PROJ"};
    static const QStringList numbers{"", "1", "2"};
    Model model;
    std::vector<Step> steps;
    QStringList freed;  // names devices carried before
    for (const Device& device : kDevices)
        freed << device.name;
    const int length = 20 + below(21);
    int typed = 0;
    while (static_cast<int>(steps.size()) < length) {
        const QStringList present = model.Present();
        const int roll = below(100);
        Step step;
        if (roll < 28) {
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
            if (model.Refused(step.from, step.to))
                continue;
            step.kind = Step::Rename;
        } else if (roll < 34) {
            if (present.size() < 2)
                continue;
            step.kind = Step::Delete;
            step.from << present[below(static_cast<int>(present.size()))];
        } else if (roll < 40) {
            const QString name = freed[below(static_cast<int>(freed.size()))];
            if (present.contains(name))
                continue;
            step.kind = Step::Place;
            step.from << name;
        } else if (roll < 60) {
            if (present.isEmpty())
                continue;
            step.kind = Step::TabSave;
            step.from << present[below(static_cast<int>(present.size()))];
            step.parameter = kParameters[below(static_cast<int>(kParameters.size()))];
            step.value = QStringLiteral("v%1").arg(++typed);
        } else if (roll < 70) {
            step.kind = Step::Save;
        } else if (roll < 84) {
            step.kind = Step::SaveAs;
            step.folder = below(kFolders);
        } else if (roll < 91) {
            step.kind = Step::Reopen;
            step.folder = below(kFolders);
            if (!model.Stood(step.folder))
                continue;
        } else {
            step.kind = Step::Export;
        }
        model.Apply(step);
        steps.push_back(step);
        for (const QString& name : model.Present())
            if (!freed.contains(name))
                freed << name;
    }
    Step last;
    last.kind = below(2) == 0 ? Step::Save : Step::Discard;
    steps.push_back(last);
    return steps;
}

}  // namespace dolvi::journalmodel
