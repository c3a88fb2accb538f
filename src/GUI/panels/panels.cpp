/*
 * Runs the panels window, which draws patch panels and termination or single-pole panels through
 * the drawing facade. Before drawing, panelAccepted checks the panel name and the width field,
 * then stores the width in the settings the builder reads. The unit radio buttons of both tabs go
 * through UnitChoice, and the default depth switches between 3 and 80 with the unit. The
 * termination tab keeps a filtered list of available connector names taken from the settings and
 * an ordered chosen list that is passed to the builder; the available list can be imported from
 * and exported to a UTF-8 text file.
 */
#include "GUI/panels/panels.h"

#include "Classes/Attributes/TypedNames.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "GUI/unitchoice.h"
#include "core/CommandGuard.h"
#include "ui_panels.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStringDecoder>
#include <QStringListModel>

#include <cmath>
#include <optional>

namespace {

// The window's own settings object, made on first use (the settings store finds
// its file from the user's folders, which are not in place at load time).
AppSettings& appSettingsPanels()
{
    // Built on the first call and shared by the handlers here, so the widths and connectors edited
    // in the window are what the next drawing sees.
    static AppSettings settings;
    return settings;
}

// Narrower rows would not hold the two boxes and the middle line; wider ones
// are typing slips that draw rows whose boxes collapse (the device block's
// width has the same bound).
constexpr double kMinimumPanelWidth = 14.0;
constexpr double kMaximumPanelWidth = 1000.0;

// The filter string for the import and export file dialogs.
const QString kTextFiles = QStringLiteral("Text Files (*.txt)");

// The width a field's text gives: a plain number with a decimal point, at least
// the minimum; anything else (a comma, a word, infinity) the minimum. Above the
// maximum nothing: the field keeps the text and drawing refuses it.
std::optional<double> PanelWidthFrom(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < kMinimumPanelWidth)
        return kMinimumPanelWidth;
    // Example: "12" gives 14, "20.5" gives 20.5, and "1500" gives nothing, so the editing handler
    // leaves the field and the settings unchanged.
    if (value > kMaximumPanelWidth)
        return std::nullopt;
    return value;
}

// The width a field holds when it can be drawn: a finite number within the bounds.
std::optional<double> DrawableWidth(const QString& text)
{
    bool ok = false;
    // Unlike PanelWidthFrom, a small or unreadable value is not raised to the minimum: anything
    // outside 14 to 1000 cannot be drawn. Blanks around the number are ignored.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < kMinimumPanelWidth || value > kMaximumPanelWidth)
        return std::nullopt;
    return value;
}

QString WidthText(double value)
{
    return QString::number(value, 'g', 6);
}

// The other unit's default depth follows the unit; a depth the user set stays.
void SwapDefaultDepth(QSpinBox* box, bool useMM)
{
    // Example: switching to millimetres with 3 showing sets 80; with 4 showing, nothing changes.
    if (useMM && box->text() == QLatin1String("3"))
        box->setValue(80);
    else if (!useMM && box->text() == QLatin1String("80"))
        box->setValue(3);
}

}  // namespace

ConnectorFile ReadConnectorFile(const QString& path)
{
    // Each failure fills error and returns early; ok is set only after every check has passed.
    ConnectorFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read file");
        return result;
    }
    // Reading one byte past the limit tells an oversized file from one exactly at the limit
    // without reading the rest.
    const QByteArray bytes = file.read(Panels::kMaxConnectorFileSize + 1);
    if (bytes.size() > Panels::kMaxConnectorFileSize) {
        result.error = QStringLiteral("Cannot read file: it is larger than 1 MiB");
        return result;
    }
    // A list of names is text: no NUL bytes, and UTF-8 throughout.
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoder's error state is checked after the whole buffer is decoded; a NUL byte is valid
    // UTF-8, so it needs its own test.
    QString text = decoder(bytes);
    if (bytes.contains('\0') || decoder.hasError()) {
        result.error = QStringLiteral("Cannot read file: it is not a text file");
        return result;
    }
    // A leading byte-order mark decodes to U+FEFF and would otherwise stick to the first name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting on LF alone also handles CRLF, since trimming drops the CR, and blank lines are
    // skipped. Example: "A\r\n\r\nB" gives A and B.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();  // also takes the carriage return of CRLF
        if (!name.isEmpty())
            result.names.append(name);
    }
    result.ok = true;
    return result;
}

