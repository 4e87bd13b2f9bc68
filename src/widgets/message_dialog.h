#pragma once

#include "core/operator/box_style.h"
#include "widgets/zov_dialog.h"

// The program's message box. Its buttons are named "ok", "middle" and "cancel" by their places. An answer of Cancel
// clears the continue flag. Enter gives the answer of the button that has the focus, a notice's OK as well, whether
// the box was posted by a worker or asked on the GUI thread.
class MessageDialog : public CZovDialog {
public:
    MessageDialog(const std::string& text, BoxStyle style, QWidget* parent = nullptr);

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
};

// These wait for the operator, on the GUI thread; other threads use core/messages.h.
BoxAnswer ShowMessage(QWidget* parent, const std::string& text, BoxStyle style = {});
// Yes or No.
bool Confirm(QWidget* parent, const std::string& question, BoxDefault focus = BoxDefault::First);
