#pragma once

#include <functional>

class CInitInfo;
class DataElementPool;
class LiveParams;
class RecordSink;
class ShotPeripherals;
class WindowMailboxes;

// Sends a finished record on its way: to saving, to the stack that is being built and to the windows.
class RecordRouting {
public:
    // Tells the boards that the controller is done with the shot; -1 takes it out of their stack.
    using Release = std::function<void(int value)>;

    RecordRouting(const CInitInfo& config, LiveParams& params, DataElementPool& pool, WindowMailboxes& windows,
                  RecordSink& saver, const ShotPeripherals& peripherals, Release release);

    // The shot worker's thread. `index` may come back as the element that stays current after an unstack.
    void OnDataElementReady(int fileNumber, int& index);
    // What the survey document does when the stack it shows is undone down to nothing.
    void SetDropCurrentElement(std::function<void()> drop) { m_dropCurrent = std::move(drop); }

private:
    bool IsStackingRoute() const;
    void Save(int fileNumber, int index);
    bool IsShot(int index) const;
    void ToDisplays(int fileNumber, int index, bool toNoiseWindow);
    bool MeasureNoise(int fileNumber, int index);
    void ToGathersAndAux(int fileNumber, int index);
    bool OfferUnstack(int fileNumber, int& index);

    const CInitInfo& m_config;
    LiveParams& m_params;
    DataElementPool& m_pool;
    WindowMailboxes& m_windows;
    RecordSink& m_saver;
    const ShotPeripherals& m_peripherals;
    Release m_release;
    std::function<void()> m_dropCurrent;
    // Whether a test box or a line bounce test runs, asked once as each record arrives so that all its windows agree.
    bool m_testRecord = false;
};
