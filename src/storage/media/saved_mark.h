#pragma once

#include "core/operator/frame_messages.h"
#include "model/record/seis_data.h"

// A record is marked saved by its saver, and only once it is saved: its file whole under its name on the disk, or, for
// a record that goes to tape alone, on tape. Until then it keeps the state and the number that it had, so that the
// header and the status bar say what is true, and clearing it asks as for any unsaved record. The mark is the state
// and the number of the file that its text names; the windows that may have drawn the record before hear of a change.
inline void MarkSaved(CSeisData& record, int fileNumber)
{
    {
        const auto lock = record.Lock();
        const DataState saved = StateAfterSaving(record.GetDataState());
        if (record.GetDataState() == saved && record.m_nFileNumber == fileNumber)
            return;
        // Some windows read the number without the lock, so it is written only when it changes, as by a Save command.
        if (record.m_nFileNumber != fileNumber)
            record.m_nFileNumber = fileNumber;
        record.SetDataState(saved);
    }
    PostToFrame(FrameMsg::SavedMarkChanged{});
}
