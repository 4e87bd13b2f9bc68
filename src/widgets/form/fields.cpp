#include "widgets/form/fields.h"

#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <fmt/format.h>

namespace {

// The edit of a one-line field; null for a field of several lines.
QLineEdit* LineEditOf(QWidget* widget)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    return combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
}

QPlainTextEdit* MemoOf(QWidget* widget)
{
    return static_cast<QPlainTextEdit*>(widget);
}

} // namespace

TextField::TextField(CZovDialog& dialog, QWidget* widget) : Chained(dialog, widget)
{
    const auto changed = [this] {
        if (!m_filling)
            Changed();
    };
    if (QLineEdit* edit = LineEditOf(widget))
        QObject::connect(edit, &QLineEdit::textChanged, widget, changed);
    else
        QObject::connect(MemoOf(widget), &QPlainTextEdit::textChanged, widget, changed);
    Width(24);
}

std::string TextField::Value() const
{
    const QLineEdit* edit = LineEditOf(Widget());
    return FromQString(edit ? edit->text() : MemoOf(Widget())->toPlainText());
}

void TextField::Set(const std::string& text)
{
    if (text == Value())
        return;
    const QScopedValueRollback filling(m_filling, true);
    if (QLineEdit* edit = LineEditOf(Widget()))
        edit->setText(ToQString(text));
    else
        MemoOf(Widget())->setPlainText(ToQString(text));
}

TextField& TextField::MaxLength(int characters)
{
    m_maxLength = characters;
    const QScopedValueRollback filling(m_filling, true);
    if (QLineEdit* edit = LineEditOf(Widget()))
        edit->setMaxLength(characters);
    return *this;
}

TextField& TextField::Required(std::string message)
{
    m_requiredMessage = std::move(message);
    return *this;
}

TextField& TextField::ReadOnly(bool readOnly)
{
    if (QLineEdit* edit = LineEditOf(Widget()))
        edit->setReadOnly(readOnly);
    else
        MemoOf(Widget())->setReadOnly(readOnly);
    return *this;
}

TextField& TextField::Width(int characters)
{
    Widget()->setMinimumWidth(Widget()->fontMetrics().horizontalAdvance('0') * (characters + 1));
    return *this;
}

void TextField::SetSuggestions(const std::vector<std::string>& suggestions)
{
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo)
        return;
    const QScopedValueRollback filling(m_filling, true);
    const QString text = combo->currentText();
    combo->clear();
    for (const std::string& suggestion : suggestions)
        combo->addItem(ToQString(suggestion));
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
}

std::string TextField::Fault() const
{
    const std::string text = Value();
    if (m_maxLength && std::ssize(text) > *m_maxLength)
        return fmt::format("Please enter no more than {} characters.", *m_maxLength);
    return text.find_first_not_of(" \t\n") == std::string::npos ? m_requiredMessage : std::string();
}

void TextField::Store()
{
    if (m_setting && Fault().empty())
        *m_setting = Value();
}

CheckField::CheckField(CZovDialog& dialog, const std::string& text) : Chained(dialog, new QCheckBox(ToQString(text)))
{
    QObject::connect(Box(), &QCheckBox::clicked, Box(), [this] { Changed(); });
}

QCheckBox* CheckField::Box() const
{
    return static_cast<QCheckBox*>(Widget());
}

bool CheckField::Value() const
{
    return Box()->isChecked();
}

void CheckField::Set(bool checked)
{
    Box()->setChecked(checked);
}

void CheckField::SetText(const std::string& text)
{
    Box()->setText(ToQString(text));
}

void CheckField::Store()
{
    if (m_store)
        m_store(Value());
}

std::string Chooser::Text() const
{
    return Index() < 0 ? std::string() : m_choices[static_cast<std::size_t>(Index())].text;
}

std::int64_t Chooser::Raw() const
{
    return Index() < 0 ? m_given : *m_choices[static_cast<std::size_t>(Index())].value;
}

void Chooser::SetRaw(std::int64_t value)
{
    m_given = value;
    if (!m_choices.empty())
        SetIndex(std::max(IndexOf(value), 0));
}

int Chooser::IndexOf(std::int64_t value) const
{
    const auto found = std::ranges::find_if(m_choices, [value](const Choice& choice) { return choice.value == value; });
    return found == m_choices.end() ? -1 : static_cast<int>(found - m_choices.begin());
}

void Chooser::Append(Choice choice)
{
    choice.value = choice.value.value_or(std::ssize(m_choices));
    m_choices.push_back(std::move(choice));
}

