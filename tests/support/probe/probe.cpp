// The probe module: commands that exercise every kind of input the host
// program must drive. Group "PROBE":
//   PROBELINE    two points -> a line
//   PROBERECT    a point and the opposite corner -> a closed polyline
//   PROBESELECT  a standard selection -> a text listing the selected handles
//   PROBEERASE   a standard selection -> each entity erased; one the host will
//                not open for write is named with the status it gave
//   PROBEDIALOG  a modal dialog (ProbeDialog) inside the operation -> a text
//                with what was entered; nothing when cancelled
//   PROBEDRAG    drags a circle with a jig -> the circle where clicked, in
//                the current space; nothing on Escape
//   PROBEWINDOW  opens the modeless window ProbeWindow; its button drawButton
//                asks for a point and draws a circle there; pickButton asks
//                for one entity (a single-pick selection) and prints its
//                handle; unlockedDrawButton and readClosedButton break host
//                rules on purpose
//   PROBEWIDGETS opens the modeless window ProbeWidgets (probewidgets.cpp),
//                whose widgets print what was done to them
//   PROBEASK     asks a question in a static message box -> a line on "Yes";
//                then tells what it did in a second one
// Every command prints what it did and releases what it opened.
#include "probewidgets.h"

#include <hostsdk/sdk.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

QString handleText(AcDbObjectId id) { return QString::number(id.handle().value(), 16).toUpper(); }

std::wstring w(const QString& s) { return s.toStdWString(); }

// Appends an entity to model space of the working database; its id or null.
AcDbObjectId addToModelSpace(AcDbEntity* ent)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbObjectId id;
    if (!db) {
        delete ent;
        return id;
    }
    AcDbBlockTableRecordPointer ms(db->modelSpaceId(), AcDb::kForWrite);
    if (ms.openStatus() != Acad::eOk || ms->appendAcDbEntity(id, ent) != Acad::eOk) {
        delete ent;
        return AcDbObjectId::kNull;
    }
    ent->close();
    acutPrintf(L"\nProbe: drew %ls.", w(handleText(id)).c_str());
    return id;
}

void addText(const QString& text, const AcGePoint3d& at)
{
    auto* t = new AcDbText(at, w(text).c_str());
    addToModelSpace(t);
}

void probeLine()
{
    ads_point a, b;
    if (acedGetPoint(nullptr, L"\nFirst point: ", a) != RTNORM) {
        acutPrintf(L"\nOperation has been cancelled.");
        return;
    }
    if (acedGetPoint(a, L"\nSecond point: ", b) != RTNORM) {
        acutPrintf(L"\nOperation has been cancelled.");
        return;
    }
    addToModelSpace(new AcDbLine(AcGePoint3d(a[0], a[1], a[2]), AcGePoint3d(b[0], b[1], b[2])));
}

void probeRect()
{
    ads_point a, b;
    if (acedGetPoint(nullptr, L"\nFirst corner: ", a) != RTNORM ||
        acedGetCorner(a, L"\nOther corner: ", b) != RTNORM) {
        acutPrintf(L"\nOperation has been cancelled.");
        return;
    }
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(a[0], a[1]));
    pl->addVertexAt(1, AcGePoint2d(b[0], a[1]));
    pl->addVertexAt(2, AcGePoint2d(b[0], b[1]));
    pl->addVertexAt(3, AcGePoint2d(a[0], b[1]));
    pl->setClosed(true);
    addToModelSpace(pl);
}

// The entities of a standard selection and the selection's length; false
// (after saying so) when nothing was selected. The selection set is freed.
bool selectEntities(std::vector<AcDbObjectId>& ids, Adesk::Int32& length)
{
    ads_name ss;
    if (acedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != RTNORM) {
        acutPrintf(L"\nNothing selected.");
        return false;
    }
    length = 0;
    acedSSLength(ss, &length);
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name e;
        AcDbObjectId id;
        if (acedSSName(ss, i, e) == RTNORM && acdbGetObjectId(id, e) == Acad::eOk) ids.push_back(id);
    }
    acedSSFree(ss);
    return true;
}

void probeSelect()
{
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 n = 0;
    if (!selectEntities(ids, n)) return;
    QStringList handles;
    for (const AcDbObjectId& id : ids) handles << handleText(id);
    handles.sort();
    const QString text = QStringLiteral("selected %1: %2").arg(n).arg(handles.join(' '));
    acutPrintf(L"\nProbe: %ls", w(text).c_str());
    addText(text, AcGePoint3d(0, -10, 0));
}

