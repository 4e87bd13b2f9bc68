#pragma once

#include "widgets/zov_dialog.h"

#include <string>
#include <vector>

class QTableWidget;

// One item of the operator log, such as the crew or the weather.
struct OperatorLogItem {
    std::string item;
    std::string description;

    bool operator==(const OperatorLogItem&) const = default;
};

// The survey's operator log list, or the standard one while the survey has none. Each line is "item  : description".
std::vector<OperatorLogItem> ReadOperatorLogItems();
// The lines that go into the survey log.
std::vector<std::string> ReadOperatorLogTemplate();
std::string FormatOperatorLogLine(const OperatorLogItem& item);
OperatorLogItem ParseOperatorLogLine(std::string_view line);

// Edits the items that a new survey copies into its log. OK stores them as the survey's list.
class COperatorLogDlg : public CZovDialog {
public:
    explicit COperatorLogDlg(bool crosswell, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill(const std::vector<OperatorLogItem>& items);
    void InsertRow();
    void DeleteRow();
    // Swaps the selected row with the one `step` rows away, and the selection goes with it.
    void MoveRow(int step);
    void UseStandardList();

    QTableWidget* m_table;
};

// One stamped line of the operator's own.
class CNoteDlg : public CZovDialog {
public:
    CNoteDlg(const std::string& timeStamp, std::string& note, QWidget* parent = nullptr);
};
