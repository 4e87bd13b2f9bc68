#pragma once

#include "devices/external_parameter.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "network/acquisition/acquisition.h"
#include "network/acquisition/delivery/record_sink.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "support/frame/fake_frame.h"
#include "support/harness/mailbox_thread.h"
#include "support/network/simulated_system.h"

#include <condition_variable>

// What a record looked like when a window or the saver got it.
struct SeenRecord {
    int fileNumber = 0;
    int channels = 0;
    int samples = 0;
    std::vector<int> gainsDb;
    int depthBefore = 0;
    int depthAfter = 0;
    std::optional<StackDepths> stackDepths;
    double largestNoise = 0;
    std::map<int, std::string> notes;
    std::vector<int> channelNumbers;
    std::vector<std::vector<float>> traces;
    std::vector<float> scales; // each trace's counts to millivolts
    DataState state = DataState::MemoryClear;
};

// Keeps what it is given until told to let go, as a saver that is still writing does.
class KeepingSaver : public RecordSink {
public:
    bool SaveRecord(RecordHold record, int fileNumber) override;
    std::vector<SeenRecord> Saved();
    void ReleaseAll();
    bool refuse = false;
    std::function<void()> onSave;

private:
    std::mutex m_mutex;
    std::vector<SeenRecord> m_saved;
    std::vector<RecordHold> m_holds;
};

class QuietPeripherals : public ShotPeripherals {
public:
    std::optional<std::string> ReadSerialInput(int fileNumber, double) override
    {
        return serialInput ? serialInput(fileNumber) : std::nullopt;
    }
    const CExternalParameter* ExternalParameters() const override { return external ? &*external : nullptr; }
    void FlushSerialInput() override {}
    bool HasSerialOutput() const override { return serialOut; }
    void WriteSerialOutput(std::string_view text) override;
    TapePosition CurrentTape() const override { return {}; }
    bool TestRunning() const override { return testRunning; }
    bool CheckSelfTrigger(std::span<const float> block, const CParams& params, bool armed,
                          std::function<bool()> fire) override
    {
        return selfTrigger && selfTrigger(block, params, armed, fire);
    }
    void RestartSelfTrigger() override {}
    void TestRecordTaken() override { ++testRecords; }
    bool TakingTestRecords() const override { return testRecordsTaken && testRecordsTaken(); }
    void CountShot() override { ++shots; }
    void CountBadShot() override { ++badShots; }

    bool serialOut = false;
    std::function<std::optional<std::string>(int fileNumber)> serialInput;
    std::optional<CExternalParameter> external;
    std::function<bool(std::span<const float>, const CParams&, bool, std::function<bool()>)> selfTrigger;
    std::atomic<int> shots = 0;
    std::atomic<int> badShots = 0;
    std::atomic<int> testRecords = 0;
    std::function<bool()> testRecordsTaken;
    std::atomic<bool> testRunning = false;
    std::mutex mutex;
    std::vector<std::string> written;
};

// A window on a thread of its own that copies every record it is sent.
class RecordingWindow {
public:
    RecordingWindow(WindowMailboxes& windows, WindowKind kind);

    // Waits in real time for the n-th record (from 1).
    std::optional<SeenRecord> WaitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60));
    std::size_t Count();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SeenRecord> m_seen;
    MailboxThread<RecordNotice> m_thread;
};

SeenRecord Copy(const CSeisData& record, int fileNumber);

// The acquisition on simulated boards in one process, as far as a record in the windows.
//
//     AcquisitionRig rig("--line 2 --signal encoded");
//     ASSERT_TRUE(rig.Start());
//     rig.Shoot();
//     const auto record = rig.shotWindow.WaitFor(1);
class AcquisitionRig {
public:
    explicit AcquisitionRig(std::string_view options, double speed = 10);
    ~AcquisitionRig();

    // Finds the boards, then begins.
    bool Start();
    // Starts the acquisition on boards that were found, sends the parameters and arms.
    bool Begin();
    // Waits until every board is ready, then pulls the trigger and waits until the boards have taken it.
    bool Shoot();
    bool WaitUntilReady(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Bits still set on each element of the pool.
    std::vector<std::uint32_t> InUse() const;

    FakeFrame frame;
    SimulatedSystem system;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes windows;
    KeepingSaver saver;
    QuietPeripherals peripherals;
    std::optional<Acquisition> acquisition;
    RecordingWindow shotWindow{windows, WindowKind::Shot};
};
