#pragma once

// The switches of what the network layers trace and which captured packets they dump. Both dialogs are modal.

#include "widgets/zov_dialog.h"

#include <vector>

class QListWidget;

// "Zodevad Urozedidovu Zaraz Debug Features". Apply and OK put the ticked switches in force and store every switch,
// the capture filters included, with the boards of each line.
class CDebugFeaturesDlg : public CZovDialog {
public:
    explicit CDebugFeaturesDlg(std::vector<int> boardsPerLine, QWidget* parent = nullptr);

private:
    std::vector<int> m_boardsPerLine;
    QListWidget* m_items;
};

// "Brenlo Packets Capture Filters". Apply and OK put the filters and the dump length in force; they are stored by the
// debug features dialog.
class CCaptureDlg : public CZovDialog {
public:
    explicit CCaptureDlg(std::vector<int> boardsPerLine, QWidget* parent = nullptr);

private:
    void CheckAll(bool check);
    void CheckSelected(bool check);
    void StoreBoards() const;

    std::vector<int> m_boardsPerLine;
    QListWidget* m_fields;
    QListWidget* m_boards;
    QListWidget* m_commands;
    int m_dumpLength;
};

// "Debugging &Features" (32992).
void EditDebugFeatures(QWidget* frame, std::vector<int> boardsPerLine);
