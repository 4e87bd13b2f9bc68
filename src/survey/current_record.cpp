#include "survey/current_record.h"

#include "core/operator/messages.h"
#include "display/display_windows.h"
#include "model/params/live_params.h"
#include "model/shot/record_setup.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

CSeisData* GetCurrentRecord(const CLogDoc& doc)
{
    return doc.GetServices().pool.Find(doc.Params().m_iCurDataNdx);
}

DataState GetCurrentDataState(const CLogDoc& doc)
{
    const CSeisData* record = GetCurrentRecord(doc);
    return record ? record->GetDataState() : DataState::MemoryClear;
}

RecordHold HoldCurrentRecordForChange(CLogDoc& doc)
{
    DataElementPool& pool = doc.GetServices().pool;
    const CParams& p = doc.Params();
    RecordHold current = pool.Hold(p.m_iCurDataNdx, InUse::kDocument);
    if (!current || (current->GetInUseFlags() & (InUse::kTapeSaver | InUse::kDiskSaver)) == 0)
        return current;
    RecordHold copy = pool.AllocateDataElement(InUse::kDocument);
    if (!copy)
        return {};
    {
        const auto lock = current->Lock();
        if (!current->CopyTo(*copy))
            return {};
    }
    p.m_iCurDataNdx = copy.Index();
    return copy;
}

void ClearCurrentDataElement(CLogDoc& doc)
{
    if (CSeisData* pilot = doc.GetServices().pool.PilotRecord())
        pilot->SetDataState(DataState::MemoryClear);
    // Frozen channels keep their stacks; the others start again, as on the boards.
    if (RecordHold record = HoldCurrentRecordForChange(doc))
        ClearRecord(*record, doc.Params(), doc.Config());
    if (DisplayWindows* displays = doc.GetServices().displays)
        for (const WindowKind kind :
             {WindowKind::Shot, WindowKind::Spectral, WindowKind::Noise, WindowKind::NoiseMonitor})
            displays->Post(kind, DisplayCmd::NewSettings{});
}

void ClearCurrentDataElementIfStill(CLogDoc& doc, int element)
{
    // Every board's trigger asks; the windows are told once, not once for each board.
    if (doc.Params().m_iCurDataNdx == element && GetCurrentDataState(doc) != DataState::MemoryClear)
        ClearCurrentDataElement(doc);
}

void ResetStackCount(CLogDoc& doc)
{
    CParams& p = doc.Params();
    if (p.m_iCurDataNdx == -1)
        return;
    p.m_iStackCount = 0;
    // There may be no stacked record at all.
    if (CSeisData* stacked = doc.GetServices().pool.Find(p.m_iPreviousStackedDataNdx))
        stacked->ClearInUseFlags(InUse::kPreviousStack);
    p.m_iPreviousStackedDataNdx = -1;
}

void ForgetStack(CLogDoc& doc)
{
    if (doc.Params().m_iCurDataNdx == -1)
        return;
    ResetStackCount(doc);
    ClearCurrentDataElement(doc);
}

bool ClearMemory(CLogDoc& doc, bool askWhenUnsaved)
{
    const CParams& p = doc.Params();
    const DataState state = GetCurrentDataState(doc);
    const bool ask =
        (askWhenUnsaved && state == DataState::Unsaved) || (state != DataState::Saved && p.m_iStackCount > 0);
    if (ask && !Confirm(&doc.Frame(), CLogDoc::kClearMemoryQuestion))
        return false;
    const DisarmedScope disarmed(doc);
    if (doc.Boards())
        doc.Boards()->ClearAcqMemory();
    if (p.m_iCurDataNdx != -1) {
        ForgetStack(doc);
        PostFrameCommand(CommandId::RedrawGeometry);
    }
    return true;
}

bool SaveCurrentRecord(CLogDoc& doc)
{
    CParams& p = doc.Params();
    RecordSaver* saver = doc.GetServices().saver;
    CSeisData* record = GetCurrentRecord(doc);
    const auto tell = [&doc](const char* text) {
        ShowMessage(&doc.Frame(), text);
        return false;
    };
    if (!record || record->GetDataState() == DataState::MemoryClear)
        return tell("No data in buffer!");
    if ((!p.m_bSaveToTape && !p.m_bSaveToDisk) || !saver)
        return tell("Save failed - No storage device selected");
    const DataState before = record->GetDataState();
    if (before != DataState::Unsaved && record->m_fileType != p.m_fileType)
        return tell("Save aborted - File format selected is different than the data file");

    const int fileNumber = p.m_nNextFileNum;
    const FileType typeBefore = record->m_fileType;
    record->m_fileType = p.m_fileType;
    RecordHold hold = doc.GetServices().pool.Hold(p.m_iCurDataNdx, InUse::kTapeSaver | InUse::kDiskSaver);
    const int element = hold.Index();
    // The shot's line comes first, so that the status the savers send finds it waiting.
    PostToFrame(FrameMsg::RecordReady{element, fileNumber});
    // The record keeps its mark and its number until the saver has it on the disk, or on tape, and marks it saved as
    // this file: the write may still fail.
    if (!saver->SaveRecord(std::move(hold), fileNumber)) {
        record->m_fileType = typeBefore;
        PostLogLine("Not Saved\n", fileNumber);
        return false;
    }
    p.m_nNextFileNum = fileNumber + p.m_nFileIncr;
    return true;
}
