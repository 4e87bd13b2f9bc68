#pragma once

// What a transfer copies, from where to where, and into which format.

#include "tape/transfer/file_transfer.h"
#include "widgets/zov_dialog.h"

class CTapeManager;

class CFileTransferDlg : public CZovDialog {
public:
    // OK writes the request, after the checks that need no drive.
    CFileTransferDlg(CTapeManager& drives, TransferRequest& request, QWidget* parent = nullptr);

private:
    // A drive chosen in either list is prepared at once; one that does not answer is not taken.
    void PrepareChosen(ListField<int>& list);
    // False, after a box, when the drive does not answer.
    bool PrepareDrive(int index);
    void FillTraceFormats();

    CTapeManager& m_drives;
    RadioField<FileType>* m_output = nullptr;
    ListField<int>* m_traceFormat = nullptr;
};

// Names and cuts back what a transfer that was cut off left in the folder, on the drives' manager's thread while a
// window shows it, and tells the operator so.
void ReportInterruptedWrites(CTapeManager& drives, const std::string& folder, QWidget* parent);

// Whether the folder already holds record files of the type, or may: one that cannot be read to its end is not known
// to be empty, and `unread` says why.
bool HoldsRecordFiles(const std::string& folder, FileType type, std::error_code& unread);