void probeErase()
{
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 n = 0;
    if (!selectEntities(ids, n)) return;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForWrite);
        if (ent.openStatus() != Acad::eOk) {
            acutPrintf(L"\nProbe: %ls refused (status %d).", w(handleText(id)).c_str(), static_cast<int>(ent.openStatus()));
            continue;
        }
        ent->erase();
        acutPrintf(L"\nProbe: erased %ls.", w(handleText(id)).c_str());
    }
}

// The modal dialog of PROBEDIALOG; its widgets are named for scripts.
class ProbeDialog : public QDialog {
public:
    explicit ProbeDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("ProbeDialog"));
        setWindowTitle(QStringLiteral("Probe"));
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("nameEdit"));
        flag = new QCheckBox(QStringLiteral("Flag"), this);
        flag->setObjectName(QStringLiteral("flagCheck"));
        choice = new QComboBox(this);
        choice->setObjectName(QStringLiteral("choiceCombo"));
        choice->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        list = new QListWidget(this);
        list->setObjectName(QStringLiteral("itemList"));
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        // Two tabs: a widget on the tab not shown is hidden until a step chooses it.
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("probeTabs"));
        tabs->addTab(new QWidget(tabs), QStringLiteral("&First"));
        auto* second = new QWidget(tabs);
        tabFlag = new QCheckBox(QStringLiteral("Tab flag"), second);
        tabFlag->setObjectName(QStringLiteral("tabFlag"));
        (new QVBoxLayout(second))->addWidget(tabFlag);
        tabs->addTab(second, QStringLiteral("Second"));
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
        ok->setObjectName(QStringLiteral("okButton"));
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        for (QWidget* wdg : {static_cast<QWidget*>(name), static_cast<QWidget*>(flag), static_cast<QWidget*>(choice),
                             static_cast<QWidget*>(list), static_cast<QWidget*>(tabs), static_cast<QWidget*>(buttons)})
            layout->addWidget(wdg);
    }
    QString summary() const
    {
        const QString item = list->currentItem() ? list->currentItem()->text() : QStringLiteral("-");
        return QStringLiteral("name=%1 flag=%2 choice=%3 item=%4")
            .arg(name->text(), flag->isChecked() ? QStringLiteral("on") : QStringLiteral("off"), choice->currentText(), item);
    }
    QLineEdit* name;
    QCheckBox* flag;
    QComboBox* choice;
    QListWidget* list;
    QTabWidget* tabs;
    QCheckBox* tabFlag;
};

void probeDialog()
{
    ProbeDialog dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        acutPrintf(L"\nProbe: dialog cancelled.");
        return;
    }
    const QString text = dialog.summary();
    acutPrintf(L"\nProbe: dialog %ls", w(text).c_str());
    addText(text, AcGePoint3d(0, -20, 0));
}

class CircleJig : public AcEdJig {
public:
    CircleJig() : circle_(new AcDbCircle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.0)) {}
    ~CircleJig() override { delete circle_; }
    DragStatus sampler() override
    {
        AcGePoint3d p;
        const DragStatus st = acquirePoint(p);
        if (st == kNormal) {
            if (p.isEqualTo(at_)) return kNoChange;
            at_ = p;
        }
        return st;
    }
    Adesk::Boolean update() override
    {
        circle_->setCenter(at_);
        return true;
    }
    AcDbEntity* entity() const override { return circle_; }
    AcDbCircle* release()
    {
        AcDbCircle* c = circle_;
        circle_ = nullptr;
        return c;
    }

private:
    AcDbCircle* circle_;
    AcGePoint3d at_;
};

void probeDrag()
{
    CircleJig jig;
    jig.setDispPrompt(L"\nPlace the circle: ");
    if (jig.drag() != AcEdJig::kNormal) {
        acutPrintf(L"\nOperation has been cancelled.");
        return;  // the jig deletes its circle
    }
    // The host's own append: into the current space (model space or the layout).
    const AcDbObjectId id = jig.append();
    if (id.isNull()) return;  // the jig deletes its circle
    jig.release();            // the drawing owns it now
    acutPrintf(L"\nProbe: drew %ls.", w(handleText(id)).c_str());
}

