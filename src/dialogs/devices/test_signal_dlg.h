#pragma once

#include "devices/test_signal.h"
#include "widgets/zov_dialog.h"

#include <functional>

class CInitInfo;
class CParams;

// Sends a block to one board, by line and board from 0, or to all of them with -1 for both. It is empty while there is
// no network driver, and then nothing is sent.
using TestBoardSender = std::function<bool(ByteSpan block, int line, int board)>;

// Drives the test circuits of the boards. It opens with what was last applied in this run.
class CGenerateTestSignalDlg : public CZovDialog {
public:
    CGenerateTestSignalDlg(const CParams& params, const CInitInfo& config, TestBoardSender send,
                           QWidget* parent = nullptr);

private:
    void Send(const TestSignal& signal, const std::array<bool, kPerBoardValues>& multiplied);

    const CInitInfo& m_config;
    TestBoardSender m_send;
};

// The one modeless dialog: made and shown, or brought to the front when it is open already. It goes when it is closed.
void ShowGenerateTestSignal(const CParams& params, const CInitInfo& config, TestBoardSender send);