Panels::Panels(QWidget* parent) : QMainWindow(parent), ui(new Ui_Panels)
{
    ui->setupUi(this);
    AppSettings& settings = appSettingsPanels();
    DolviThemes::applyTheme(settings);

    // Tab moves through each tab's fields in a fixed order, with the patch fields and the
    // termination fields in separate chains.
    setTabOrder(ui->PatchNameTextBox, ui->PatchStartNumberTextBox);
    setTabOrder(ui->PatchStartNumberTextBox, ui->PatchConnectorTypeTextBox);
    setTabOrder(ui->PatchConnectorTypeTextBox, ui->PatchQuantityTextBox);
    setTabOrder(ui->PatchQuantityTextBox, ui->PatchDirectionATextBox);
    setTabOrder(ui->PatchDirectionATextBox, ui->PatchDirectionBTextBox);
    setTabOrder(ui->PatchDirectionBTextBox, ui->PatchDepthTextBox);
    setTabOrder(ui->PatchDepthTextBox, ui->PatchUnitsTextBox);
    setTabOrder(ui->TermNameTextBox, ui->TermStartNumberTextBox);
    setTabOrder(ui->TermStartNumberTextBox, ui->TermDirectionATextBox);
    setTabOrder(ui->TermDirectionATextBox, ui->TermDirectionBTextBox);
    setTabOrder(ui->TermDirectionBTextBox, ui->TermDepthTextBox);
    setTabOrder(ui->TermDepthTextBox, ui->TermUnitsTextBox);
    setTabOrder(ui->TermUnitsTextBox, ui->TermCustomConnectorSearch);
    setTabOrder(ui->TermCustomConnectorSearch, ui->TermCustomConnectorsTextBox);

    // availableModel holds every connector name from the settings; the view shows it through
    // filterProxy, which is set at the end of the constructor.
    availableModel = new QStringListModel(this);
    selectedModel = new QStringListModel(this);
    availableModel->setStringList(settings.Connectors());
    ui->TermAvailableConnectorsListBox->setModel(availableModel);
    ui->TermSelectedConnectorsListBox->setModel(selectedModel);

    ui->PatchPanelWidthTextBox->setText(WidthText(settings.PatchPanelWidth()));
    ui->TermPanelWidthTextBox->setText(WidthText(settings.TerminationPanelWidth()));

    // Unit and width are two choices although a tab's four buttons share one box.
    for (auto [first, second] : {std::pair{ui->PatchInchesRbtn, ui->PatchMmRbtn},
                                 std::pair{ui->PatchWidthFullRbtn, ui->PatchWidthHalfRbtn},
                                 std::pair{ui->TermInchesRbtn, ui->TermMmRbtn},
                                 std::pair{ui->TermFullWidthRbtn, ui->TermHalfWidthRbtn}}) {
        // The groups are parented to the window, which deletes them with it.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        group->addButton(first);
        group->addButton(second);
    }
    // Both tabs start at full width, which the builders receive as "19"; half width sends "10".
    ui->TermFullWidthRbtn->setChecked(true);
    ui->PatchWidthFullRbtn->setChecked(true);
    // applyUnits passes the stored unit to UnitChoice::Apply for both tabs' buttons, then adjusts
    // the default depths to whichever unit the patch tab shows.
    applyUnits(settings.useMillimeters());

    filterProxy = new QSortFilterProxyModel(this);
    filterProxy->setSourceModel(availableModel);
    // Fixed-string filtering that ignores case: typing "rj" keeps both RJ45 and rj11.
    filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    ui->TermAvailableConnectorsListBox->setModel(filterProxy);
}