QList<QPointer<QWidget>>& openWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void probeWindow()
{
    auto* win = new QWidget(QApplication::activeWindow(), Qt::Window);
    win->setObjectName(QStringLiteral("ProbeWindow"));
    win->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(win);
    auto* draw = new QPushButton(QStringLiteral("Draw"), win);
    draw->setObjectName(QStringLiteral("drawButton"));
    auto* dialogButton = new QPushButton(QStringLiteral("Dialog"), win);
    dialogButton->setObjectName(QStringLiteral("dialogButton"));
    auto* close = new QPushButton(QStringLiteral("Close"), win);
    close->setObjectName(QStringLiteral("closeButton"));
    auto* pick = new QPushButton(QStringLiteral("Pick"), win);
    pick->setObjectName(QStringLiteral("pickButton"));
    layout->addWidget(draw);
    layout->addWidget(pick);
    layout->addWidget(dialogButton);
    layout->addWidget(close);
    // A window's action locks the document itself, as the plug-in's windows do.
    QObject::connect(draw, &QPushButton::clicked, win, [win] {
        AcApDocument* doc = acDocManager->curDocument();
        if (!doc) return;
        win->hide();
        acDocManager->lockDocument(doc, AcAp::kWrite);
        ads_point p;
        if (acedGetPoint(nullptr, L"\nCircle centre: ", p) == RTNORM)
            addToModelSpace(new AcDbCircle(AcGePoint3d(p[0], p[1], p[2]), AcGeVector3d::kZAxis, 2.0));
        acDocManager->unlockDocument(doc);
        win->show();
    });
    // A selection of one pick, which ends without Enter, from a window's
    // button, outside any command.
    QObject::connect(pick, &QPushButton::clicked, win, [] {
        ads_name ss;
        if (acedSSGet(L":S", nullptr, nullptr, nullptr, ss) != RTNORM) {
            acutPrintf(L"\nNothing picked.");
            return;
        }
        ads_name e;
        AcDbObjectId id;
        if (acedSSName(ss, 0, e) == RTNORM && acdbGetObjectId(id, e) == Acad::eOk)
            acutPrintf(L"\nProbe: picked %ls.", w(handleText(id)).c_str());
        acedSSFree(ss);
    });
    QObject::connect(dialogButton, &QPushButton::clicked, win, [] {
        AcApDocument* doc = acDocManager->curDocument();
        if (!doc) return;
        acDocManager->lockDocument(doc, AcAp::kWrite);
        probeDialog();
        acDocManager->unlockDocument(doc);
    });
    QObject::connect(close, &QPushButton::clicked, win, &QWidget::close);
    // Two slots that break host rules on purpose, for the misuse tests: one
    // draws without locking the document, one reads an entity it has closed.
    auto* unlocked = new QPushButton(QStringLiteral("Draw without lock"), win);
    unlocked->setObjectName(QStringLiteral("unlockedDrawButton"));
    auto* readClosed = new QPushButton(QStringLiteral("Read after close"), win);
    readClosed->setObjectName(QStringLiteral("readClosedButton"));
    layout->addWidget(unlocked);
    layout->addWidget(readClosed);
    QObject::connect(unlocked, &QPushButton::clicked, win, [] {
        addToModelSpace(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    });
    QObject::connect(readClosed, &QPushButton::clicked, win, [] {
        AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
        AcDbBlockTableRecord* ms = nullptr;
        if (!db || acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return;
        ms->close();
        acutPrintf(L"\nProbe: model space origin x=%g.", ms->origin().x);
    });
    openWindows().append(win);
    win->show();
}

void probeAsk()
{
    if (QMessageBox::question(nullptr, QStringLiteral("Probe"), QStringLiteral("Draw a line?")) != QMessageBox::Yes) {
        QMessageBox::information(nullptr, QStringLiteral("Probe"), QStringLiteral("Nothing drawn."));
        return;
    }
    addToModelSpace(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    QMessageBox::critical(nullptr, QStringLiteral("Probe"), QStringLiteral("A line was drawn."));
}

void probeWidgets()
{
    openWindows().append(probe::openWidgetsWindow(QApplication::activeWindow()));
}

struct Row {
    const ACHAR* name;
    AcRxFunctionPtr fn;
};
const Row kCommands[] = {
    {L"PROBELINE", probeLine},   {L"PROBERECT", probeRect},     {L"PROBESELECT", probeSelect},
    {L"PROBEDIALOG", probeDialog}, {L"PROBEDRAG", probeDrag}, {L"PROBEWINDOW", probeWindow},
    {L"PROBEWIDGETS", probeWidgets}, {L"PROBEASK", probeAsk}, {L"PROBEERASE", probeErase},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        for (const Row& r : kCommands)
            acedRegCmds->addCommand(L"PROBE", r.name, r.name, ACRX_CMD_MODAL, r.fn);
        break;
    case AcRx::kUnloadAppMsg:
        acedRegCmds->removeGroup(L"PROBE");
        // Code that is unloaded must not leave its windows behind.
        for (const QPointer<QWidget>& win : openWindows())
            if (win) {
                win->close();
                delete win.data();
            }
        openWindows().clear();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
