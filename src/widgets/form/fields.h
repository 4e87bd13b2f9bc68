#pragma once

#include "widgets/form/field.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <type_traits>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// A field starts from a plain value, or from a pointer to the setting that OK is to write.
template <class Source>
using ValueOf = std::remove_pointer_t<Source>;

// Gives a field of numbers or choices the type of its setting.
template <class T, class Self, class Base>
class Typed : public Chained<Self, Base> {
public:
    using Chained<Self, Base>::Chained;

    T Value() const { return static_cast<T>(this->Raw()); }
    void Set(T value) { this->SetRaw(static_cast<decltype(this->Raw())>(value)); }

private:
    friend class Form;

    void Bind(T value) { Set(value); }

    void Bind(T* setting)
    {
        Set(*setting);
        m_setting = setting;
    }

    void Store() override
    {
        if (m_setting)
            *m_setting = Value();
    }

    T* m_setting = nullptr;
};

class NumberEdit : public Field {
public:
    enum class Kind { Integer, Float, Double };

    NumberEdit(CZovDialog& dialog, Kind kind, double lowest, double highest);

    QLineEdit* Edit() const;

    // Whether the text is a number within the range.
    bool IsValid() const { return Fault().empty(); }

protected:
    double Raw() const;
    void SetRaw(double value);
    void SetRange(double low, double high, std::string message);
    void SetFormat(std::string format);
    void AddSpin(int low, int high);

private:
    std::string Fault() const override;
    std::optional<double> Parse() const;
    std::string Print(double value) const;

    Kind m_kind;
    double m_lowest;
    double m_highest;
    double m_low;
    double m_high;
    std::string m_rangeMessage;
    std::string m_format;
    double m_given = 0;
};

// An edit for a number of type T. While its text is no number, `Value` is the value that it was last given.
// A hidden or disabled field cannot be corrected, so it is never refused: with a bad entry it keeps that value too.
template <class T>
class NumberField : public Typed<T, NumberField<T>, NumberEdit> {
public:
    explicit NumberField(CZovDialog& dialog)
        : Typed<T, NumberField, NumberEdit>(dialog, kKind, static_cast<double>(std::numeric_limits<T>::lowest()),
                                            static_cast<double>(std::numeric_limits<T>::max()))
    {}

    // Both ends are allowed. Without a message of its own, a refusal names the range.
    NumberField& Range(double low, double high, std::string message = {})
    {
        this->SetRange(low, high, std::move(message));
        return *this;
    }

    // A printf format for a double, such as "%.2f". By default the shortest exact text is shown.
    NumberField& Format(std::string format)
    {
        this->SetFormat(std::move(format));
        return *this;
    }

    // Arrows, and the Up and Down keys, that step between the limits and speed up when held.
    NumberField& Spin(int low, int high)
    {
        this->AddSpin(low, high);
        return *this;
    }

private:
    static_assert(std::is_arithmetic_v<T>);
    static constexpr NumberEdit::Kind kKind = std::integral<T>         ? NumberEdit::Kind::Integer
                                              : std::same_as<T, float> ? NumberEdit::Kind::Float
                                                                       : NumberEdit::Kind::Double;
};

class TextField : public Chained<TextField> {
public:
    // The widget is a QLineEdit, a QPlainTextEdit or an editable QComboBox.
    TextField(CZovDialog& dialog, QWidget* widget);

    std::string Value() const;
    void Set(const std::string& text);

    TextField& MaxLength(int characters);
    TextField& Required(std::string message);
    TextField& ReadOnly(bool readOnly = true);
    TextField& Width(int characters);

    // Replaces the suggestions of an editable combo box; the text stays.
    void SetSuggestions(const std::vector<std::string>& suggestions);

private:
    friend class Form;

    std::string Fault() const override;
    void Store() override;

    std::string* m_setting = nullptr;
    std::optional<int> m_maxLength;
    std::string m_requiredMessage;
    bool m_filling = false;
};

