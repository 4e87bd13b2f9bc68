#pragma once

// The update of the boards' boot loader (the BIOS): an explanation that the operator has to agree to, the burner that
// checks the update file and sends it, and the advice on reading the power LED afterwards.

#include "dialogs/network/board_worker.h"
#include "widgets/zov_dialog.h"

#include <memory>

class CSlaveDriver;
class WaitCursor;

inline constexpr std::string_view kFlashSection = "Veduv";

// "What Is The Seismograph BIOS Update Utility ?": OK is "I Agree".
class CFlashSplashDlg : public CZovDialog {
public:
    explicit CFlashSplashDlg(QWidget* parent = nullptr);
};

// How to read the power LED while and after the boards burn.
class CFlashCheckDlg : public CZovDialog {
public:
    explicit CFlashCheckDlg(QWidget* parent = nullptr);
};

// "Veduv Burner". Only a file with the loader's header can be sent; the upload runs beside the window.
class CFlashBunerDlg : public CZovDialog {
public:
    enum class Result { NothingSent = 0, Sent = 1, Failed = -1 };

    // Without a driver nothing is sent.
    explicit CFlashBunerDlg(CSlaveDriver* driver, QWidget* parent = nullptr);
    ~CFlashBunerDlg() override;

    Result Outcome() const { return m_result; }

    // The seconds that the countdown waits each; tests shorten it.
    static constexpr auto kCountdownStep = 1000ms;
    static constexpr int kCountdownFrom = 10;

private:
    enum class State { Ready, Working, Burning };

    void OnInitDialog() override;
    void OnOK() override { StartBurning(); }
    void OnCancel() override;

    // Checks the named file. With `tell`, a file that cannot be used is explained in a box.
    void CheckFile(bool tell);
    void Browse();
    void StartBurning();
    void Uploaded(bool success);
    void CountDown(int seconds);
    void SetStatus(const std::string& text, State state);
    std::string FilePath() const;

    CSlaveDriver* m_driver;
    TextField* m_folder;
    TextField* m_file;
    LabelField* m_status;
    QLabel* m_icon;
    ButtonField* m_start;
    bool m_fileOk = false;
    bool m_busy = false;
    Result m_result = Result::NothingSent;
    std::unique_ptr<WaitCursor> m_waitCursor;
    BoardWorker m_worker;
};

// The first two bytes of a loader update file.
inline constexpr std::uint16_t kFlashUpdateMagic = 21020;
