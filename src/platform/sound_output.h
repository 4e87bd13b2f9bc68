#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Sixteen-bit samples to be played.
struct PcmSound {
    int rate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples; // interleaved

    double Seconds() const;
};

// A RIFF wave file of 16-bit PCM; nothing when it is missing or of another kind.
std::optional<PcmSound> ReadWaveFile(const std::filesystem::path& path);
std::vector<std::uint8_t> WaveFileBytes(const PcmSound& sound);

// A sine of `hz` for `ms`, faded in and out over a few milliseconds so that it does not click.
PcmSound MakeTone(int hz, int ms, int rate = 22050);

// One output of the sound system (ALSA), such as "default" or "file:FILE=out.raw,FORMAT=raw". It is opened at the first
// sound, for the rate and channels of that sound, and again whenever they change. Writing keeps pace with the clock
// too, as an output that takes samples faster than it plays them, such as a file, would not.
class SoundOutput {
public:
    explicit SoundOutput(std::string device);
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

    // Whether the device can be opened at all.
    static bool Exists(const std::string& device);

    // Plays a part of `sound`, from `offset` frames on, for at most `frames`; gives the frames played, and 0 when the
    // device fails. The output stays open for the next part, so that parts play without a gap.
    std::size_t Play(const PcmSound& sound, std::size_t offset, std::size_t frames);
    // Lets what was written play to its end.
    void Drain();
    // Drops what was written and not yet heard.
    void Purge();
    void Close();

private:
    bool OpenFor(const PcmSound& sound);
    void KeepPace(bool toTheEnd);

    std::string m_device;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    int m_rate = 0;
    int m_channels = 0;
    std::chrono::steady_clock::time_point m_start; // of the frames written since the output was last idle
    std::size_t m_frames = 0;
};