Panels::~Panels()
{
    delete ui;
}

// ---------------------------------------------------------------- drawing

bool Panels::panelAccepted(const QString& name, QLineEdit* widthField, const QString& widthWhat,
                           void (AppSettings::*storeWidth)(double))
{
    // The name goes into every cable record of the panel and names its blocks.
    const TypedNames::Refusal refusal =
        name.isEmpty() ? TypedNames::EmptyNameRefusal(QStringLiteral("The panel name"))
                       : TypedNames::Check(name, TypedNames::Role::SystemName, QStringLiteral("The panel name"));
    // An empty name gets its own refusal, and a non-empty one is checked with the system-name
    // rules; a refusal is shown and stops the drawing.
    if (TypedNames::Refuse(this, refusal))
        return false;
    // The width comes from the field's current text; storeWidth, a pointer to the patch or the
    // termination setter, stores it once it is accepted.
    const std::optional<double> width = DrawableWidth(widthField->text());
    if (!width) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 must be a number from %2 to %3; \"%4\" cannot be drawn.")
                                 .arg(widthWhat, WidthText(kMinimumPanelWidth), WidthText(kMaximumPanelWidth),
                                      widthField->text()));
        return false;
    }
    // The builder reads the width from the settings: the one shown is the one drawn.
    (appSettingsPanels().*storeWidth)(*width);
    return true;
}

void Panels::on_CreatePatchBtn_clicked()
{
    if (!panelAccepted(ui->PatchNameTextBox->toPlainText(), ui->PatchPanelWidthTextBox,
                       QStringLiteral("The patch panel width"), &AppSettings::setPatchPanelWidth))
        return;
    // The panel width is not passed here: the builder reads it from the settings stored by
    // panelAccepted. The radio choice maps full width to "19" and half width to "10".
    SafeExecuteHidden(this, QStringLiteral("CreatePanel"), [this] {
        AutoCAD_Create::CreatePatchPanel(
            ui->PatchNameTextBox->toPlainText(), ui->PatchStartNumberTextBox->text(),
            ui->PatchConnectorTypeTextBox->toPlainText(), ui->PatchDirectionATextBox->toPlainText(),
            ui->PatchDirectionBTextBox->toPlainText(), UnitChoice::SystemWord(ui->PatchMmRbtn->isChecked()),
            ui->PatchDepthTextBox->text(),
            ui->PatchWidthFullRbtn->isChecked() ? QStringLiteral("19") : QStringLiteral("10"),
            ui->PatchUnitsTextBox->text(), ui->PatchQuantityTextBox->text(),
            ui->CheckPatchDuplicatesCheckBox->isChecked());
    });
}

void Panels::on_CreateTermBtn_clicked()
{
    // The kind text tells the builder which panel to draw; both kinds share one form.
    createTermPanel(QStringLiteral("TermPanel"));
}

void Panels::on_CreateSinglePoleBtn_clicked()
{
    createTermPanel(QStringLiteral("SinglePole"));
}

void Panels::createTermPanel(const QString& kind)
{
    if (!panelAccepted(ui->TermNameTextBox->toPlainText(), ui->TermPanelWidthTextBox,
                       QStringLiteral("The termination panel width"), &AppSettings::setTerminationPanelWidth))
        return;
    // The chosen connectors go to the builder in the order the chosen list shows them, which the
    // up and down buttons change.
    SafeExecuteHidden(this, QStringLiteral("CreatePanel"), [this, &kind] {
        AutoCAD_Create::CreateTermPanel(
            kind, ui->TermNameTextBox->toPlainText(), ui->TermStartNumberTextBox->text(),
            selectedModel->stringList(), ui->TermDirectionATextBox->toPlainText(),
            ui->TermDirectionBTextBox->toPlainText(), UnitChoice::SystemWord(ui->TermMmRbtn->isChecked()),
            ui->TermDepthTextBox->text(),
            ui->TermFullWidthRbtn->isChecked() ? QStringLiteral("19") : QStringLiteral("10"),
            ui->TermUnitsTextBox->text(), ui->CheckTermDuplicatesCheckBox->isChecked());
    });
}

