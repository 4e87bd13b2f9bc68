#pragma once

#include "geometry/setup/spread_table.h"
#include "widgets/zov_dialog.h"

#include <array>

class CInitInfo;
class QKeyEvent;
class QLineEdit;
class QScrollBar;

// The spread as a table of channels that can be worked with a keypad alone. It edits the geometry of the next record
// or, when one is given, that of a record read from a SEG-2 file. For the next record OK also stores m_bRipple; the
// caller then rebuilds the dead channel list and the gains.
class CPJGeometryDlg : public CZovDialog {
public:
    // From top to bottom.
    enum class Row { Shot, Interval, Position, Gain, Use, Freeze, ScrollBar, Ripple, Ok, Cancel };

    // Gains and uses can be changed only while `memory`, the state of the current record, is MemoryClear and the
    // boards hold no stack.
    CPJGeometryDlg(CParams& params, const CInitInfo& system, CSeisData* fileRecord, DataState memory,
                   Row startRow = Row::Shot, QWidget* parent = nullptr);
    ~CPJGeometryDlg() override;

    bool IsFileMode() const { return m_table.IsFileMode(); }
    bool GainChanged() const { return m_gainChanged; }
    bool UseChanged() const { return m_useChanged; }
    bool FreezeChanged() const { return m_freezeChanged; }
    const SpreadTable& Table() const { return m_table; }

private:
    static constexpr int kVisibleColumns = 6;

    struct Cell {
        Row row;
        int column; // of the visible ones
    };

    void AddTable(Form& form);
    QLineEdit* AddCell(Form& grid, Row row, int visibleColumn);
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool OnKey(const QKeyEvent& key);
    void OnFieldFocus(Cell cell);
    void OnShotTyped();
    void StepDown();
    void StepUp();
    void EnterKeypadDigit(int digit);
    void Warn(const std::string& text);

    QWidget* Control(Row row, int column) const;
    QLineEdit* Edit(Row row, int visibleColumn) const;
    int LastColumn(Row row) const;
    bool IsRowAvailable(Row row, int column) const;
    bool IsGainEditable(int column) const;
    bool IsUseEditable(int column) const;
    void SetCurrentCell(int column, Row row, bool setFocus);
    bool CommitEdit();
    void FillAllRows();
    std::string Prompt() const;

    CParams& m_params;
    SpreadTable m_table;
    const bool m_memoryClear;
    const Row m_startRow;
    Row m_row = Row::Shot;
    int m_column = 0;
    int m_firstVisible = 0;
    bool m_filling = false;
    bool m_gainChanged = false;
    bool m_useChanged = false;
    bool m_freezeChanged = false;

    std::vector<std::pair<QWidget*, Cell>> m_cells;
    std::array<LabelField*, kVisibleColumns> m_traceLabels{};
    std::array<std::array<QLineEdit*, kVisibleColumns>, 5> m_edits{}; // rows Interval to Freeze
    QLineEdit* m_shot = nullptr;
    QWidget* m_okButton = nullptr;
    QWidget* m_cancelButton = nullptr;
    QWidget* m_drawing = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    CheckField* m_ripple = nullptr;
    LabelField* m_prompt = nullptr;
    LabelField* m_warning = nullptr;
};
