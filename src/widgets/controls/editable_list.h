#pragma once

#include <QTreeWidget>
#include <set>
#include <string>
#include <vector>

class QLineEdit;

// A table whose cells are edited in place. A click, or the digit key of a column, opens the editor; Enter or leaving it
// keeps the text and Esc discards it. A checked row is shown in yellow on red.
class CMyListCtrl2 : public QTreeWidget {
public:
    struct Cell {
        int row;
        int column;
        auto operator<=>(const Cell&) const = default;
    };

    explicit CMyListCtrl2(const std::vector<std::string>& columns = {}, QWidget* parent = nullptr);

    QTreeWidgetItem* AddRow(const std::vector<std::string>& cells);
    std::string CellText(int row, int column) const;

    void SetReadOnlyColumns(std::set<int> columns) { m_readOnlyColumns = std::move(columns); }
    void AddReadOnlyCells(const std::vector<Cell>& cells) { m_readOnlyCells.insert(cells.begin(), cells.end()); }
    void ClearReadOnlyCells() { m_readOnlyCells.clear(); }

    // The colours of the next row that has none yet.
    void AddRowColors(QColor text, QColor background);
    void ClearRowColors();

    // The row is -1 when none is hit.
    Cell HitTestCell(QPoint point) const;

    // False for a read-only cell.
    bool EditCell(int row, int column);
    // Opens the editor on any cell that exists and is wide enough; null otherwise.
    QLineEdit* EditSubLabel(int row, int column);

    // Whether an edit has changed a cell's text.
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class CInPlaceEdit;

    void SetReportStyle();

    std::set<int> m_readOnlyColumns;
    std::set<Cell> m_readOnlyCells;
    std::vector<std::pair<QColor, QColor>> m_rowColors;
    bool m_modified = false;
};
