#pragma once

#include "dialogs/network/board_worker.h"
#include "network/boards/board_records.h"
#include "network/status/board_selection.h"
#include "widgets/zov_dialog.h"

class CSlaveDriver;

// The program's name and version, and the versions of the boards' programs, board by board.
class CAboutQuarvelDlg : public CZovDialog {
public:
    // Without a driver it shows what the boards reported last.
    CAboutQuarvelDlg(const CInitInfo& config, CSlaveDriver* driver, QWidget* parent = nullptr);
    ~CAboutQuarvelDlg() override;

    BoardSelection Selection() const { return m_selection; }
    void Select(BoardSelection board);

private:
    void OnInitDialog() override;
    void ShowBoardVersion();

    const CInitInfo& m_config;
    CSlaveDriver* m_driver;
    BoardSelection m_selection;
    LabelField* m_title;
    TextField* m_versions;
    BoardWorker m_worker;
};

// "Version 11.1.69.0     (Build ...)".
std::string ProgramVersionText();
// The board's lines of the About box, each ending in "\r\n"; "Version undefined" for a board that has not said.
std::string BoardVersionText(const FirmwareInfo& firmware);
