#include "network/acquisition/acquisition.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/completion/shot_hand_off.h"
#include "network/acquisition/completion/shot_worker.h"
#include "network/acquisition/delivery/record_routing.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "network/acquisition/noise/noise_data_port.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/pilot/pilot_thread.h"
#include "network/acquisition/setup/board_requests.h"
#include "network/acquisition/shot_port/shot_data_port.h"
#include "network/slave_driver.h"

namespace {

std::vector<int> DataBoardChannels(const CInitInfo& config)
{
    std::vector<int> channels;
    for (int line = 0; line < config.GetNumLines(); ++line)
        for (int board = 0; board < config.GetNumBoardsOnLine(line); ++board)
            if (const int count = config.m_Lines[line].m_Boards[board].m_nChannels; count > 0)
                channels.push_back(count);
    return channels;
}

} // namespace

struct Acquisition::Parts {
    explicit Parts(Acquisition& owner);

    void OnNewStack();
    void CheckSelfTrigger(std::span<const float> block);

    Acquisition& owner;
    ShotState state;
    TransferStore store;
    PilotStore pilot;
    NoiseMonitorDriver noise;
    BoardRequests requests;
    PilotThread pilotThread;
    ShotDataPort port;
    RecordRouting routing;
    ShotHandOff handOff;
    std::unique_ptr<ShotWorker> worker;
    NoiseDataPort noisePort;
    std::function<void(int element)> clearCurrentElement;
};

Acquisition::Parts::Parts(Acquisition& acquisition)
    : owner(acquisition), state(acquisition.m_links.config.GetTotalQuarvels()),
      noise(acquisition.m_links.config, acquisition.m_links.params, state),
      pilotThread(acquisition.m_links.params, pilot, state, acquisition.m_links.driver.Pilot()),
      port(acquisition.m_links.config, acquisition.m_links.params, state, store, pilot, noise,
           acquisition.m_links.driver.Network().Log(),
           {.enableMasterTriggerOut =
                [this] {
                    requests.Post([this] {
                        if (!owner.m_commands.StartEnablingMasterTriggerOut())
                            AppendErrorLogLine("*** VQ_ACQPARAM_START_ENABLING_MASTER_TRIGGER_OUT_CMD Failed");
                    });
                },
            .startPilotThread =
                [this] {
                    if (!pilotThread.Start())
                        AppendErrorLogLine("*** Pilot Thread Still Busy: The Pilot Of This Shot Is Not Sent");
                },
            .newStack = [this] { OnNewStack(); },
            .restartSelfTrigger = [this] { owner.m_links.peripherals.RestartSelfTrigger(); }}),
      routing(acquisition.m_links.config, acquisition.m_links.params, acquisition.m_links.pool,
              acquisition.m_links.windows, acquisition.m_links.saver, acquisition.m_links.peripherals,
              [this](int value) {
                  if (!owner.m_commands.ProcessAllDataDone(value))
                      AppendErrorLogLine("*** VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Failed");
              }),
      handOff({acquisition.m_links.config, acquisition.m_links.params, acquisition.m_links.pool, store, state, pilot,
               acquisition.m_commands, acquisition.m_links.peripherals, routing}),
      noisePort(acquisition.m_links.config, noise, acquisition.m_links.driver.Network().Log(),
                {.checkSelfTrigger = [this](std::span<const float> block) { CheckSelfTrigger(block); },
                 .blockReady = [this](std::int64_t blocks) { owner.m_links.windows.NoiseBlocks().Post({blocks}); },
                 .restartSelfTrigger = [this] { owner.m_links.peripherals.RestartSelfTrigger(); }})
{}

// The boards begin a new stack, and the controller's current record with it; but a record that a saver still holds is
// left alone, for it is still being written.
void Acquisition::Parts::OnNewStack()
{
    const int index = owner.m_links.params.Snapshot()->m_iCurDataNdx;
    const CSeisData* current = owner.m_links.pool.Find(index);
    if (current && (current->GetInUseFlags() & (InUse::kTapeSaver | InUse::kDiskSaver)) != 0)
        return;
    if (clearCurrentElement)
        clearCurrentElement(index);
}

