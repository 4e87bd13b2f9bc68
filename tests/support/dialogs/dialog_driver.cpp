#include "support/dialogs/dialog_driver.h"

#include "platform/qt_text.h"
#include "support/harness/tools.h"
#include "widgets/application_look.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/qtestkeyboard.h>
#include <gtest/gtest.h>
#include <utility>

namespace {

// What is left of 1024 x 768 inside a window's frame.
constexpr QSize kLargestWindow(1016, 736);

QButtonGroup* RadioGroup(const QWidget& window, const std::string& name)
{
    return window.findChild<QButtonGroup*>(ToQString(name));
}

// Dialogs are measured as they are built, so the look has to be there before the first test.
class LookOfThePrograms : public testing::Environment {
    void SetUp() override { SetUpApplicationLook(); }
};
[[maybe_unused]] const testing::Environment* const kLook = testing::AddGlobalTestEnvironment(new LookOfThePrograms);

} // namespace

ModalWindows::ModalWindows()
{
    qApp->installEventFilter(this);
}

ModalWindows::~ModalWindows()
{
    if (!testing::Test::HasFailure()) {
        EXPECT_TRUE(m_answers.empty()) << "An expected message box never opened";
        EXPECT_TRUE(m_scripts.empty()) << "An expected dialog never opened";
    }
}

std::vector<std::string> ModalWindows::TakeMessages()
{
    return std::exchange(m_messages, {});
}

bool ModalWindows::eventFilter(QObject* watched, QEvent* event)
{
    static constexpr const char* kClaimed = "claimedByTest";
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() != QEvent::Show || !dialog || !dialog->testAttribute(Qt::WA_ShowModal) ||
        dialog->property(kClaimed).toBool())
        return false;
    // One that merely blocks its owner, while the code that showed it goes on, needs no serving.
    if (dialog->windowModality() == Qt::WindowModal)
        return false;

    dialog->setProperty(kClaimed, true);
    QTimer::singleShot(0, this, [this, dialog = QPointer(dialog)] {
        if (!dialog)
            return;
        dialog->setProperty(kClaimed, false);
        if (dialog->isVisible())
            Serve(*dialog);
    });
    return false;
}

void ModalWindows::Serve(QDialog& dialog)
{
    const auto next = [](auto& queue) {
        auto first = std::move(queue.front());
        queue.pop_front();
        return first;
    };
    if (auto* box = dynamic_cast<MessageDialog*>(&dialog)) {
        m_messages.push_back(box->Text());
        const std::variant<BoxAnswer, Qt::Key> reply = m_answers.empty() ? BoxAnswer::Ok : next(m_answers);
        if (const auto* key = std::get_if<Qt::Key>(&reply)) {
            box->activateWindow();
            QApplication::processEvents();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, *key);
            QApplication::processEvents();
            if (!box->isVisible())
                return;
            ADD_FAILURE() << "The key left the box open: " << box->Text();
        }
        const auto* answer = std::get_if<BoxAnswer>(&reply);
        if (QPushButton* button = box->ButtonFor(answer ? *answer : BoxAnswer::Ok))
            button->click();
        else
            ADD_FAILURE() << "No fitting answer to: " << box->Text();
    } else if (m_scripts.empty()) {
        ADD_FAILURE() << "Unexpected dialog: " << FromQString(dialog.windowTitle());
    } else {
        // An exception must not pass through Qt's event loop.
        try {
            DialogDriver driver(dialog);
            next(m_scripts)(driver);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    if (dialog.isVisible())
        dialog.done(QDialog::Rejected);
}

DialogDriver::DialogDriver(QWidget& window) : m_window(window)
{
    window.show();
    window.activateWindow();
    QApplication::processEvents();
}

std::string DialogDriver::Caption() const
{
    return FromQString(m_window.windowTitle());
}

void DialogDriver::Type(const std::string& name, const std::string& text)
{
    QWidget& control = Reach(name);
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_A, Qt::ControlModifier);
    if (text.empty())
        QTest::keyClick(&control, Qt::Key_Delete);
    for (const QChar character : ToQString(text))
        QTest::sendKeyEvent(QTest::Click, &control,
                            character == '\n' ? Qt::Key_Return : Qt::Key(character.toUpper().unicode()),
                            QString(character), {});
}

void DialogDriver::Click(const std::string& name)
{
    Reach(name);
    Find<QAbstractButton>(name).click();
}

