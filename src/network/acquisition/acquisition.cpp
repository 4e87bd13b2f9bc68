#include "network/acquisition/acquisition.h"

#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/completion/shot_hand_off.h"
#include "network/acquisition/completion/shot_worker.h"
#include "network/acquisition/delivery/record_routing.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/delivery/window_mailboxes.h"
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

    void OnNoisePacket(const BoardPacket& packet);
    void OnNewStack();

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
    std::function<void()> clearCurrentElement;

    std::mutex noiseLock;
    std::vector<bool> noiseUnitsInBlock;
    std::size_t noisePosition = 0;
    std::int64_t noiseBlocks = 0;
};

Acquisition::Parts::Parts(Acquisition& acquisition)
    : owner(acquisition), state(acquisition.m_links.config.GetTotalQuarvels()),
      noise(acquisition.m_links.config, acquisition.m_links.params, state),
      pilotThread(acquisition.m_links.params, pilot, state, acquisition.m_links.driver.Pilot()),
      port(acquisition.m_links.config, acquisition.m_links.params, state, store, pilot, noise,
           acquisition.m_links.driver.Network().Log(),
           {.enableMasterTriggerOut =
                [this] { requests.Post([this] { owner.m_commands.StartEnablingMasterTriggerOut(); }); },
            .startPilotThread = [this] { pilotThread.Start(); },
            .newStack = [this] { OnNewStack(); },
            .restartSelfTrigger = {}}),
      routing(acquisition.m_links.config, acquisition.m_links.params, acquisition.m_links.pool,
              acquisition.m_links.windows, acquisition.m_links.saver,
              [this](int value) { owner.m_commands.ProcessAllDataDone(value); }),
      handOff({acquisition.m_links.config, acquisition.m_links.params, acquisition.m_links.pool, store, state, pilot,
               acquisition.m_commands, acquisition.m_links.peripherals, routing})
{}

// The boards begin a new stack, and the controller's current record with it; but a record that a saver still holds is
// left alone, for it is still being written.
void Acquisition::Parts::OnNewStack()
{
    const AcquisitionLinks& links = owner.m_links;
    const ParamsSnapshot params = links.params.Snapshot();
    const CSeisData* current = links.pool.Find(params->m_iCurDataNdx);
    if (current && (current->GetInUseFlags() & (InUse::kTapeSaver | InUse::kDiskSaver)) != 0)
        return;
    if (clearCurrentElement)
        clearCurrentElement();
}

// A block of the ring holds the same stretch of time on every channel, so it is complete when a board that has filled
// its part already sends again.
void Acquisition::Parts::OnNoisePacket(const BoardPacket& packet)
{
    const CInitInfo& config = owner.m_links.config;
    const auto dataBoard = config.GetDataBoardIndex(packet.line + 1, packet.board + 1);
    const int channels = config.m_Lines[packet.line].m_Boards[packet.board].m_nChannels;
    if (!dataBoard || channels <= 0 || noise.BlockSize() == 0)
        return;
    const int unit = *dataBoard - 1;
    const Transfer transfer = ReadTransfer(packet.data);
    const std::size_t blockSamples = NoiseMonitorDriver::kBlockSamples;

    std::int64_t finished = -1;
    {
        const std::lock_guard lock(noiseLock);
        if (noiseUnitsInBlock.size() != static_cast<std::size_t>(store.Units()))
            noiseUnitsInBlock.assign(static_cast<std::size_t>(store.Units()), false);
        if (unit < 0 || unit >= std::ssize(noiseUnitsInBlock))
            return;
        if (noiseUnitsInBlock[unit]) {
            noisePosition = (noisePosition + noise.BlockSize()) % noise.RingSize();
            noiseUnitsInBlock.assign(noiseUnitsInBlock.size(), false);
            finished = ++noiseBlocks;
        }
        noiseUnitsInBlock[unit] = true;
        const std::span<float> block = noise.Ring().subspan(noisePosition, noise.BlockSize());
        ByteReader in(transfer.payload);
        for (int k = 0; k < channels && k < kChannelsPerBoard; ++k) {
            const std::size_t at = (static_cast<std::size_t>(unit) * kChannelsPerBoard + k) * blockSamples;
            if (at + blockSamples <= block.size())
                in.ReadArray(block.subspan(at, blockSamples));
        }
    }
    if (finished > 0)
        owner.m_links.windows.NoiseBlocks().Post({finished});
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
    m_parts->store.SetUp(DataBoardChannels(config), config.m_nBaseLen);
    if (!m_parts->noise.CreateRing())
        return false;
    m_parts->worker = std::make_unique<ShotWorker>(
        ShotWorker::Links{config, m_links.params, m_links.pool, m_parts->store, m_parts->state, m_parts->noise,
                          m_commands, m_links.peripherals, m_parts->handOff});
    if (!m_parts->worker->Start())
        return false;
    const auto onNoise = [this](const BoardPacket& packet) { m_parts->OnNoisePacket(packet); };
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

void Acquisition::CountCalibrationSave()
{
    m_parts->handOff.CountCalibrationSave();
}

void Acquisition::SetOnNewStack(std::function<void()> clearCurrentElement)
{
    m_parts->clearCurrentElement = std::move(clearCurrentElement);
}
