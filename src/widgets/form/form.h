#pragma once

#include "widgets/form/fields.h"

#include <memory>

class QGridLayout;

// A section of a dialog, filled item by item; zov_dialog.h has a worked example.
//
// `name` is the control's object name, by which tests and the dialog's control helpers find it.
// `source` is `&setting` for a setting that OK writes, or a plain value when the dialog reads `Value()` itself.
class Form : public Chained<Form> {
public:
    enum class Flow {
        Down,   // one item below the other, with the labels, controls and units lined up
        Across, // side by side
        Cells   // row after row of a table
    };

    Form(CZovDialog& dialog, QWidget* widget, Flow flow, int columns = 0);

    // Sections. They nest, and take rules as fields do.
    Form& Group(const std::string& title, const std::string& name = {});
    Form& Column();
    Form& Row();
    Form& Grid(int columns);

    // A section that fills a widget which the dialog places itself, such as the page of a tab control.
    Form& Inside(QWidget* widget);

    // An edit for a number of any integer or floating type.
    template <class Source>
    NumberField<ValueOf<Source>>& Number(const std::string& name, const std::string& label, Source source)
    {
        auto& field = Make<NumberField<ValueOf<Source>>>();
        field.Bind(source);
        PlaceLabelled(field, name, label);
        return field;
    }

    struct TextSource {
        TextSource(std::string* bound) : text(*bound), setting(bound) {}
        TextSource(std::string value) : text(std::move(value)) {}
        TextSource(const char* value) : text(value) {}

        std::string text;
        std::string* setting = nullptr;
    };

    TextField& Text(const std::string& name, const std::string& label, const TextSource& source);
    TextField& Memo(const std::string& name, const TextSource& source, int lines = 6);
    TextField& EditableCombo(const std::string& name, const std::string& label, const TextSource& source,
                             const std::vector<std::string>& suggestions);

    // A check box for a bool, or for an integer that holds 0 or 1.
    template <class Source>
    CheckField& Check(const std::string& name, const std::string& text, Source source)
    {
        auto& field = Make<CheckField>(text);
        if constexpr (std::is_pointer_v<Source>) {
            field.Set(static_cast<bool>(*source));
            field.m_store = [source](bool checked) { *source = checked; };
        } else
            field.Set(static_cast<bool>(source));
        Place(field, name);
        return field;
    }

    // Radio buttons for an integer, bool or enum: {"Fixed", "AGC"} stand for 0 and 1, {{"Even", 2}, {"Odd", 1}} for
    // the values given. They fill `columns` columns, top to bottom; their object names are "name.0", "name.1", ...
    template <class Source>
    RadioField<ValueOf<Source>>& Radios(const std::string& name, Source source, const Choices& choices = {},
                                        int columns = 1)
    {
        auto& field = Make<RadioField<ValueOf<Source>>>(name);
        field.Bind(source);
        PlaceRadios(field, choices, columns);
        return field;
    }

    // One more button of a radio group, for a choice that has other controls beside it.
    WidgetField& Radio(RadioButtons& group, Choice choice);

    // A drop-down list, with choices as for radio buttons.
    template <class Source>
    ListField<ValueOf<Source>>& Combo(const std::string& name, const std::string& label, Source source,
                                      const Choices& choices)
    {
        auto& field = MakeList(NewCombo(), source, choices);
        PlaceLabelled(field, name, label);
        return field;
    }

    // A list box of about `lines` lines.
    template <class Source>
    ListField<ValueOf<Source>>& List(const std::string& name, Source source, const Choices& choices, int lines = 8)
    {
        auto& field = MakeList(NewList(lines), source, choices);
        Place(field, name);
        return field;
    }

    LabelField& Label(const std::string& text);
    LabelField& Label(const std::string& name, const std::string& text);
    ButtonField& Button(const std::string& name, const std::string& text, std::function<void()> action);

    // Any other widget; the dialog takes it over. One that wants to expand makes the dialog resizable.
    WidgetField& Add(const std::string& name, QWidget* widget);
    WidgetField& Add(const std::string& name, const std::string& label, QWidget* widget);

    // Leaves a cell of a grid empty, or pushes the following items of a row to the right.
    void Skip();

private:
    template <class Kind, class... Arguments>
    Kind& Make(Arguments&&... arguments)
    {
        auto field = std::make_unique<Kind>(m_dialog, std::forward<Arguments>(arguments)...);
        Kind& made = *field;
        Adopt(std::move(field));
        return made;
    }

    template <class Source>
    ListField<ValueOf<Source>>& MakeList(QWidget* widget, Source source, const Choices& choices)
    {
        auto& field = Make<ListField<ValueOf<Source>>>(widget);
        field.SetChoices(choices);
        field.Bind(source);
        return field;
    }

    static QWidget* NewCombo();
    static QWidget* NewList(int lines);
    void Adopt(std::unique_ptr<Field> field);
    TextField& MakeText(QWidget* widget, const TextSource& source);
    Form& Section(QWidget* widget, Flow flow, int columns, const std::string& name = {});
    void Place(Field& field, const std::string& name);
    void PlaceLabelled(Field& field, const std::string& name, const std::string& label);
    void PlaceRadios(RadioButtons& field, const Choices& choices, int columns);
    void Advance(bool grows);

    QGridLayout* m_grid;
    Flow m_flow;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};
