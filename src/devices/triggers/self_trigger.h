#pragma once

#include "model/params/groups/trigger_params.h"

#include <functional>
#include <memory>
#include <span>

class CParams;
class SerialPorts;

struct SelfTriggerInput {
    std::span<const float> block; // counts: kSelfTriggerBlockSamples of each channel in turn
    const CParams& params;
    bool armed;
    std::function<bool()> manualTrigger; // fires the boards
};

// Watches the noise for an event, and fires the shot when it sees one.
class CSelfTrigger {
public:
    virtual ~CSelfTrigger() = default;

    bool IsType(TriggerMode type) const { return m_type == type; }
    // Takes the next block. True when it fired.
    bool Check(const SelfTriggerInput& input);
    // Forgets the blocks so far.
    virtual void Initialize() {}

protected:
    using Channels = std::vector<int>; // from 1

    explicit CSelfTrigger(TriggerMode type) : m_type(type) {}

    virtual void UpdateWindows(const SelfTriggerInput&) {}
    // The channels that make an event; none without one.
    virtual Channels Detect(const SelfTriggerInput& input) const = 0;
    virtual bool Fire(const SelfTriggerInput& input) { return input.manualTrigger(); }

private:
    static void ReportTriggerChannels(const Channels& channels, const CParams& params);

    const TriggerMode m_type;
};

// An event is a sample of a data channel that reaches the threshold.
class CBasicSelfTrigger : public CSelfTrigger {
public:
    CBasicSelfTrigger() : CSelfTrigger(TriggerMode::BasicSelf) {}

private:
    Channels Detect(const SelfTriggerInput& input) const override;
};

// An event is a variance over the latest blocks (the short window) that is a multiple of that over the blocks before
// them (the long window).
class CAdvancedSelfTrigger : public CSelfTrigger {
public:
    static constexpr int kMaxWindow = 256;

    explicit CAdvancedSelfTrigger(const SerialPorts& ports) : CSelfTrigger(TriggerMode::AdvancedSelf), m_ports(ports) {}

    void Initialize() override;

private:
    struct Sums {
        double values = 0;
        double squares = 0;
    };

    // The sums of the last blocks, for each channel that is watched.
    class Window {
    public:
        void Reset(int blocks, std::size_t channels);
        int Blocks() const { return m_blocks; }
        // Gives the block that leaves.
        Sums Push(std::int64_t block, std::size_t slot, Sums entering);
        double Variance(std::size_t slot) const;

    private:
        int m_blocks = 0;
        std::vector<Sums> m_ring; // by block, then channel
        std::vector<Sums> m_totals;
    };

    void UpdateWindows(const SelfTriggerInput& input) override;
    Channels Detect(const SelfTriggerInput& input) const override;
    bool Fire(const SelfTriggerInput& input) override;

    const SerialPorts& m_ports;
    Channels m_channels;
    std::vector<Sums> m_entering; // the block being taken in
    Window m_long;
    Window m_short;
    std::int64_t m_blocks = 0;
};

// Null for a mode that is no self trigger.
std::unique_ptr<CSelfTrigger> CreateSelfTrigger(TriggerMode mode, const SerialPorts& ports);
