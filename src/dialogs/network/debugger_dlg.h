#pragma once

#include "dialogs/network/board_worker.h"
#include "network/status/board_selection.h"
#include "widgets/zov_dialog.h"

class CBitmapEditCtrl;
class CSlaveDriver;

// "Debug": reads one board's signal processor memory, its special registers or its task table with the stack use, and
// can repeat the last of these every so many ms. Modeless; it deletes itself when closed.
class CDebuggerDlg : public CZovDialog {
public:
    static constexpr int kMaxWords = 350;

    explicit CDebuggerDlg(CSlaveDriver& driver, QWidget* parent = nullptr);
    ~CDebuggerDlg() override;

    BoardSelection Selection() const;
    void Select(BoardSelection board);

private:
    enum class Action { None, Memory, Registers, Tasks };
    // What the worker is to do, taken from the controls on the GUI thread.
    struct Request {
        Action action = Action::None;
        BoardSelection board;
        int words = 1;
        std::uint32_t address = 0;
    };
    struct Output {
        std::string text;
        std::string heading;
    };

    void OnInitDialog() override;
    void OnOK() override { done(Accepted); }
    void Run(Action action);
    void TakeAutoRepeat();
    // On the worker; nothing when the board gave no answer.
    std::optional<Output> Read(const Request& request);
    void Show(const Output& output);

    CSlaveDriver& m_driver;
    LabelField* m_title;
    NumberField<int>* m_words;
    TextField* m_address;
    LabelField* m_heading;
    CBitmapEditCtrl* m_output;
    CheckField* m_autoRepeat;
    NumberField<int>* m_period;

    mutable std::mutex m_mutex;
    Request m_request;     // the last one, which the auto repeat repeats
    bool m_repeat = false; // under the mutex as well
    BoardWorker m_worker;
};
