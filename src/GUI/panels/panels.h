#pragma once
// The panels window: patch panels, termination and single-pole panels (with the
// ordered connector list the panel carries), and the settings the panel
// builders read (row widths, the connector names offered).
#include <QMainWindow>

class QModelIndex;
class QSortFilterProxyModel;
class QStringListModel;
class QLineEdit;
class AppSettings;

QT_BEGIN_NAMESPACE
class Ui_Panels;
QT_END_NAMESPACE

class Panels : public QMainWindow {
    Q_OBJECT
public:
    explicit Panels(QWidget* parent = nullptr);
    ~Panels() override;

    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;

    // Connector-name list files are refused above this size.
    static constexpr qint64 kMaxConnectorFileSize = 1024 * 1024;

private slots:
    // The drawing buttons hide the window, hand the form to the drawing facade
    // and show the window again when the drawing is done.
    void on_CreatePatchBtn_clicked();
    void on_CreateTermBtn_clicked();
    void on_CreateSinglePoleBtn_clicked();

    // The connector chooser: search, add to the panel, order and prune the
    // panel's list, add or remove a custom connector name.
    void on_TermCustomConnectorSearch_textChanged();
    void on_TermAddConnectorToSelectedBtn_clicked();
    void on_TermAddCustomBtn_clicked();
    void on_TermRemoveCustomBtn_clicked();
    void on_TermSelectedConnectorUpBtn_clicked();
    void on_TermSelectedConnectorDownBtn_clicked();
    void on_TermSelectedConnectorDeleteBtn_clicked();
    void on_TermSelectedConnectorsClearBtn_clicked();

    void on_RotatePanelBtn_clicked();
    void on_MoveSysnameBtn_clicked();
    void on_HuhSysnameBtn_clicked();
    void on_ChangeTextPropertiesBtn_clicked();

    // The connector names offered, to and from a text file (one name a line).
    void on_ImportTxtBTN_clicked();
    void on_ExportTxtBTN_clicked();

    void on_PatchMmRbtn_toggled(bool checked);
    void on_PatchInchesRbtn_toggled(bool checked);
    void on_TermMmRbtn_toggled(bool checked);
    void on_TermInchesRbtn_toggled(bool checked);
    // One unit for both tabs, stored for every window that draws racks or panels;
    // the other unit's default depth (80 mm, 3 inches) follows.
    void applyUnits(bool useMM);

    void on_TermAvailableConnectorsListBox_doubleClicked(const QModelIndex& index);
    void on_PatchPanelWidthTextBox_editingFinished();
    void on_TermPanelWidthTextBox_editingFinished();

private:
    // Refuses, with a message in the window, a panel name that would break a
    // cable record or a block name, and a width field that cannot be drawn;
    // stores an accepted width where the builder reads it.
    bool panelAccepted(const QString& name, QLineEdit* widthField, const QString& widthWhat,
                       void (AppSettings::*storeWidth)(double));
    void createTermPanel(const QString& kind);
    void appendToSelected(const QModelIndex& index);
    void moveSelected(int step);
    void refillAvailable();

    Ui_Panels* ui;
    QSortFilterProxyModel* filterProxy = nullptr;
    QStringListModel* availableModel = nullptr;
    QStringListModel* selectedModel = nullptr;
};

// What a connector-name list file holds, or why it cannot be used. Lines end
// with a line feed or a carriage return and line feed; names are trimmed and
// empty ones skipped; order and repeats are kept.
struct ConnectorFile {
    bool ok = false;
    QString error;  // when not ok: the message for the user
    QList<QString> names;
};
ConnectorFile ReadConnectorFile(const QString& path);
