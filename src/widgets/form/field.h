#pragma once

#include <functional>
#include <string>
#include <vector>

class CZovDialog;
class QLabel;
class QWidget;

// One item of a dialog: a control together with its label and unit, or a whole section. The dialog owns it.
class Field {
public:
    Field(CZovDialog& dialog, QWidget* widget);
    virtual ~Field() = default;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    QWidget* Widget() const { return m_widget; }
    void Enable(bool enable);
    void Show(bool show);
    void SetLabel(const std::string& text);
    void SetUnit(const std::string& text);
    virtual void Focus();

    // Shows the message and puts the focus here. Gives false, so that a check can end with `return field.Refuse(...)`.
    bool Refuse(const std::string& message);

    // False while the operator cannot get at the field, because it or a section around it is hidden or disabled.
    bool IsActive() const;

protected:
    // Why the content cannot be accepted; empty when it can.
    virtual std::string Fault() const { return {}; }
    virtual void Store() {}
    virtual void ApplyRules();
    void Changed();

    CZovDialog& m_dialog;
    std::function<bool()> m_enabledWhen;
    std::function<bool()> m_visibleWhen;
    std::vector<std::function<void()>> m_onChange;

private:
    friend class CZovDialog;
    friend class Form;

    QWidget* m_widget;
    QLabel* m_label = nullptr;
    QLabel* m_unit = nullptr;
    bool m_shown = true;
};

// The settings that every kind of field has. They return the field's own type, so they chain in any order.
template <class Self, class Base = Field>
class Chained : public Base {
public:
    using Base::Base;

    // Rules are evaluated when the dialog opens and after every change by the operator.
    Self& EnabledWhen(std::function<bool()> rule)
    {
        this->m_enabledWhen = std::move(rule);
        return This();
    }

    Self& VisibleWhen(std::function<bool()> rule)
    {
        this->m_visibleWhen = std::move(rule);
        return This();
    }

    // Called when the operator changes the field, before the rules run. `Set` does not call it.
    Self& OnChange(std::function<void()> handler)
    {
        this->m_onChange.push_back(std::move(handler));
        return This();
    }

    // The text to the right of the control.
    Self& Unit(const std::string& text)
    {
        this->SetUnit(text);
        return This();
    }

protected:
    Self& This() { return static_cast<Self&>(*this); }
};
