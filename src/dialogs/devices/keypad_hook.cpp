#include "dialogs/devices/keypad_hook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr Qt::Key kFunc = Qt::Key_ScrollLock;

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool IsDigitOrPoint(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period;
}

bool IsEdit(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// FUNC with an arrow moves by pages and to the ends.
Qt::Key PageKeyFor(int arrow)
{
    switch (arrow) {
    case Qt::Key_Left: return Qt::Key_Home;
    case Qt::Key_Up: return Qt::Key_PageUp;
    case Qt::Key_Right: return Qt::Key_End;
    default: return Qt::Key_PageDown;
    }
}

void PostKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

// The menu bar of the main window, with the menu whose mnemonic is that digit open, or just the bar to walk.
void OpenMenu(std::optional<char> mnemonic)
{
    QMenuBar* bar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(top); window && window->isVisible())
            bar = window->menuBar();
    if (!bar || bar->actions().isEmpty())
        return;
    QAction* chosen = bar->actions().front();
    if (mnemonic)
        for (QAction* action : bar->actions())
            if (action->text().startsWith(QString("&") + *mnemonic))
                chosen = action;
    bar->setFocus();
    bar->setActiveAction(chosen);
}

class KeypadHook : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // A key event travels up to the parents of the focus; it is translated once, where it starts.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || watched != focus)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return event->type() == QEvent::KeyPress ? Pressed(*key, focus) : Released(*key);
    }

private:
    bool Released(const QKeyEvent& key)
    {
        if (key.key() == m_pagingArrow && !key.isAutoRepeat())
            m_pagingArrow = 0;
        return key.key() == kFunc;
    }

    bool Pressed(const QKeyEvent& key, QWidget* focus)
    {
        const int code = key.key();
        const bool armed = std::exchange(m_funcArmed, false);
        if (code == kFunc) {
            m_funcArmed = !key.isAutoRepeat() || armed;
            return true;
        }
        if (IsArrow(code)) {
            // A held arrow goes on paging as long as FUNC began it.
            if ((armed && !key.isAutoRepeat()) || (key.isAutoRepeat() && code == m_pagingArrow)) {
                m_pagingArrow = code;
                PostKey(focus, PageKeyFor(code));
                return true;
            }
            m_pagingArrow = 0;
            if (code == Qt::Key_Left && IsEdit(focus)) {
                PostKey(focus, Qt::Key_Backspace);
                return true;
            }
            return false;
        }
        if (armed && IsDigitOrPoint(code) && !IsEdit(focus)) {
            PostKey(focus, code, key.modifiers() | Qt::ControlModifier);
            return true;
        }
        if (code == Qt::Key_U && key.modifiers().testFlag(Qt::AltModifier)) {
            OpenMenu(IsEdit(focus) ? std::nullopt : std::optional('7'));
            return true;
        }
        if (code == Qt::Key_Period && !key.modifiers().testFlag(Qt::ControlModifier)) {
            if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
                button->click();
                return true;
            }
            return qobject_cast<QAbstractItemView*>(focus) != nullptr;
        }
        return false;
    }

    bool m_funcArmed = false;
    int m_pagingArrow = 0;
};

KeypadHook* g_hook = nullptr;

} // namespace

bool InstallKeypadHook()
{
    if (g_hook || !qApp)
        return false;
    g_hook = new KeypadHook;
    qApp->installEventFilter(g_hook);
    return true;
}

bool RemoveKeypadHook()
{
    if (!g_hook)
        return false;
    qApp->removeEventFilter(g_hook);
    delete std::exchange(g_hook, nullptr);
    return true;
}
