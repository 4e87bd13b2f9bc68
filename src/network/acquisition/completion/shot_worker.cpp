#include "network/acquisition/completion/shot_worker.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "core/util/string_helpers.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/completion/shot_hand_off.h"
#include "network/acquisition/delivery/serial_output_fields.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/setup/acq_param_commands.h"
#include "network/acquisition/shot_port/shot_data_port.h"
#include "network/acquisition/shot_port/trigger_log.h"
#include "platform/process.h"

namespace {

constexpr float kDay = 86400;
constexpr float kHalfDay = 43200;
// Where the parts of a board that nobody will assemble go.
constexpr int kDiscarded = -1;

float SinceEarlier(float later, float earlier)
{
    const float interval = later - earlier;
    return interval < 0 ? interval + kDay : interval;
}

// Moves a time by a day towards the reference when they lie on either side of midnight.
float Near(float time, float reference)
{
    if (std::abs(time - reference) > kHalfDay)
        return time < kHalfDay ? time + kDay : time - kDay;
    return time;
}

} // namespace

ShotWorker::ShotWorker(const Links& links) : m_links(links)
{
    m_units = m_links.store.Units();
    m_awaited.assign(static_cast<std::size_t>(m_units) + 1, false);
    m_expectedFileNumber = m_links.params.Snapshot()->m_nNextFileNum;
}

bool ShotWorker::Start()
{
    try {
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    } catch (const std::system_error&) {
        ShowMessageBox("Unable to create NewDataWorkerThread", BoxIcon::Error);
        return false;
    }
    return true;
}

void ShotWorker::BeginShot()
{
    m_resent.clear();
    m_statCount = m_units;
    m_badUnits = m_published = 0;
    m_noDataWord.reset();
    std::fill(m_awaited.begin(), m_awaited.end(), true);
    m_shotInProgress = true;
    m_anticipatedTime = -1;
    m_expectedFileNumber = m_links.params.Snapshot()->m_nNextFileNum;
}

void ShotWorker::EndShot()
{
    std::fill(m_awaited.begin(), m_awaited.end(), false);
    m_shotInProgress = false;
}

ShotWorker::Action ShotWorker::DoNew(bool& newData, int& fileNumber)
{
    newData = false;
    Action action = Action::None;
    if (m_shotInProgress) {
        action = Action::Pending;
        newData = m_published > 0;
    } else {
        m_anticipatedTime = -1;
    }
    for (const int unit : m_links.store.PendingStatuses()) {
        if (DropResentCopy(unit))
            continue;
        action = Action::Pending;
        if (!m_shotInProgress)
            BeginShot();
        if (unit >= m_units || !m_awaited[unit])
            continue;
        TakeStatus(unit, newData, fileNumber, action);
        if (action != Action::Pending)
            break;
        if (m_statCount == m_badUnits) {
            Complete(newData, fileNumber, action);
            break;
        }
    }
    return action;
}

void ShotWorker::TakeStatus(int unit, bool& newData, int& fileNumber, Action& action)
{
    const auto taken = m_links.store.TakeStatus(unit);
    if (!taken)
        return;
    ShotStatus status = *taken;
    status.SetShotTime(status.ShotTime() - m_drift[unit]);
    m_links.store.SetStatus(unit, status);
    const float shotTime = status.ShotTime();
    TriggerLog(DebugTrace::TriggerLevel3, "UnitResponding=%d  sDriftTime=%s", unit, FormatSecondsHMS(m_drift[unit]));
    if (m_statCount == m_units && m_anticipatedTime < 0) {
        m_anticipatedTime = shotTime;
        m_badUnits = 0;
        m_referenceUnit = unit;
        TriggerLog(DebugTrace::TriggerLevel3, "m_StatCount=%d UnitResponding=%d m_fAnticipatedShotTime=%s", m_statCount,
                   unit, FormatSecondsHMS(m_anticipatedTime));
    }
    m_lastTaken = unit;

    if (status.MeansNoData()) {
        m_noDataWord = status.StatusWord();
        --m_statCount;
        m_awaited[unit] = false;
        return;
    }
    if (!IsSameShotTime(shotTime, m_anticipatedTime)) {
        AppendErrorLogLine("*** MatchTime Failed: m_ShotStatus[UnitResponding=%d].shot_time=%f (%s) "
                           "m_fAnticipatedShotTime=%f (%s)",
                           unit, shotTime, FormatSecondsHMS(shotTime), m_anticipatedTime,
                           FormatSecondsHMS(m_anticipatedTime));
        fileNumber = m_expectedFileNumber;
        action = Action::SyncError;
        if (m_previousShotTime >= 0)
            m_shotInterval = SinceEarlier(m_anticipatedTime, m_previousShotTime);
        m_previousShotTime = m_anticipatedTime;
        newData = m_published > 0;
        ++m_expectedFileNumber;
        EndShot();
        // The board's status belongs to the next shot, which it opens.
        m_links.store.PostStatus(unit, *taken, ByteReader(taken->bytes).Seek(12).U32());
        return;
    }

    fileNumber = m_expectedFileNumber;
    if (m_links.store.HandOver(unit, m_expectedFileNumber)) {
        --m_statCount;
        ++m_published;
        newData = true;
    } else {
        ++m_badUnits;
    }
    m_awaited[unit] = false;
    m_measuredDrift[unit] =
        Near(shotTime, m_anticipatedTime) + m_drift[unit] - m_anticipatedTime - m_drift[m_referenceUnit];
}

