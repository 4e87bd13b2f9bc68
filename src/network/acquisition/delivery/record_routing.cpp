#include "network/acquisition/delivery/record_routing.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "model/shot/noise_report.h"
#include "network/acquisition/delivery/record_sink.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/delivery/window_mailboxes.h"

RecordRouting::RecordRouting(const CInitInfo& config, LiveParams& params, DataElementPool& pool,
                             WindowMailboxes& windows, RecordSink& saver, const ShotPeripherals& peripherals,
                             Release release)
    : m_config(config), m_params(params), m_pool(pool), m_windows(windows), m_saver(saver), m_peripherals(peripherals),
      m_release(std::move(release))
{}

bool RecordRouting::IsStackingRoute() const
{
    const ParamsSnapshot params = m_params.Snapshot();
    const bool stacking =
        params->m_nClateMode == StackMode::AfterCorrelation || params->m_nClateMode == StackMode::StackOnly;
    return stacking && (!params->m_bAutoSave || params->m_bSendEveryShots) &&
           (params->m_iUnstackDelay != 0 || params->m_bAutoUnstack);
}

void RecordRouting::OnDataElementReady(int fileNumber, int& index)
{
    CSeisData* record = m_pool.Find(index);
    if (!record)
        return;
    const ParamsSnapshot params = m_params.Snapshot();
    params->m_iCurDataNdx = index;
    record->SetDataState(DataState::Unsaved);
    m_testRecord = m_peripherals.TakingTestRecords();

    if (record->m_bLineTest) {
        if (m_windows.IsOpen(WindowKind::LineTest)) {
            record->SetDataState(DataState::LineTest);
            m_windows.Post(WindowKind::LineTest, m_pool, index, fileNumber);
        }
        m_release(0);
        return;
    }
    // The survey adds the levels to the line's summary, so they are measured before it takes the record.
    const bool measured = MeasureNoise(fileNumber, index);
    m_windows.Post(WindowKind::Document, m_pool, index, fileNumber);

    if (!IsStackingRoute()) {
        m_release(0);
        if (params->IsStackComplete() && params->m_bAutoSave) {
            Save(fileNumber, index);
        } else if ((params->IsStackComplete() && params->m_nClateMode == StackMode::BeforeCorrelation) ||
                   params->m_nClateMode == StackMode::Replace) {
            PostLogLine("shot NOT SAVED\n", fileNumber);
            RaiseDataNotSaved(*params);
        }
        ToDisplays(fileNumber, index, measured);
    } else {
        ToDisplays(fileNumber, index, measured);
        if (OfferUnstack(fileNumber, index))
            return;
        m_release(0);
        if (params->IsStackComplete() && params->m_bAutoSave)
            Save(fileNumber, index);
    }
    ToGathersAndAux(fileNumber, index);
}

void RecordRouting::Save(int fileNumber, int index)
{
    const ParamsSnapshot params = m_params.Snapshot();
    params->m_nNextFileNum = fileNumber + params->m_nFileIncr;
    // The record stays unsaved until its saver has it on the disk, or on tape, and marks it so; one that is not queued
    // stays unsaved, as the saver has told the operator.
    static_cast<void>(m_saver.SaveRecord(m_pool.Hold(index, InUse::kTapeSaver | InUse::kDiskSaver), fileNumber));
}

// The trigger and gather windows show shots: no noise test, and nothing that a test run or a line bounce test records.
bool RecordRouting::IsShot(int index) const
{
    return !m_testRecord && !m_pool.At(index).m_bNoiseTest;
}

void RecordRouting::ToDisplays(int fileNumber, int index, bool toNoiseWindow)
{
    m_windows.Send(WindowKind::Shot, m_pool, index, fileNumber);
    m_windows.Send(WindowKind::Spectral, m_pool, index, fileNumber);
    if (toNoiseWindow)
        m_windows.Post(WindowKind::Noise, m_pool, index, fileNumber);
    if (IsShot(index))
        m_windows.Post(WindowKind::Trigger, m_pool, index, fileNumber);
    m_windows.Send(WindowKind::Pilot, m_pool, index, fileNumber);
}

// The noise window shows the levels that the report measures, so the report comes first. False when the noise window
// takes no record; the record then carries no noise, rather than that of the element's last shot.
bool RecordRouting::MeasureNoise(int fileNumber, int index)
{
    CSeisData& record = m_pool.At(index);
    // A noise test is run for its table in the survey log, which it gets whether or not the noise window is shown.
    if (m_testRecord || (!m_windows.IsOpen(WindowKind::Noise) && !record.m_bNoiseTest)) {
        const auto lock = record.Lock();
        record.m_lfAverageNoise = record.m_lfLargestNoise = 0;
        return false;
    }
    WriteNoiseTestReport(record, fileNumber, *m_params.Snapshot());
    return true;
}

void RecordRouting::ToGathersAndAux(int fileNumber, int index)
{
    if (IsShot(index))
        for (const WindowKind gather : {WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3})
            m_windows.Post(gather, m_pool, index, fileNumber);
    if (m_config.m_bAuxEnable)
        m_windows.Post(WindowKind::Aux, m_pool, index, fileNumber);
}

// True when the last shot was taken out of the stack.
bool RecordRouting::OfferUnstack(int fileNumber, int& index)
{
    const ParamsSnapshot params = m_params.Snapshot();
    const CSeisData* pilot = m_pool.PilotRecord();
    bool automatic = false;
    if (pilot && params->m_bAutoUnstack) {
        const double quality = pilot->m_lfPilotQuality;
        if (quality < 0 || quality >= params->m_fAutoUnstackValue)
            return false;
        automatic = true;
    }
    if (SendToFrame(FrameMsg::AskUnstack{automatic, params->m_iUnstackDelay}).value_or(0) != 1 && !automatic)
        return false;

    m_release(-1);
    PostLogLine("UNSTACK\n", fileNumber);
    const int previous = params->m_iPreviousStackedDataNdx;
    const int stackCount = params->m_iStackCount;
    if (stackCount < 2 || !m_pool.Find(previous)) {
        params->m_iStackCount = 0;
        if (m_dropCurrent)
            m_dropCurrent();
        return true;
    }
    m_pool.At(previous).SetDataChanged(true);
    params->m_iCurDataNdx = previous;
    params->m_iPreviousStackedDataNdx = -1;
    params->m_iStackCount = stackCount - 1;
    index = previous;
    m_windows.Post(WindowKind::Shot, m_pool, index, fileNumber);
    m_windows.Post(WindowKind::Spectral, m_pool, index, fileNumber);
    if (MeasureNoise(fileNumber, index))
        m_windows.Post(WindowKind::Noise, m_pool, index, fileNumber);
    m_windows.Send(WindowKind::Pilot, m_pool, index, fileNumber);
    return true;
}