RadioButtons::RadioButtons(CZovDialog& dialog, const std::string& name)
    : Chooser(dialog, new QWidget), m_group(new QButtonGroup(Widget()))
{
    m_group->setObjectName(ToQString(name));
    QObject::connect(m_group, &QButtonGroup::idClicked, m_group, [this] { Changed(); });
}

int RadioButtons::Index() const
{
    return m_group->checkedId();
}

void RadioButtons::SetIndex(int index)
{
    if (QAbstractButton* button = Button(index))
        button->setChecked(true);
}

void RadioButtons::Focus()
{
    if (QAbstractButton* button = TabStop())
        button->setFocus();
}

QAbstractButton* RadioButtons::Button(int index) const
{
    return m_group->button(index);
}

QAbstractButton* RadioButtons::AddButton(Choice choice)
{
    const int index = static_cast<int>(m_choices.size());
    auto* button = new QRadioButton(ToQString(choice.text));
    button->setObjectName(m_group->objectName() + '.' + QString::number(index));
    m_group->addButton(button, index);
    Append(std::move(choice));
    SetRaw(m_given);
    return button;
}

QAbstractButton* RadioButtons::TabStop() const
{
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* button : m_group->buttons())
        if (button->isEnabled() && !button->isHidden() && (!stop || button->isChecked()))
            stop = button;
    return stop ? stop : m_group->checkedButton();
}

// Tab stops once in a group, on the chosen button; the arrow keys move within it.
void RadioButtons::ApplyRules()
{
    Chooser::ApplyRules();
    const QAbstractButton* stop = TabStop();
    for (QAbstractButton* button : m_group->buttons())
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

ItemChooser::ItemChooser(CZovDialog& dialog, QWidget* widget)
    : Chooser(dialog, widget), m_combo(qobject_cast<QComboBox*>(widget)), m_list(qobject_cast<QListWidget*>(widget))
{
    const auto changed = [this] {
        if (!m_selecting)
            Changed();
    };
    if (m_combo)
        QObject::connect(m_combo, &QComboBox::currentIndexChanged, widget, changed);
    else
        QObject::connect(m_list, &QListWidget::currentRowChanged, widget, changed);
}

int ItemChooser::Index() const
{
    return m_combo ? m_combo->currentIndex() : m_list->currentRow();
}

void ItemChooser::SetIndex(int index)
{
    const QScopedValueRollback selecting(m_selecting, true);
    if (m_combo)
        m_combo->setCurrentIndex(index);
    else
        m_list->setCurrentRow(index);
}

void ItemChooser::SetChoices(const Choices& choices)
{
    const QScopedValueRollback selecting(m_selecting, true);
    const std::int64_t selected = Raw();
    QStringList texts;
    m_choices.clear();
    for (const Choice& choice : choices.items) {
        Append(choice);
        texts.append(ToQString(choice.text));
    }
    if (m_combo) {
        m_combo->clear();
        m_combo->addItems(texts);
    } else {
        m_list->clear();
        m_list->addItems(texts);
    }
    SetRaw(selected);
}

LabelField::LabelField(CZovDialog& dialog, const std::string& text) : Chained(dialog, new QLabel(ToQString(text)))
{
    Label()->setTextFormat(Qt::PlainText);
}

void LabelField::Set(const std::string& text)
{
    Label()->setText(ToQString(text));
}

LabelField& LabelField::Centered()
{
    Label()->setAlignment(Qt::AlignCenter);
    return *this;
}

LabelField& LabelField::Wrapped(int characters)
{
    Label()->setWordWrap(true);
    Label()->setMinimumWidth(Label()->fontMetrics().averageCharWidth() * characters);
    return *this;
}

LabelField& LabelField::Shows(std::function<std::string()> text)
{
    m_text = std::move(text);
    return *this;
}

QLabel* LabelField::Label() const
{
    return static_cast<QLabel*>(Widget());
}

void LabelField::ApplyRules()
{
    Field::ApplyRules();
    if (m_text)
        Set(m_text());
}

ButtonField::ButtonField(CZovDialog& dialog, const std::string& text, std::function<void()> action)
    : Chained(dialog, new QPushButton(ToQString(text)))
{
    OnChange(std::move(action));
    QObject::connect(Button(), &QPushButton::clicked, Button(), [this] { Changed(); });
}

QPushButton* ButtonField::Button() const
{
    return static_cast<QPushButton*>(Widget());
}

void ButtonField::SetText(const std::string& text)
{
    Button()->setText(ToQString(text));
}

void ButtonField::MakeDefault()
{
    Button()->setDefault(true);
    Focus();
}