void ShotWorker::Complete(bool& newData, int& fileNumber, Action& action)
{
    action = Action::Completed;
    m_shotInProgress = false;
    newData = m_published > 0;
    if (!newData)
        TriggerLog(DebugTrace::TriggerLevel3, "DoNew() m_StatCount = m_nSlaves   *pbNewData = FALSE;\t\tall bad files");
    // A board that has no shot data speaks for the shot only when no board sent any: its word goes to the hand-off in
    // place of the file number.
    if (!newData && m_noDataWord) {
        fileNumber = static_cast<int>(*m_noDataWord);
        newData = true;
    }

    const ParamsSnapshot params = m_links.params.Snapshot();
    if (params->m_iStackCount == 1 && !params->IsStackComplete())
        m_links.handOff.ReadCounterDepthBeforeStack(m_expectedFileNumber, m_anticipatedTime);
    ++m_expectedFileNumber;
    if (params->IsStackComplete()) {
        if (m_previousShotTime >= 0)
            m_shotInterval = SinceEarlier(m_anticipatedTime, m_previousShotTime);
        if (params->m_iStackCount >= params->m_nStackLim)
            m_previousShotTime = m_anticipatedTime;
    }
    if (m_statCount == 0) {
        const bool first = m_driftShots++ == 0;
        for (int unit = 0; unit < m_units; ++unit) {
            const float measured = m_measuredDrift[unit] - m_measuredDrift[m_lastTaken];
            m_drift[unit] = first ? measured : 0.2f * measured + 0.8f * m_drift[unit];
        }
    }
    const int center = static_cast<int>(m_links.store.Status(m_lastTaken).SpreadCenter());
    if (params->m_SpreadCenter != center)
        m_links.params.Change([center](CParams& changed) { changed.m_SpreadCenter = center; });
    TriggerLog(DebugTrace::TriggerLevel3, "DoNew() action = ACTION_COMPLETED don't need to wait more files");
}

Clock::duration ShotWorker::PendingTimeout() const
{
    return ::PendingTimeout(&m_links.config, &m_links.params);
}

void ShotWorker::CountBadShot(int fileNumber)
{
    if (std::exchange(m_lastBadShotFile, fileNumber) != fileNumber)
        m_links.peripherals.CountBadShot();
}

void ShotWorker::AfterIncompleteShot()
{
    const NoiseMonitorState state = m_links.noise.State();
    if (state == NoiseMonitorState::Triggered || state == NoiseMonitorState::Acquiring)
        m_links.noise.SetState(NoiseMonitorState::Idle);
}

void ShotWorker::Deliver(int fileNumber, bool incomplete)
{
    bool done = false;
    const auto element =
        m_links.handOff.HandOffCompletedShot(fileNumber, m_shotInterval, m_anticipatedTime, m_units, done);
    if (!done || incomplete)
        CountBadShot(fileNumber);
    if (incomplete) {
        const ParamsSnapshot params = m_links.params.Snapshot();
        if (params->m_nStackLim > 1 && params->m_iStackCount > 0 && !m_links.commands.ClearAcqMemory())
            AppendErrorLogLine("*** VQ_ACQPARAM_CLEAR_MEMORY_CMD ClearAcqMemory() Failed");
        AfterIncompleteShot();
    }
    if (!element || !m_links.peripherals.HasSerialOutput())
        return;
    std::string text(kSerialOutputHeader);
    const CSeisData& record = m_links.pool.At(*element);
    FillSerialOutputShotFields(text, m_links.config.m_SerialOut.m_nOutputFormat, record,
                               m_links.peripherals.CurrentTape(), !record.m_SerialString.empty());
    m_links.peripherals.WriteSerialOutput(text);
}

// A test record is made of every board or not at all: the test takes it again when no record comes. The boards that
// sent their part are done with it.
void ShotWorker::DropTestShot(int fileNumber, const char* errorLine, const char* surveyLine)
{
    AppendErrorLogLine(errorLine, fileNumber);
    FormatLogMessage(surveyLine, fileNumber);
    m_links.store.DropShotsBefore(fileNumber + 1);
    if (!m_links.commands.ProcessAllDataDone(0))
        AppendErrorLogLine("*** VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Failed");
    AfterIncompleteShot();
}

// Boards that are asked to send again send every part again, those that had come too. Their second copies belong to
// the shot of the request and must neither count twice nor open another shot.
void ShotWorker::AskAgain()
{
    m_resent.clear();
    for (int unit = 0; unit < m_units; ++unit)
        if (!m_awaited[unit])
            m_resent.insert(unit);
    m_resentShotTime = m_anticipatedTime;
    if (!m_links.commands.GiveMeDataAgain())
        AppendErrorLogLine("*** VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD Failed");
}

