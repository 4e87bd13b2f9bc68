#pragma once

#include "dialogs/network/board_worker.h"
#include "network/status/board_selection.h"
#include "widgets/zov_dialog.h"

#include <atomic>

class CSlaveDriver;

// "Ethernet Statistics": the counters of both Ethernet ports of one board at a time, as the board reports them. They
// are asked for on demand, or every so many ms. Modeless; it deletes itself when closed.
class CNetStatDlg : public CZovDialog {
public:
    static constexpr int kDefaultIntervalMs = 100000;

    explicit CNetStatDlg(CSlaveDriver& driver, QWidget* parent = nullptr);
    ~CNetStatDlg() override;

    BoardSelection Selection() const { return m_selection; }
    void Select(BoardSelection board);

private:
    void OnInitDialog() override;
    void OnOK() override { done(Accepted); }
    void TakeAutoRefresh();
    // What the driver holds of the selected board.
    void ShowStatistics();

    CSlaveDriver& m_driver;
    BoardSelection m_selection;
    LabelField* m_title;
    CheckField* m_auto;
    NumberField<int>* m_interval;
    std::array<LabelField*, 2> m_ports;
    BoardWorker m_worker;
};
