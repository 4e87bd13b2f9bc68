#pragma once

// What the velocity-function and top-mute dialogs share: a table of ten rows of two numbers, and the choice of a file.

#include "model/record/velocity_function.h"
#include "platform/drives.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/zov_dialog.h"

#include <array>
#include <filesystem>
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

// The base of the function dialogs: the table of ten rows, the function it gives back on OK, and its file, which the
// operator opens and saves with the dialog's buttons.
template <class Point, class T>
class CFunctionTableDlg : public CZovDialog {
public:
    using Table = FunctionTable<Point, T>;
    using Rows = typename Table::Rows;
    // Nothing when the file cannot be read; false when it cannot be written.
    using Reader = std::optional<Rows> (*)(const std::filesystem::path&);
    using Writer = bool (*)(const std::filesystem::path&, const Rows&);

    // What a dialog's file is: its name at first, what kind of file it is, and how it is read and written.
    struct File {
        std::string path; // a stored path
        std::string_view filter;
        std::string_view extension;
        Reader read;
        Writer write;
    };

protected:
    CFunctionTableDlg(const std::string& caption, std::string_view title, Rows& function,
                      const typename Table::Column& left, const typename Table::Column& right, File file,
                      QWidget* parent)
        : CZovDialog(caption, parent), m_title(title), m_rows(Body(), left, right), m_file(std::move(file))
    {
        OnStore([this, &function] { function = m_rows.Values(); });
    }

    // Shows the rows of a file that the operator chooses.
    void OpenFile()
    {
        const auto chosen = AskForFunctionFile(this, FileRequest::Mode::Open, m_file.path, m_file.filter, "");
        if (!chosen)
            return;
        const auto rows = m_file.read(ResolvePath(*chosen));
        if (!rows) {
            ShowMessage(this, *chosen + " could not be opened.");
            return;
        }
        m_rows.Show(*rows);
        Took(*chosen);
    }

    // Writes the rows on the screen, once they are accepted, to the dialog's file or, with `ask`, to one that the
    // operator names.
    void SaveFile(bool ask)
    {
        if (!Validate())
            return;
        std::optional<std::string> chosen = m_file.path;
        if (ask)
            chosen = AskForFunctionFile(this, FileRequest::Mode::Save, m_file.path, m_file.filter, m_file.extension);
        if (!chosen)
            return;
        if (!m_file.write(ResolvePath(*chosen), m_rows.Values())) {
            ShowMessage(this, *chosen + " could not be written.");
            return;
        }
        if (ask)
            Took(*chosen);
    }

    Table& RowTable() { return m_rows; }

private:
    void Took(const std::string& chosen)
    {
        m_file.path = chosen;
        SetCaption(fmt::format("{} - {}", m_title, FunctionFileName(m_file.path)));
    }

    std::string_view m_title;
    Table m_rows;
    File m_file;
};
