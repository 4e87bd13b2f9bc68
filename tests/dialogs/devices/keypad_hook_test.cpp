#include "dialogs/devices/hot_key_dlg.h"
#include "dialogs/devices/keypad_hook.h"
#include "support/dialogs/dialog_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Keeps the keys that reach it, as "Ctrl+1" or "PgUp".
class KeyLog : public QWidget {
public:
    KeyLog() { setFocusPolicy(Qt::StrongFocus); }

    std::vector<std::string> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Alt || event->key() == Qt::Key_Control)
            return;
        keys.push_back(QKeySequence(event->keyCombination()).toString().toStdString());
    }
};

struct Keypad {
    Keypad()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* widget : std::initializer_list<QWidget*>{log, edit, button, list})
            layout->addWidget(widget);
        list->addItems({"a", "b"});
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(InstallKeypadHook());
    }

    ~Keypad() { EXPECT_TRUE(RemoveKeypadHook()); }

    // A key as the keypad sends it: down, possibly repeated, and up.
    void Key(QWidget* target, int key, int repeats = 0, Qt::KeyboardModifiers modifiers = {})
    {
        target->setFocus();
        QApplication::processEvents();
        for (int press = 0; press <= repeats; ++press) {
            QKeyEvent down(QEvent::KeyPress, key, modifiers, {}, press > 0);
            QApplication::sendEvent(target, &down);
        }
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }

    QWidget window;
    KeyLog* log = new KeyLog;
    QLineEdit* edit = new QLineEdit;
    QPushButton* button = new QPushButton("Go");
    QListWidget* list = new QListWidget;
    int clicks = 0;
};

TEST(KeypadHook, FuncWithAnArrowPagesAsLongAsTheArrowIsHeld)
{
    Keypad keypad;
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_Up, 2);
    keypad.Key(keypad.log, Qt::Key_Up);
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_Left);
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_Right);
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_Down);
    EXPECT_THAT(keypad.log->keys, ElementsAre("PgUp", "PgUp", "PgUp", "Up", "Home", "End", "PgDown"));
}

TEST(KeypadHook, FuncWithADigitIsTheRollHotKeyOutsideAnEditField)
{
    Keypad keypad;
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_1);
    keypad.Key(keypad.log, Qt::Key_7);
    // A digit of the keypad stays one, so that the roll hot keys of the keypad take it.
    keypad.Key(keypad.log, Qt::Key_ScrollLock);
    keypad.Key(keypad.log, Qt::Key_7, 0, Qt::KeypadModifier);
    EXPECT_THAT(keypad.log->keys, ElementsAre("Ctrl+1", "7", "Ctrl+Num+7"));

    keypad.Key(keypad.edit, Qt::Key_ScrollLock);
    QTest::keyClick(keypad.edit, Qt::Key_1);
    EXPECT_EQ(keypad.edit->text(), "1");
}

TEST(KeypadHook, TheLeftArrowErasesInAnEditFieldAndThePointPressesAButton)
{
    Keypad keypad;
    keypad.edit->setFocus();
    QTest::keyClicks(keypad.edit, "123");
    keypad.Key(keypad.edit, Qt::Key_Left);
    EXPECT_EQ(keypad.edit->text(), "12");

    keypad.Key(keypad.button, Qt::Key_Period);
    EXPECT_EQ(keypad.clicks, 1);
    keypad.list->setCurrentRow(1);
    keypad.Key(keypad.list, Qt::Key_Period);
    keypad.Key(keypad.list, Qt::Key_Left);
    EXPECT_EQ(keypad.list->currentRow(), 1);
}

TEST(KeypadHook, AltUOpensTheMenuBar)
{
    QMainWindow frame;
    QMenu* first = frame.menuBar()->addMenu("&1 Survey");
    QMenu* seventh = frame.menuBar()->addMenu("&7 System");
    first->addAction("New");
    seventh->addAction("Serial");
    auto* log = new KeyLog;
    frame.setCentralWidget(log);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(InstallKeypadHook());
    log->setFocus();
    QApplication::processEvents();
    QTest::keyClick(log, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(frame.menuBar()->activeAction(), seventh->menuAction());
    EXPECT_TRUE(log->keys.empty());
    RemoveKeypadHook();
}

TEST(HotKeyDialog, ShowsItsTextInAFixedPitch)
{
    CHotKeyDlg dialog("FUNC + Up Arrow     Page Up\r\nFUNC + 1            Roll up or right\r\n", nullptr, "Hot Keys");
    DialogDriver ui(dialog);
    ui.Screenshot("hot_keys");
    EXPECT_EQ(ui.Caption(), "Hot Keys");
    EXPECT_THAT(ui.Text("description"), testing::HasSubstr("Roll up or right"));
    EXPECT_TRUE(ui.Ok());
}

// The description is longer than its box: it opens at its first line, where the window keys begin.
TEST(HotKeyDialog, OpensAtTheTopOfALongText)
{
    std::string text;
    for (int line = 1; line <= 120; ++line)
        text += "Line " + std::to_string(line) + "\r\n";
    CHotKeyDlg dialog(text, nullptr);
    DialogDriver ui(dialog);
    QTest::qWait(50);
    auto& description = ui.Find<QPlainTextEdit>("description");
    ASSERT_GT(description.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(description.verticalScrollBar()->value(), 0);
    EXPECT_EQ(description.textCursor().position(), 0);
}

} // namespace
