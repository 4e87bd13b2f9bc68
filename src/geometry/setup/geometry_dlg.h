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

private:
    static constexpr int kVisibleColumns = 6;

    struct Cell {
        Row row;
        int column; // of the visible ones
    };

    void AddTable(Form& form);
    void AddCell(Form& grid, Row row, int visibleColumn);
    void Watch(QWidget* control, Cell cell);
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool OnKey(const QKeyEvent& key);
    void OnFieldFocus(Cell cell);
    void OnShotTyped();
    void StepSideways(int direction);
    void StepUp();
    void StepDown();
    void EnterKeypadDigit(int digit);
    void Warn(const std::string& text);

    QWidget* Control(Row row, int column) const;
    int LastColumn(Row row) const;
    bool IsRowAvailable(Row row, int column) const;
    void SetCurrentCell(int column, Row row, bool setFocus);
    bool CommitEdit();
    void FillAllRows();
    std::string CellText(Row row, int column) const;
    std::string Prompt() const;

    CParams& m_params;
    SpreadTable m_table;
    const bool m_memoryClear;
    Row m_row;
    int m_column = 0;
    int m_firstVisible = 0;
    bool m_placingFocus = false;
    bool m_gainChanged = false;
    bool m_useChanged = false;
    bool m_freezeChanged = false;

    std::vector<std::pair<QWidget*, Cell>> m_controls;
    std::vector<LabelField*> m_traceLabels;
    NumberField<float>* m_shot;
    QWidget* m_drawing;
    QScrollBar* m_scrollBar;
    CheckField* m_ripple;
    LabelField* m_prompt;
    LabelField* m_warning;
};