bool ShotWorker::DropResentCopy(int unit)
{
    if (!m_resent.contains(unit) ||
        !IsSameShotTime(m_links.store.Status(unit).ShotTime() - m_drift[unit], m_resentShotTime))
        return false;
    m_resent.erase(unit);
    m_links.store.TakeStatus(unit);
    // The board may have had nothing of the shot yet.
    static_cast<void>(m_links.store.HandOver(unit, kDiscarded));
    m_links.store.TakeShotFiles(unit, kDiscarded);
    return true;
}

void ShotWorker::Run(std::stop_token stop)
{
    SetUpThread("shot worker", ThreadPriority::Normal);
    Event& arrived = m_links.store.StatusArrived();
    Event& aborted = m_links.state.aborted;
    const auto abort = [&](const char* errorLine, const char* surveyLine, int fileNumber) {
        AppendErrorLogLine(errorLine, fileNumber);
        FormatLogMessage(surveyLine, fileNumber);
        EndShot();
        if (!m_links.commands.AbortAcquisition())
            AppendErrorLogLine("*** VQ_ACQPARAM_ABORT_ACQUISITION_CMD Failed");
    };

    while (!stop.stop_requested()) {
        const auto woken = WaitForAny({&arrived, &aborted}, kForever, stop);
        if (!woken)
            continue;
        if (*woken == 1) {
            abort("*** ACQUISITION ABORTED  - TIMEOUT ERROR", "** ACQUISITION ABORTED  - TIMEOUT ERROR ", 0);
            continue;
        }
        m_processing = true;
        for (bool looking = true; looking && !stop.stop_requested();) {
            bool newData = false;
            int fileNumber = m_expectedFileNumber;
            const Action action = DoNew(newData, fileNumber);
            switch (action) {
            case Action::None: looking = false; break;
            case Action::Completed:
                if (newData)
                    Deliver(fileNumber, false);
                else
                    AppendErrorLogLine("*** NewDataWorker()  bNewData=FALSE");
                m_mayAskAgain = true;
                looking = false;
                break;
            case Action::SyncError:
                if (m_links.peripherals.TestRunning()) {
                    DropTestShot(fileNumber, "*** INCOMPLETE DATA ON FILE %d - SYNC ERROR IN TEST MODE",
                                 "** INCOMPLETE DATA ON FILE %d - SYNC ERROR IN TEST MODE \n");
                } else if (newData) {
                    AppendErrorLogLine("*** INCOMPLETE DATA ON FILE %d - SYNC ERROR", fileNumber);
                    FormatLogMessage("** INCOMPLETE DATA ON FILE %d - SYNC ERROR \n", fileNumber);
                    Deliver(fileNumber, true);
                } else {
                    AppendErrorLogLine("*** ACQUISITION ABORTED ON FILE %d - NO DATA", fileNumber);
                    FormatLogMessage("** ACQUISITION ABORTED ON FILE %d - NO DATA\n", fileNumber);
                }
                m_mayAskAgain = true;
                break;
            case Action::Pending: {
                const auto next = WaitForAny({&arrived, &aborted}, PendingTimeout(), stop);
                if (stop.stop_requested())
                    return;
                if (next == 0u)
                    break;
                if (next == 1u) {
                    abort("*** ACQUISITION ABORTED ON FILE %d - TIMEOUT ERROR",
                          "** ACQUISITION ABORTED ON FILE %d - TIMEOUT ERROR ", fileNumber);
                    looking = false;
                    break;
                }
                // A test does not wait for a silent board a second time: it triggers again.
                if (m_links.peripherals.TestRunning()) {
                    EndShot();
                    DropTestShot(fileNumber,
                                 "*** INCOMPLETE DATA ON FILE %d - TIMEOUT ERROR ON ACTION_PENDING IN TEST MODE",
                                 "** INCOMPLETE DATA ON FILE %d - TIMEOUT ERROR ON ACTION_PENDING IN TEST MODE\n");
                    looking = false;
                    break;
                }
                if (!newData) {
                    EndShot();
                    looking = false;
                    break;
                }
                // The time-out keeps running after the request to send again, so that a board that stays silent
                // costs the shot no more than one more wait. The shot counts as bad even if the data then comes.
                CountBadShot(fileNumber);
                if (std::exchange(m_mayAskAgain, false)) {
                    AppendErrorLogLine("*** INCOMPLETE DATA ON FILE %d -TIMEOUT ERROR. TRYING TO GET DATA ONE MORE "
                                       "TIME",
                                       fileNumber);
                    AskAgain();
                    break;
                }
                AppendErrorLogLine("**** INCOMPLETE DATA ON FILE %d - TIMEOUT ERROR", fileNumber);
                FormatLogMessage("** INCOMPLETE DATA ON FILE %d - TIMEOUT ERROR\n", fileNumber);
                ++m_expectedFileNumber;
                EndShot();
                Deliver(fileNumber, true);
                m_mayAskAgain = true;
                looking = false;
                break;
            }
            }
        }
        m_processing = false;
    }
}