void Panels::on_RotatePanelBtn_clicked()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { AutoCAD_Create::RotatePanel(); });
}

void Panels::on_MoveSysnameBtn_clicked()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { AutoCAD_Create::MovePanelName(); });
}

void Panels::on_HuhSysnameBtn_clicked()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { AutoCAD_Create::HideShowPanelName(); });
}

void Panels::on_ChangeTextPropertiesBtn_clicked()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { AutoCAD_Create::ChangePanelTextProperties(); });
}

// ---------------------------------------------------------------- units and widths

void Panels::on_PatchMmRbtn_toggled(bool)
{
    applyUnits(true);
}

void Panels::on_PatchInchesRbtn_toggled(bool)
{
    applyUnits(false);
}

void Panels::on_TermMmRbtn_toggled(bool)
{
    applyUnits(true);
}

void Panels::on_TermInchesRbtn_toggled(bool)
{
    applyUnits(false);
}

void Panels::applyUnits(bool useMM)
{
    UnitChoice::Apply(appSettingsPanels(), useMM,
                      {{ui->PatchMmRbtn, ui->PatchInchesRbtn}, {ui->TermMmRbtn, ui->TermInchesRbtn}});
    // After Apply, the patch tab's millimetre button decides the depth swap for both tabs.
    const bool mm = ui->PatchMmRbtn->isChecked();
    SwapDefaultDepth(ui->PatchDepthTextBox, mm);
    SwapDefaultDepth(ui->TermDepthTextBox, mm);
}

void Panels::on_PatchPanelWidthTextBox_editingFinished()
{
    const std::optional<double> width = PanelWidthFrom(ui->PatchPanelWidthTextBox->text());
    // A width above the maximum leaves the field and the settings as they were, so the text stays
    // for panelAccepted to refuse.
    if (!width)
        return;
    appSettingsPanels().setPatchPanelWidth(*width);
    // The field is rewritten from the stored value so it shows the number as kept; for example
    // "12" becomes "14".
    ui->PatchPanelWidthTextBox->setText(WidthText(appSettingsPanels().PatchPanelWidth()));
}

void Panels::on_TermPanelWidthTextBox_editingFinished()
{
    const std::optional<double> width = PanelWidthFrom(ui->TermPanelWidthTextBox->text());
    if (!width)
        return;
    appSettingsPanels().setTerminationPanelWidth(*width);
    ui->TermPanelWidthTextBox->setText(WidthText(appSettingsPanels().TerminationPanelWidth()));
}

// ---------------------------------------------------------------- connector chooser

void Panels::on_TermCustomConnectorSearch_textChanged()
{
    // Each keystroke filters the available list again; positions in the view are then proxy
    // indexes.
    filterProxy->setFilterFixedString(ui->TermCustomConnectorSearch->toPlainText());
}

void Panels::appendToSelected(const QModelIndex& index)
{
    // An invalid index (nothing current) adds nothing; the same name may be added more than once.
    if (!index.isValid())
        return;
    QStringList list = selectedModel->stringList();
    list.append(index.data(Qt::DisplayRole).toString());
    selectedModel->setStringList(list);
}

void Panels::on_TermAddConnectorToSelectedBtn_clicked()
{
    // currentIndex belongs to the proxy, and reading its data through the proxy gives the source
    // name.
    appendToSelected(ui->TermAvailableConnectorsListBox->currentIndex());
}

