#pragma once

// The Read Tape dialog: chooses a drive, prepares it and senses the format of its tape, and asks which file to read.
// Its choices live in the document, so that they are there at the next opening.

#include "tape/document/tape_doc.h"
#include "widgets/zov_dialog.h"

class CTapeManager;

class CReadTpDlg : public CZovDialog {
public:
    CReadTpDlg(CTapeManager& drives, CTapeDoc& doc, QWidget* parent = nullptr);

    // None after Cancel.
    const TapeReadRequest& Request() const { return m_request; }

    // Prepares the drive, rewinds it and senses its format, as choosing it does.
    void SelectDrive(int index);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The four relative buttons and "Read File".
    void Choose(TapeReadRequest::Mode mode, int count, const char* notReady);

    CTapeManager& m_drives;
    CTapeDoc& m_doc;
    TapeReadRequest m_request;
    std::string m_status;
    NumberField<int>* m_skip = nullptr;
    NumberField<int>* m_fileNumber = nullptr;
    CheckField* m_rewindFirst = nullptr;
};

// The name by which the dialog shows a sensed format: "SEG-2 TAPE", ..., "NEW TAPE".
std::string SensedFormatText(TapeFormat format);
