#include "widgets/message_dialog.h"

#include "platform/text.h"
#include "widgets/continue_flag.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <array>

namespace {

constexpr int kIconSize = 32;
constexpr std::size_t kLongestUnwrappedLine = 100;

// The answers of the left, middle and right button, by BoxButtons. Esc is the right one, or Cancel without it.
using enum BoxAnswer;
constexpr std::array<BoxAnswer, 3> kButtonSets[] = {
    {None, Ok, None},  {Ok, None, Cancel}, {Abort, Retry, Ignore},
    {Yes, No, Cancel}, {Yes, None, No},    {Retry, None, Cancel},
};
// By BoxAnswer.
constexpr const char* kButtonTexts[] = {"", "&OK", "&Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};

QStyle::StandardPixmap IconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error: return QStyle::SP_MessageBoxCritical;
    case BoxIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case BoxIcon::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

MessageDialog::MessageDialog(const std::string& text, BoxStyle style, QWidget* parent)
    : CZovDialog({}, parent), m_text(text), m_style(style)
{
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::style()->standardIcon(IconOf(style.icon)).pixmap(kIconSize));
    icon->setContentsMargins(4, 4, 8, 4);
    Form& row = Body().Row();
    row.Add("icon", icon);
    auto& label = row.Label("text", text);
    if (std::ranges::any_of(Split(text, '\n'), [](auto line) { return line.size() > kLongestUnwrappedLine; }))
        label.Wrapped(80);

    // The standard buttons stand aside, because a box has an answer of its own for each place.
    for (ButtonField* standard : {&OkButton(), &CancelButton()}) {
        standard->Show(false);
        standard->Widget()->setObjectName("");
    }
    constexpr const char* kPlaces[] = {"ok", "middle", "cancel"};
    for (std::size_t place = 0; const BoxAnswer answer : kButtonSets[static_cast<int>(style.buttons)]) {
        if (answer != None)
            m_answers.emplace_back(answer, &AddButton(kPlaces[place], kButtonTexts[static_cast<int>(answer)],
                                                      [this, answer] { End(answer); }));
        ++place;
    }
    CenterButtons();
}

BoxAnswer MessageDialog::Run()
{
    DoModal();
    return m_answer;
}

QPushButton* MessageDialog::ButtonFor(BoxAnswer answer) const
{
    for (const auto& [meaning, button] : m_answers)
        if (meaning == answer)
            return button->Button();
    return nullptr;
}

void MessageDialog::OnInitDialog()
{
    const auto wanted = static_cast<std::size_t>(m_style.defaultButton);
    ButtonField& button = *m_answers[wanted < m_answers.size() ? wanted : 0].second;
    if (m_answers.size() > 1 || m_acceptsEnter) {
        button.MakeDefault();
    } else {
        button.Button()->setAutoDefault(false);
        button.Focus();
    }
    QApplication::beep();
}

void MessageDialog::OnCancel()
{
    End(m_answers.size() > 1 ? m_answers.back().first : Cancel);
}

void MessageDialog::End(BoxAnswer answer)
{
    m_answer = answer;
    if (answer == Cancel)
        SetContinueFlag(false);
    done(answer == Cancel ? Rejected : Accepted);
}

BoxAnswer ShowMessage(QWidget* parent, const std::string& text, BoxStyle style)
{
    MessageDialog box(text, style, parent);
    box.AcceptEnter();
    return box.Run();
}

BoxAnswer ShowFrameBox(QWidget* parent, const FrameMsg::ShowBox& box)
{
    MessageDialog dialog(box.text, box.style, parent);
    if (box.awaited)
        dialog.AcceptEnter();
    return dialog.Run();
}

bool Confirm(QWidget* parent, const std::string& question, BoxDefault focus)
{
    return ShowMessage(parent, question, {BoxButtons::YesNo, BoxIcon::Question, focus}) == BoxAnswer::Yes;
}
