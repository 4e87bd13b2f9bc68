#include "acquisition_rig.h"

#include "network/acquisition/shot_port/shot_state.h"

#include <gtest/gtest.h>

SeenRecord Copy(const CSeisData& record, int fileNumber)
{
    SeenRecord seen{fileNumber, record.m_nChannels, record.m_nSamples, {}, {}};
    seen.depthBefore = record.m_Crosswell.depthBefore;
    seen.depthAfter = record.m_Crosswell.depthAfter;
    seen.stackDepths = record.m_StackDepths;
    seen.largestNoise = record.m_lfLargestNoise;
    seen.notes = record.m_Notes;
    seen.state = record.GetDataState();
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        seen.channelNumbers.push_back(record.m_ChannelNumbers[trace]);
        seen.gainsDb.push_back(record.m_PreampGainsDb[trace]);
        seen.scales.push_back(record.m_ScaleFactors[trace]);
        const std::span<const float> samples = record.TraceBuffer(trace).first(record.m_nSamples);
        seen.traces.emplace_back(samples.begin(), samples.end());
    }
    return seen;
}

bool KeepingSaver::SaveRecord(RecordHold record, int fileNumber)
{
    if (refuse)
        return false;
    if (onSave)
        onSave();
    const std::lock_guard lock(m_mutex);
    m_saved.push_back(Copy(*record, fileNumber));
    m_holds.push_back(std::move(record));
    return true;
}

std::vector<SeenRecord> KeepingSaver::Saved()
{
    const std::lock_guard lock(m_mutex);
    return m_saved;
}

void KeepingSaver::ReleaseAll()
{
    const std::lock_guard lock(m_mutex);
    m_holds.clear();
}

void QuietPeripherals::WriteSerialOutput(std::string_view text)
{
    const std::lock_guard lock(mutex);
    written.emplace_back(text);
}

RecordingWindow::RecordingWindow(WindowMailboxes& windows, WindowKind kind)
    : m_thread(windows.Of(kind), [this](RecordNotice& notice) {
          SeenRecord seen = [&] {
              const auto lock = notice.record->Lock();
              return Copy(*notice.record, notice.fileNumber);
          }();
          const std::lock_guard guard(m_mutex);
          m_seen.push_back(std::move(seen));
          m_changed.notify_all();
          return 0;
      })
{}

std::optional<SeenRecord> RecordingWindow::WaitFor(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, limit, [&] { return m_seen.size() >= count; }))
        return std::nullopt;
    return m_seen[count - 1];
}

std::size_t RecordingWindow::Count()
{
    const std::lock_guard lock(m_mutex);
    return m_seen.size();
}

AcquisitionRig::AcquisitionRig(std::string_view options, double speed) : system(options, speed) {}

AcquisitionRig::~AcquisitionRig()
{
    acquisition.reset();
}

bool AcquisitionRig::Start()
{
    return system.FindBoards() && Begin();
}

bool AcquisitionRig::Begin()
{
    const CInitInfo& config = system.config;
    if (!pool.CreateElements(config.m_nDataElements, config.m_nBaseLen, config.GetTotalChannels()) ||
        !pool.CreatePilotRecords(config.m_nBaseLen))
        return false;
    acquisition.emplace(AcquisitionLinks{system.Driver(), system.config, params, pool, windows, saver, peripherals});
    AcqParamCommands& commands = acquisition->Commands();
    return acquisition->Start() && commands.SetAcqs() && commands.SetActiveChanls() && commands.SetPreampGains() &&
           acquisition->Arm(true);
}

bool AcquisitionRig::WaitUntilReady(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!acquisition->State().readyForTrigger) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "the boards did not become ready: " << system.boards.Command("phase") << " after "
                          << system.boards.Command("shots") << " shots";
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool AcquisitionRig::Shoot()
{
    if (!WaitUntilReady())
        return false;
    const auto stamp = [](LocalTime time) { return std::pair(std::mktime(&time.fields), time.milliseconds); };
    // The controller's time of the last trigger, which changes when a board's word of the trigger has come.
    const auto triggerTime = [&] {
        const auto time = acquisition->State().TriggerTime();
        return time ? stamp(*time) : std::pair(std::time_t{-1}, -1);
    };
    const auto before = triggerTime();
    // The stamp counts milliseconds, and instant boards take a shot in less: the next trigger must fall in a later one
    // to be told from this.
    while (stamp(Clock::Local()) <= before)
        std::this_thread::sleep_for(100us);
    const std::string shotsBefore = system.boards.Command("shots");
    const std::string phaseBefore = system.boards.Command("phase");
    system.boards.Command("trigger");
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (triggerTime() == before) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "the trigger was not taken: boards " << system.boards.Command("phase") << " after "
                          << system.boards.Command("shots") << " shots, armed "
                          << system.boards.Command("get 1 1 armed") << ", trigger time " << before.first << "."
                          << before.second << ", records " << shotWindow.Count() << ", before the trigger "
                          << shotsBefore << " shots, " << phaseBefore << ", now " << triggerTime().first << "."
                          << triggerTime().second << ", ready " << acquisition->State().readyForTrigger;
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<std::uint32_t> AcquisitionRig::InUse() const
{
    std::vector<std::uint32_t> bits;
    for (int index = 0; index < pool.Size(); ++index)
        bits.push_back(pool.At(index).GetInUseFlags());
    return bits;
}
