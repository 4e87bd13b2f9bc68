#pragma once

#include "dialogs/network/board_worker.h"
#include "network/status/status_refresh.h"
#include "widgets/zov_dialog.h"

#include <atomic>

class BoardMarker;
class CSlaveDriver;
class CStatusEdit;

// "Acquisition Board Status": the judgement and the status lines of one board at a time, refreshed every 2 s. While it
// is open the status polling waits. It is modeless, and deletes itself when closed.
class CStatusDlg : public CZovDialog {
public:
    static constexpr auto kRefreshPeriod = 2000ms;

    // The board is held to the lines and boards that exist.
    CStatusDlg(CSlaveDriver& driver, BoardSelection board, QWidget* parent = nullptr);
    ~CStatusDlg() override;

    BoardSelection Selection() const { return m_selection; }
    // As "<<" and ">>" do.
    void Select(BoardSelection board);

private:
    void OnInitDialog() override;
    void OnOK() override { done(Accepted); }
    void Show(const StatusRefresh& refresh);
    void ShowTitle();

    CSlaveDriver& m_driver;
    BoardSelection m_selection;
    // What the worker reads.
    std::atomic<int> m_line;
    std::atomic<int> m_board;
    std::atomic<bool> m_nonZeroOnly = false;

    LabelField* m_title;
    BoardMarker* m_before;
    BoardMarker* m_after;
    BoardMarker* m_self;
    CStatusEdit* m_text;
    CheckField* m_noErrors;
    CheckField* m_noWarnings;
    BoardWorker m_worker;
};
