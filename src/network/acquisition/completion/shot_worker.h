#pragma once

#include "platform/clock.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class AcqParamCommands;
class CInitInfo;
class DataElementPool;
class LiveParams;
class NoiseMonitorDriver;
class ShotHandOff;
class ShotPeripherals;
class ShotState;
class TransferStore;

// Decides when a shot is complete. Every board's status says that it has sent its part; the worker matches the
// boards' trigger times, hands each matching board's part over to the shot, and when all have answered hands the
// shot on to be assembled. A board that stays silent is asked once to send again; then the shot is made of what came.
class ShotWorker {
public:
    enum class Action { None, Completed, Pending, SyncError };

    struct Links {
        const CInitInfo& config;
        LiveParams& params;
        DataElementPool& pool;
        TransferStore& store;
        ShotState& state;
        NoiseMonitorDriver& noise;
        AcqParamCommands& commands;
        ShotPeripherals& peripherals;
        ShotHandOff& handOff;
    };

    explicit ShotWorker(const Links& links);
    ~ShotWorker() { Stop(); }

    [[nodiscard]] bool Start();
    void Stop() { m_thread = {}; }

    // One look at the statuses that have come. For tests, which drive the worker without its thread.
    Action DoNew(bool& newData, int& fileNumber);
    int ExpectedFileNumber() const { return m_expectedFileNumber; }
    // From the first board's status of a shot until the shot has been handed on, or given up. Any thread.
    bool IsProcessing() const { return m_processing; }
    float Drift(int unit) const { return m_drift.at(static_cast<std::size_t>(unit)); }

private:
    void Run(std::stop_token stop);
    void BeginShot();
    void EndShot();
    void TakeStatus(int unit, bool& newData, int& fileNumber, Action& action);
    void Complete(bool& newData, int& fileNumber, Action& action);
    void Deliver(int fileNumber, bool incomplete);
    void CountBadShot(int fileNumber);
    void AfterIncompleteShot();
    void DropTestShot(int fileNumber, const char* errorLine, const char* surveyLine);
    void AskAgain();
    bool DropResentCopy(int unit);
    Clock::duration PendingTimeout() const;

    Links m_links;
    int m_units = 0;
    bool m_shotInProgress = false;
    int m_statCount = 0;
    int m_badUnits = 0;
    int m_published = 0;
    std::optional<std::uint32_t> m_noDataWord;
    std::vector<bool> m_awaited;
    int m_expectedFileNumber = 0;
    float m_anticipatedTime = -1;
    int m_referenceUnit = 0;
    float m_previousShotTime = -1;
    float m_shotInterval = 0;
    std::array<float, 132> m_drift{};
    std::array<float, 132> m_measuredDrift{};
    int m_driftShots = 0;
    int m_lastTaken = 0;
    int m_lastBadShotFile = -1;
    bool m_mayAskAgain = true;
    std::set<int> m_resent; // boards whose second copy of the shot may still come
    float m_resentShotTime = -1;
    std::atomic<bool> m_processing = false;
    std::jthread m_thread;
};
