#pragma once

#include <array>
#include <span>
#include <vector>

// The line test's judgement of each channel against the others. The boards' phone-test signal gives every connected
// line the same answer, so a channel is judged by how far its answer (MATCH) and its first difference (NOISE) stray
// from the mean of a reference set of well-behaved channels. The last five results of each channel give their
// deviations. A line with nothing on it rings the input's own step: an early, deep peak and a low sample 440.
class LineMatch {
public:
    static constexpr int kHistory = 5;
    // The answer is read from sample 40 up to sample 449: a trace shorter than that is not judged.
    static constexpr int kFirstSample = 40;
    static constexpr int kLastCompared = 440;
    static constexpr int kSamplesNeeded = 450;

    // One trace of a test record: its 1-based channel number and its samples in counts.
    struct Trace {
        int channel = 0;
        std::span<const float> samples;
    };
    // Where the record's comparison starts (the sample at 2 ms) and the samples at 4, 8, 12, 16 and 20 ms that pick the
    // first reference set.
    struct Times {
        int start = 0;
        std::array<int, 5> probes{};
    };
    struct Result {
        int channel = 0;
        bool connected = false;
        float match = 0;
        float noise = 0;
        float devMatch = 0;
        float devNoise = 0;
    };

    // Sized for every channel of the system; a trace with a channel number outside 1..channels is not judged.
    explicit LineMatch(int channels);

    // Judges one record. The samples are only read: the normalisation works on a copy, so the record that the other
    // windows show stays as it was acquired. Every trace's result is cleared first.
    void Process(std::span<const Trace> traces, const Times& times);

    // The traces of the last record, in its order.
    const std::vector<Result>& Results() const { return m_results; }
    bool AllOpen() const { return m_allOpen; }
    int Channels() const { return static_cast<int>(m_history.size()); }

private:
    struct History {
        std::array<float, kHistory> match{};
        std::array<float, kHistory> noise{};
        float devMatch = 0;
        float devNoise = 0;
    };
    void AddToHistory(Result& result);

    std::vector<History> m_history; // by channel index
    std::vector<Result> m_results;
    bool m_allOpen = false;
};