void Panels::on_TermAvailableConnectorsListBox_doubleClicked(const QModelIndex& index)
{
    appendToSelected(index);
}

void Panels::moveSelected(int step)
{
    const QModelIndex current = ui->TermSelectedConnectorsListBox->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // Example: row 2 with step -1 moves the text to row 1; moving the first row up or the last row
    // down does nothing.
    const int target = row + step;
    if (target < 0 || target >= selectedModel->rowCount())
        return;
    const QString text = current.data(Qt::DisplayRole).toString();
    // Removing the row, inserting an empty one and setting its text moves one entry without
    // replacing the whole list.
    selectedModel->removeRows(row, 1);
    selectedModel->insertRows(target, 1);
    const QModelIndex moved = selectedModel->index(target);
    selectedModel->setData(moved, text, Qt::EditRole);
    // Keeps the moved entry current, so repeated clicks keep moving the same entry.
    ui->TermSelectedConnectorsListBox->setCurrentIndex(moved);
}

void Panels::on_TermSelectedConnectorUpBtn_clicked()
{
    moveSelected(-1);
}

void Panels::on_TermSelectedConnectorDownBtn_clicked()
{
    moveSelected(+1);
}

void Panels::on_TermSelectedConnectorDeleteBtn_clicked()
{
    const QModelIndex current = ui->TermSelectedConnectorsListBox->currentIndex();
    // A row with empty text is not removed.
    if (current.isValid() && !current.data(Qt::DisplayRole).toString().isEmpty())
        selectedModel->removeRows(current.row(), 1);
}

void Panels::on_TermSelectedConnectorsClearBtn_clicked()
{
    selectedModel->removeRows(0, selectedModel->rowCount());
}

void Panels::refillAvailable()
{
    availableModel->setStringList(appSettingsPanels().Connectors());
    // After the list is replaced, pending events are processed and both the view and its viewport
    // are asked to repaint.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ui->TermAvailableConnectorsListBox->update();
    ui->TermAvailableConnectorsListBox->viewport()->update();
}

void Panels::on_TermAddCustomBtn_clicked()
{
    // Kept exactly as typed: a name with a blank in front is another name.
    const QString text = ui->TermCustomConnectorsTextBox->text();
    // Only an empty text is refused here; what happens to a name that is already there is up to
    // addConnector.
    if (text.isEmpty())
        return;
    appSettingsPanels().addConnector(text);
    refillAvailable();
}

void Panels::on_TermRemoveCustomBtn_clicked()
{
    const QModelIndex current = ui->TermAvailableConnectorsListBox->currentIndex();
    if (!current.isValid())
        return;
    // The current index is mapped from the proxy to availableModel before its name is read.
    const QString text = filterProxy->mapToSource(current).data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    appSettingsPanels().removeConnector(text);
    refillAvailable();
}

// ---------------------------------------------------------------- import and export

void Panels::on_ImportTxtBTN_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import connectors"), QDir::homePath(), kTextFiles);
    if (path.isEmpty())
        return;
    const ConnectorFile file = ReadConnectorFile(path);
    if (!file.ok) {
        QMessageBox::warning(this, QStringLiteral("Error"), file.error, QMessageBox::Ok);
        return;
    }
    // The imported names replace the whole available list and the stored connectors; the chosen
    // list is kept.
    availableModel->setStringList(file.names);
    AppSettings settings;
    settings.setConnectors(file.names);
}

void Panels::on_ExportTxtBTN_clicked()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export connectors"), QDir::homePath(), kTextFiles);
    if (path.isEmpty())
        return;
    QFile file(path);
    // Truncate empties an existing file, so the export holds exactly the current list, one UTF-8
    // name per line, each ending in LF.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("Cannot write file"), QMessageBox::Ok);
        return;
    }
    // Writes availableModel, the full list, not just the filtered view.
    for (const QString& name : availableModel->stringList()) {
        file.write(name.toUtf8());
        file.write("\n");
    }
    file.close();
}