void Acquisition::Parts::CheckSelfTrigger(std::span<const float> block)
{
    const ParamsSnapshot params = owner.m_links.params.Snapshot();
    if (params->m_triggerMode != TriggerMode::BasicSelf && params->m_triggerMode != TriggerMode::AdvancedSelf)
        return;
    // The trigger goes out from a thread of its own: a port thread must not wait for the boards' answers.
    owner.m_links.peripherals.CheckSelfTrigger(block, *params, owner.m_commands.LastArmState(), [this] {
        requests.Post([this] {
            if (!owner.m_commands.ManualTrigger())
                AppendErrorLogLine("*** VQ_ACQPARAM_MANUAL_TRIGGER_CMD ManualTrigger Failed");
        });
        return true;
    });
}

Acquisition::Acquisition(const AcquisitionLinks& links)
    : m_links(links), m_commands(links.driver.Sender(), links.params), m_parts(std::make_unique<Parts>(*this))
{
    m_commands.SetOnMemoryCleared([this] { m_parts->handOff.DropPreviousStack(); });
    m_commands.SetOnTriggerInputSwitched([this] { m_links.peripherals.FlushSerialInput(); });
}

Acquisition::~Acquisition()
{
    Stop();
}

bool Acquisition::Start()
{
    const CInitInfo& config = m_links.config;
    m_parts->state.Resize(config.GetTotalQuarvels());
    if (!m_parts->store.SetUp(DataBoardChannels(config), config.m_nBaseLen)) {
        ShowMessageBox("CANNOT OPEN TEMPORARY FILES", BoxIcon::Warning);
        return false;
    }
    if (!m_parts->noise.CreateRing())
        return false;
    m_parts->worker = std::make_unique<ShotWorker>(
        ShotWorker::Links{config, m_links.params, m_links.pool, m_parts->store, m_parts->state, m_parts->noise,
                          m_commands, m_links.peripherals, m_parts->handOff});
    if (!m_parts->worker->Start())
        return false;
    const auto onNoise = [this](const BoardPacket& packet) { m_parts->noisePort.OnPacket(packet); };
    const auto onShot = [this](const BoardPacket& packet) { m_parts->port.OnPacket(packet); };
    return m_links.driver.CreateNoiseDataThreads(onNoise) && m_links.driver.CreateShotDataThreads(onShot);
}

void Acquisition::Stop()
{
    m_links.driver.TerminateWorkerThreads();
    m_parts->pilotThread.Stop();
    m_parts->noise.StopWorker();
    if (m_parts->worker)
        m_parts->worker->Stop();
}

bool Acquisition::Arm(bool arm, bool* busy)
{
    if (arm) {
        m_parts->state.ResetTriggerEnableFlags();
        m_parts->noise.SetArmedJustNow();
    }
    bool stillBusy = true;
    const bool told = m_commands.Arm(arm, &stillBusy);
    if (arm && (!told || stillBusy))
        m_parts->noise.SetState(NoiseMonitorState::Acquiring);
    if (busy)
        *busy = stillBusy;
    return told;
}

const ShotState& Acquisition::State() const
{
    return m_parts->state;
}

bool Acquisition::IsProcessingShot() const
{
    return m_parts->worker && m_parts->worker->IsProcessing();
}

NoiseMonitorDriver& Acquisition::NoiseMonitor()
{
    return m_parts->noise;
}

bool Acquisition::StartNoiseWorker()
{
    return m_parts->noise.StartWorker();
}

void Acquisition::StopNoiseWorker()
{
    m_parts->noise.StopWorker();
}

void Acquisition::StopPilot()
{
    m_parts->pilotThread.Stop();
}

int Acquisition::LastShotElement() const
{
    return m_parts->handOff.LastElement();
}

void Acquisition::CountCalibrationSave()
{
    m_parts->handOff.CountCalibrationSave();
}

void Acquisition::SetOnNewStack(std::function<void(int element)> clearCurrentElement)
{
    m_parts->clearCurrentElement = std::move(clearCurrentElement);
    m_parts->routing.SetDropCurrentElement([this] {
        if (m_parts->clearCurrentElement)
            m_parts->clearCurrentElement(m_links.params.Snapshot()->m_iCurDataNdx);
    });
}
