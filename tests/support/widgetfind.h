// Reaching a window's widgets by object name, as the tests of the windows do.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace dolvi::fixtures {

// The child of `window` named `name`; a failure (and null) when there is none.
template <typename T>
T* Child(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clicks the button named `button` in `window`.
inline void Click(QWidget* window, const char* button)
{
    Child<QAbstractButton>(window, button)->click();
}

// The visible top-level windows of type W.
template <typename W>
QList<W*> VisibleWindows()
{
    QList<W*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(widget); w && w->isVisible())
            windows << w;
    return windows;
}

// Expects `count` visible windows of type W, each modeless and deleted when it
// is closed, as a command that opens a new window on each run leaves them.
template <typename W>
void ExpectModelessWindows(int count)
{
    const QList<W*> windows = VisibleWindows<W>();
    ASSERT_EQ(windows.size(), count);
    for (W* w : windows) {
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    }
}

}  // namespace dolvi::fixtures
