#pragma once

#include "core/operator/box_style.h"
#include "core/operator/frame_messages.h"
#include "widgets/zov_dialog.h"

// The program's message box. Its buttons are named "ok", "middle" and "cancel" by their places. An answer of Cancel
// clears the continue flag.
//
// A box with OK alone can appear while the operator is typing elsewhere, so Enter does not dismiss it: Space, Alt+O or
// Esc does.
class MessageDialog : public CZovDialog {
public:
    MessageDialog(const std::string& text, BoxStyle style, QWidget* parent = nullptr);

    // For a box that answers what the operator has just done.
    void AcceptEnter() { m_acceptsEnter = true; }

    BoxAnswer Run();
    const std::string& Text() const { return m_text; }

    // The button that gives this answer; null when there is none.
    QPushButton* ButtonFor(BoxAnswer answer) const;

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void End(BoxAnswer answer);

    std::string m_text;
    BoxStyle m_style;
    std::vector<std::pair<BoxAnswer, ButtonField*>> m_answers;
    BoxAnswer m_answer = BoxAnswer::Cancel;
    bool m_acceptsEnter = false;
};

// These wait for the operator, on the GUI thread; other threads use core/messages.h. Enter answers them.
BoxAnswer ShowMessage(QWidget* parent, const std::string& text, BoxStyle style = {});

// A box that another thread asked for. One that its sender waits for is a question and takes Enter; a posted notice
// with OK alone keeps to the rule above.
BoxAnswer ShowFrameBox(QWidget* parent, const FrameMsg::ShowBox& box);
// Yes or No.
bool Confirm(QWidget* parent, const std::string& question, BoxDefault focus = BoxDefault::First);
