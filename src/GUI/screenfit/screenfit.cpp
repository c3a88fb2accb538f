#include "GUI/screenfit/screenfit.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

const QString kScrollName = QStringLiteral("ScreenFitScrollArea");

QMargins FrameMargins(const QWidget* w)
{
    const QRect inner = w->geometry(), frame = w->frameGeometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The margins of the frame the window gets, as far as Qt knows them: its own
// once it has been framed, or those its platform window already has; else
// those of the window it belongs to, or of another framed window, as a window
// manager frames windows alike (under X11 a window is framed only once
// shown); none when no window is framed.
QMargins ExpectedFrameMargins(QWidget* w, const QWidget* anchor)
{
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    QMargins m = FrameMargins(w);
    if (!m.isNull()) return m;
    w->winId();  // the platform window, which the show would create anyway
    if (const QWindow* handle = w->windowHandle()) m = handle->frameMargins();
    if (!m.isNull()) return m;
    QWidgetList others = QApplication::topLevelWidgets();
    others.prepend(const_cast<QWidget*>(anchor));
    for (const QWidget* other : others) {
        if (other == w || !other->isVisible() || other->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        m = FrameMargins(other);
        if (!m.isNull()) return m;
    }
    return {};
}

bool ScrollContents(QWidget* w, const QSize& room)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(kScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QSize needed, chrome(0, 0);
    if (auto* main = qobject_cast<QMainWindow*>(w); main && main->centralWidget()) {
        QWidget* central = main->centralWidget();
        // Before the first show the bars and the central widget are not placed yet.
        main->ensurePolished();
        main->layout()->activate();
        chrome = main->size() - central->size();  // menu, tool and status bars
        needed = (main->minimumSize() - chrome).expandedTo(central->minimumSize()).expandedTo(central->minimumSizeHint());
        main->takeCentralWidget();
        central->setMinimumSize(needed);
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
    } else if (!w->layout()) {
        auto* inner = new QWidget;
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child || child->isWindow()) continue;
            const QRect at = child->geometry();
            const bool shown = !child->isHidden();
            child->setParent(inner);
            child->setGeometry(at);
            if (shown) child->show();
        }
        const QRect used = inner->childrenRect();
        needed = w->minimumSize().expandedTo(QSize(used.right() + 1, used.bottom() + 1));
        inner->setMinimumSize(needed);
        scroll->setWidget(inner);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    } else {
        delete scroll;
        return false;
    }
    // Shown and laid out at once: the window's children were shown before
    // the scroll area came, and a control may be used right away.
    scroll->show();
    w->setMinimumSize(0, 0);
    // The scroll bars and the space some styles keep between them and the contents.
    const int spacing = scroll->style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, scroll)
                            ? scroll->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, scroll)
                            : 0;
    const QSize bars(scroll->verticalScrollBar()->sizeHint().width() + spacing,
                     scroll->horizontalScrollBar()->sizeHint().height() + spacing);
    w->resize((needed + chrome + bars).boundedTo(room).boundedTo(w->maximumSize()));
    if (w->layout()) w->layout()->activate();
    return true;
}

}  // namespace

bool FitContentsToScreen(QWidget* window)
{
    if (window == nullptr || window->findChild<QScrollArea*>(kScrollName)) return false;
    // A window opens on the screen of the window it belongs to.
    QWidget* anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = anchor->screen();
    if (screen == nullptr) return false;
    const QSize room = screen->availableGeometry().size().shrunkBy(ExpectedFrameMargins(window, anchor));
    if (window->minimumWidth() <= room.width() && window->minimumHeight() <= room.height()) return false;
    return ScrollContents(window, room);
}