class CheckField : public Chained<CheckField> {
public:
    CheckField(CZovDialog& dialog, const std::string& text);

    QCheckBox* Box() const;
    bool Value() const;
    void Set(bool checked);
    void SetText(const std::string& text);

private:
    friend class Form;

    void Store() override;

    std::function<void(bool)> m_store;
};

// One radio button or list item. Without a value of its own it stands for its position.
struct Choice {
    Choice(const char* label) : text(label) {}
    Choice(std::string label) : text(std::move(label)) {}

    template <class T>
    requires std::integral<T> || std::is_enum_v<T> Choice(std::string label, T meaning)
        : text(std::move(label)), value(static_cast<std::int64_t>(meaning))
    {}

    std::string text;
    std::optional<std::int64_t> value;
};

struct Choices {
    Choices() = default;
    Choices(std::initializer_list<Choice> list) : items(list) {}
    Choices(std::vector<Choice> list) : items(std::move(list)) {}
    Choices(const std::vector<std::string>& texts) : items(texts.begin(), texts.end()) {}

    std::vector<Choice> items;
};

// A value that is not among the choices selects the first one. With nothing to select, the value stays as given.
class Chooser : public Field {
public:
    using Field::Field;

    // The position of the selection, -1 for none.
    virtual int Index() const = 0;
    virtual void SetIndex(int index) = 0;
    std::string Text() const;

protected:
    std::int64_t Raw() const;
    void SetRaw(std::int64_t value);
    int IndexOf(std::int64_t value) const;
    void Append(Choice choice);

    std::vector<Choice> m_choices;
    std::int64_t m_given = 0;
};

class RadioButtons : public Chooser {
public:
    RadioButtons(CZovDialog& dialog, const std::string& name);

    int Index() const override;
    void SetIndex(int index) override;
    void Focus() override;

    // The button at that position, to hide, disable or relabel it.
    QAbstractButton* Button(int index) const;

private:
    friend class Form;

    QAbstractButton* AddButton(Choice choice);
    QAbstractButton* TabStop() const;
    void ApplyRules() override;

    QButtonGroup* m_group;
};

class ItemChooser : public Chooser {
public:
    // The widget is a QComboBox or a QListWidget.
    ItemChooser(CZovDialog& dialog, QWidget* widget);

    int Index() const override;
    void SetIndex(int index) override;

    // Replaces the items, keeping the selected value where it is still offered.
    void SetChoices(const Choices& choices);

private:
    QComboBox* m_combo;
    QListWidget* m_list;
    bool m_selecting = false;
};

template <class T>
class RadioField : public Typed<T, RadioField<T>, RadioButtons> {
public:
    using Typed<T, RadioField, RadioButtons>::Typed;
};

template <class T>
class ListField : public Typed<T, ListField<T>, ItemChooser> {
public:
    using Typed<T, ListField, ItemChooser>::Typed;
};

class LabelField : public Chained<LabelField> {
public:
    LabelField(CZovDialog& dialog, const std::string& text);

    void Set(const std::string& text);
    LabelField& Centered();

    // Breaks long lines at about that many characters.
    LabelField& Wrapped(int characters = 60);

    // Keeps the text up to date: `text` is evaluated with the rules.
    LabelField& Shows(std::function<std::string()> text);

private:
    QLabel* Label() const;
    void ApplyRules() override;

    std::function<std::string()> m_text;
};

class ButtonField : public Chained<ButtonField> {
public:
    ButtonField(CZovDialog& dialog, const std::string& text, std::function<void()> action);

    QPushButton* Button() const;
    void SetText(const std::string& text);

    // Takes the focus, and the Enter key from wherever the focus is.
    void MakeDefault();
};

// Any other widget, with the rules of a field.
class WidgetField : public Chained<WidgetField> {
public:
    using Chained::Chained;
};
