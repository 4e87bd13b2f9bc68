#pragma once

// Works dialogs as the operator does (library dialog_driver):
//
//     CTaperDlg dialog(params);
//     DialogDriver ui(dialog);
//     ui.Type("radius", "0");
//     EXPECT_EQ(ui.Refusal(), "Please enter an integer between 1 and 10000.");
//     EXPECT_EQ(ui.Focused(), "radius");
//     ui.Type("radius", "3");
//     EXPECT_TRUE(ui.Ok());
//     ui.Screenshot("taper");

#include "core/operator/box_style.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class DialogDriver;

// While it lives, it answers every message box and serves every modal dialog that opens, so that no test hangs in one.
// Of several, the youngest acts.
class ModalWindows : public QObject {
public:
    ModalWindows();
    ~ModalWindows() override;

    // For the next boxes, in turn. Without one a box gets OK; one that has no OK button fails the test.
    void Answer(BoxAnswer answer) { m_answers.push_back(answer); }
    // The next box in turn is answered by that key where the box has the keyboard; one that the key leaves open
    // fails the test and gets OK.
    void AnswerByKey(Qt::Key key) { m_answers.push_back(key); }

    // For the next modal dialogs, in turn. A dialog that the script leaves open is cancelled; one without a script
    // fails the test.
    void OnDialog(std::function<void(DialogDriver&)> script) { m_scripts.push_back(std::move(script)); }

    // The texts of the boxes since the last call.
    std::vector<std::string> TakeMessages();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Serve(QDialog& dialog);

    std::deque<std::variant<BoxAnswer, Qt::Key>> m_answers;
    std::deque<std::function<void(DialogDriver&)>> m_scripts;
    std::vector<std::string> m_messages;
};

// Controls are named by their object names. One that is missing, or that the operator could not reach, throws and so
// fails the test.
class DialogDriver : public ModalWindows {
public:
    // Shows the window if need be.
    explicit DialogDriver(QWidget& window);

    template <class Control = QWidget>
    Control& Find(const std::string& name) const
    {
        auto* control = dynamic_cast<Control*>(&FindWidget(name));
        if (!control)
            throw std::runtime_error("The control \"" + name + "\" is of another kind");
        return *control;
    }

    QWidget& Window() const { return m_window; }
    std::string Caption() const;

    // Replaces the text, key by key.
    void Type(const std::string& name, const std::string& text);
    void Click(const std::string& name);
    void SetChecked(const std::string& name, bool checked = true);
    // In a radio group, drop-down list or list box, by the text of the choice.
    void Choose(const std::string& name, const std::string& text);
    // To the control that has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    // Presses OK; true when the dialog closed with it.
    bool Ok();
    void Cancel();
    // Presses OK and gives the texts of the boxes, a line each, that kept the dialog open; "" when it closed.
    std::string Refusal();

    // The text of an edit, label, button or group, or of the selected choice.
    std::string Text(const std::string& name) const;
    std::vector<std::string> Items(const std::string& name) const;
    bool IsChecked(const std::string& name) const;
    bool IsEnabled(const std::string& name) const;
    bool IsVisible(const std::string& name) const;
    bool IsOpen() const { return m_window.isVisible(); }
    std::string Focused() const;

    // Saves screenshots/<name>.png in the build folder, and fails the test if the window does not fit 1024 x 768.
    void Screenshot(const std::string& name) const;

private:
    QWidget& FindWidget(const std::string& name) const;
    QWidget& Reach(const std::string& name) const;

    QWidget& m_window;
};
