#pragma once

// What the velocity-function and top-mute dialogs share: a table of ten rows of two numbers, and the choice of a file.

#include "model/record/velocity_function.h"
#include "widgets/common/file_dialogs.h"

#include <array>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>

// Ten rows, each its number and two edits, which take their names from the columns: "time1" to "time10", and so on.
template <class Point, class T>
class FunctionTable {
public:
    using Rows = std::array<Point, kVelocityPoints>;
    struct Column {
        std::string_view title;
        std::string_view name;
        T Point::*member;
        std::optional<std::pair<double, double>> range;
    };

    FunctionTable(Form& form, const Column& left, const Column& right) : m_columns{left, right}
    {
        Form& table = form.Grid(3);
        table.Skip();
        for (const Column& column : m_columns)
            table.Label(std::string(column.title));
        for (int row = 0; row < kVelocityPoints; ++row) {
            table.Label(fmt::format("row{}", row + 1), fmt::format("{}", row + 1));
            for (std::size_t column = 0; column < m_columns.size(); ++column) {
                auto& edit = table.Number(fmt::format("{}{}", m_columns[column].name, row + 1), "", T{});
                if (const auto range = m_columns[column].range)
                    edit.Range(range->first, range->second);
                m_edits[column][row] = &edit;
            }
        }
    }

    void Show(const Rows& rows)
    {
        for (std::size_t column = 0; column < m_columns.size(); ++column)
            for (int row = 0; row < kVelocityPoints; ++row)
                m_edits[column][row]->Set(rows[row].*m_columns[column].member);
    }

    // As they stand; the dialog checks them first.
    Rows Values() const
    {
        Rows rows{};
        for (std::size_t column = 0; column < m_columns.size(); ++column)
            for (int row = 0; row < kVelocityPoints; ++row)
                rows[row].*m_columns[column].member = m_edits[column][row]->Value();
        return rows;
    }

private:
    std::array<Column, 2> m_columns;
    std::array<std::array<NumberField<T>*, kVelocityPoints>, 2> m_edits{};
};

// A function file beside `current`, a stored path; the path chosen, or nothing after Cancel.
std::optional<std::string> AskForFunctionFile(QWidget* parent, FileRequest::Mode mode, const std::string& current,
                                              std::string_view filter, std::string_view extension);
// The name of the file, for a caption.
std::string FunctionFileName(const std::string& storedPath);