void DialogDriver::SetChecked(const std::string& name, bool checked)
{
    if (IsChecked(name) != checked)
        Click(name);
}

void DialogDriver::Choose(const std::string& name, const std::string& text)
{
    const std::vector<std::string> items = Items(name);
    const auto index = static_cast<int>(std::ranges::find(items, text) - items.begin());
    if (index == std::ssize(items))
        throw std::runtime_error("\"" + name + "\" does not offer \"" + text + "\"");
    if (RadioGroup(m_window, name))
        Click(name + '.' + std::to_string(index));
    else if (auto* combo = qobject_cast<QComboBox*>(&Reach(name)))
        combo->setCurrentIndex(index);
    else
        Find<QListWidget>(name).setCurrentRow(index);
}

void DialogDriver::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // After a message box the window is active again only once the events have run.
    m_window.activateWindow();
    QApplication::processEvents();
    // An open popup, such as a list of completions, takes the keys first, as it does on the screen.
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = m_window.focusWidget() ? m_window.focusWidget() : &m_window;
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

bool DialogDriver::Ok()
{
    Click("ok");
    return !IsOpen() && dynamic_cast<QDialog&>(m_window).result() == QDialog::Accepted;
}

void DialogDriver::Cancel()
{
    Click("cancel");
}

std::string DialogDriver::Refusal()
{
    TakeMessages();
    if (Ok())
        return {};
    std::string texts;
    for (const std::string& message : TakeMessages())
        texts += (texts.empty() ? "" : "\n") + message;
    return texts.empty() ? "(refused without a message)" : texts;
}

std::string DialogDriver::Text(const std::string& name) const
{
    if (const QButtonGroup* group = RadioGroup(m_window, name))
        return group->checkedButton() ? FromQString(group->checkedButton()->text()) : "";
    const QWidget& control = FindWidget(name);
    if (const auto* list = qobject_cast<const QListWidget*>(&control))
        return list->currentItem() ? FromQString(list->currentItem()->text()) : "";
    for (const char* property : {"text", "currentText", "plainText", "title"})
        if (const QVariant text = control.property(property); text.isValid())
            return FromQString(text.toString());
    throw std::runtime_error("The control \"" + name + "\" has no text");
}

std::vector<std::string> DialogDriver::Items(const std::string& name) const
{
    std::vector<std::string> items;
    if (const QButtonGroup* group = RadioGroup(m_window, name)) {
        for (const QAbstractButton* button : group->buttons())
            items.push_back(FromQString(button->text()));
        return items;
    }
    const auto* combo = qobject_cast<QComboBox*>(&FindWidget(name));
    const QAbstractItemModel& model = combo ? *combo->model() : *Find<QAbstractItemView>(name).model();
    for (int row = 0; row < model.rowCount(); ++row)
        items.push_back(FromQString(model.index(row, 0).data().toString()));
    return items;
}

bool DialogDriver::IsChecked(const std::string& name) const
{
    return Find<QAbstractButton>(name).isChecked();
}

bool DialogDriver::IsEnabled(const std::string& name) const
{
    return FindWidget(name).isEnabled();
}

bool DialogDriver::IsVisible(const std::string& name) const
{
    return FindWidget(name).isVisibleTo(&m_window);
}

std::string DialogDriver::Focused() const
{
    return m_window.focusWidget() ? FromQString(m_window.focusWidget()->objectName()) : "";
}

void DialogDriver::Screenshot(const std::string& name) const
{
    QApplication::processEvents();
    const std::filesystem::path folder = BuildFolder() / "screenshots";
    create_directories(folder);
    EXPECT_TRUE(m_window.grab().save(QString::fromStdString(folder / (name + ".png"))));
    EXPECT_LE(m_window.width(), kLargestWindow.width()) << name;
    EXPECT_LE(m_window.height(), kLargestWindow.height()) << name;
}

QWidget& DialogDriver::FindWidget(const std::string& name) const
{
    auto* control = m_window.findChild<QWidget*>(ToQString(name));
    if (!control)
        throw std::runtime_error("\"" + Caption() + "\" has no control \"" + name + "\"");
    return *control;
}

QWidget& DialogDriver::Reach(const std::string& name) const
{
    QWidget& control = FindWidget(name);
    if (!control.isEnabled() || !control.isVisible())
        throw std::runtime_error("The control \"" + name + "\" is disabled or hidden");
    return control;
}
