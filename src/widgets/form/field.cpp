#include "widgets/form/field.h"

#include "platform/qt_text.h"
#include "widgets/zov_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

Field::Field(CZovDialog& dialog, QWidget* widget) : m_dialog(dialog), m_widget(widget) {}

void Field::Enable(bool enable)
{
    for (QWidget* part : std::initializer_list<QWidget*>{m_widget, m_label, m_unit})
        if (part)
            part->setEnabled(enable);
}

void Field::Show(bool show)
{
    m_shown = show;
    m_widget->setVisible(show);
    for (QLabel* text : {m_label, m_unit})
        if (text)
            text->setVisible(show && !text->text().isEmpty());
}

void Field::SetLabel(const std::string& text)
{
    if (m_label)
        m_label->setText(ToQString(text));
    Show(m_shown);
}

void Field::SetUnit(const std::string& text)
{
    if (m_unit)
        m_unit->setText(ToQString(text));
    Show(m_shown);
}

void Field::Focus()
{
    m_widget->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        edit->selectAll();
}

bool Field::Refuse(const std::string& message)
{
    m_dialog.Refuse(message);
    Focus();
    return false;
}

bool Field::IsActive() const
{
    for (const QWidget* widget = m_widget; !widget->isWindow(); widget = widget->parentWidget()) {
        const bool isPage = qobject_cast<const QStackedWidget*>(widget->parentWidget()) != nullptr;
        const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if ((hidden && !isPage) || widget->testAttribute(Qt::WA_ForceDisabled))
            return false;
    }
    return true;
}

void Field::ApplyRules()
{
    if (m_enabledWhen)
        Enable(m_enabledWhen());
    if (m_visibleWhen)
        Show(m_visibleWhen());
}

void Field::Changed()
{
    for (const auto& handler : m_onChange)
        handler();
    m_dialog.Refresh();
}
