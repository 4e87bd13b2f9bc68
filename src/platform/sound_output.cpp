#include "platform/sound_output.h"

#include "platform/bytes.h"
#include "platform/file.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <cmath>
#include <numbers>
#include <thread>

double PcmSound::Seconds() const
{
    return rate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0;
}

namespace {

constexpr std::uint16_t kPcmFormat = 1;

// A machine without a sound card is no fault of the program's: the library's own complaints are not printed.
void Unheard(const char*, int, const char*, int, const char*, ...) {}

void QuietenLibrary()
{
    static const bool quiet = (snd_lib_error_set_handler(Unheard), true);
    (void)quiet;
}

} // namespace

std::optional<PcmSound> ReadWaveFile(const std::filesystem::path& path)
{
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    ByteReader in(*bytes);
    if (in.Text(4) != "RIFF")
        return std::nullopt;
    in.Skip(4);
    if (in.Text(4) != "WAVE")
        return std::nullopt;
    PcmSound sound;
    bool format = false;
    while (in.Ok() && in.Remaining() >= 8) {
        const std::string id = in.Text(4);
        const std::uint32_t size = in.U32();
        const std::size_t next = in.Position() + size + (size & 1);
        if (id == "fmt ") {
            const std::uint16_t tag = in.U16();
            sound.channels = in.U16();
            sound.rate = static_cast<int>(in.U32());
            in.Skip(6);
            const std::uint16_t bits = in.U16();
            if (tag != kPcmFormat || bits != 16 || sound.channels < 1 || sound.rate < 1)
                return std::nullopt;
            format = true;
        } else if (id == "data" && format) {
            sound.samples.resize(std::min<std::size_t>(size, in.Remaining()) / 2);
            in.ReadArray(sound.samples);
            return in.Ok() ? std::optional(std::move(sound)) : std::nullopt;
        }
        in.Seek(std::min(next, in.Size()));
    }
    return std::nullopt;
}

std::vector<std::uint8_t> WaveFileBytes(const PcmSound& sound)
{
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    ByteWriter out;
    out.Text("RIFF", 4);
    out.U32(36 + dataBytes);
    out.Text("WAVE", 4);
    out.Text("fmt ", 4);
    out.U32(16);
    out.U16(kPcmFormat);
    out.U16(static_cast<std::uint16_t>(sound.channels));
    out.U32(static_cast<std::uint32_t>(sound.rate));
    out.U32(static_cast<std::uint32_t>(sound.rate * sound.channels * 2));
    out.U16(static_cast<std::uint16_t>(sound.channels * 2));
    out.U16(16);
    out.Text("data", 4);
    out.U32(dataBytes);
    out.WriteArray(sound.samples);
    return out.Release();
}

PcmSound MakeTone(int hz, int ms, int rate)
{
    PcmSound tone;
    tone.rate = rate;
    const auto count = static_cast<std::size_t>(static_cast<long long>(rate) * ms / 1000);
    const std::size_t fade = std::min<std::size_t>(count / 2, static_cast<std::size_t>(rate / 200));
    tone.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double edge =
            fade == 0 ? 1 : std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        tone.samples[i] = static_cast<std::int16_t>(std::lround(12000 * edge * std::sin(phase)));
    }
    return tone;
}

struct SoundOutput::Handle {
    snd_pcm_t* pcm = nullptr;
    ~Handle()
    {
        if (pcm)
            snd_pcm_close(pcm);
    }
};

SoundOutput::SoundOutput(std::string device) : m_device(std::move(device)) {}

SoundOutput::~SoundOutput() = default;

bool SoundOutput::Exists(const std::string& device)
{
    QuietenLibrary();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

bool SoundOutput::OpenFor(const PcmSound& sound)
{
    if (m_handle && m_rate == sound.rate && m_channels == sound.channels)
        return true;
    Close();
    QuietenLibrary();
    auto handle = std::make_unique<Handle>();
    if (snd_pcm_open(&handle->pcm, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        handle->pcm = nullptr;
        return false;
    }
    constexpr unsigned kLatencyUs = 100'000; // what Purge can still drop
    if (snd_pcm_set_params(handle->pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.rate), 1, kLatencyUs) < 0)
        return false;
    m_handle = std::move(handle);
    m_rate = sound.rate;
    m_channels = sound.channels;
    return true;
}

std::size_t SoundOutput::Play(const PcmSound& sound, std::size_t offset, std::size_t frames)
{
    const std::size_t total = sound.channels > 0 ? sound.samples.size() / static_cast<std::size_t>(sound.channels) : 0;
    if (offset >= total || !OpenFor(sound))
        return 0;
    frames = std::min(frames, total - offset);
    if (m_frames == 0)
        m_start = std::chrono::steady_clock::now();
    const std::int16_t* data = sound.samples.data() + offset * static_cast<std::size_t>(sound.channels);
    std::size_t written = 0;
    while (written < frames) {
        snd_pcm_sframes_t done = snd_pcm_writei(m_handle->pcm, data + written * sound.channels, frames - written);
        if (done < 0)
            done = snd_pcm_recover(m_handle->pcm, static_cast<int>(done), 1);
        if (done < 0) {
            Close();
            return written;
        }
        written += static_cast<std::size_t>(done);
    }
    m_frames += written;
    KeepPace(false);
    return written;
}

void SoundOutput::KeepPace(bool toTheEnd)
{
    // Ahead by no more than what the output buffers, so that a purge is heard at once.
    constexpr std::chrono::milliseconds kLead{100};
    if (m_rate <= 0 || m_frames == 0)
        return;
    const auto written = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(m_frames) / m_rate));
    const auto due = m_start + written - (toTheEnd ? std::chrono::milliseconds(0) : kLead);
    std::this_thread::sleep_until(due);
}

void SoundOutput::Drain()
{
    if (!m_handle)
        return;
    snd_pcm_drain(m_handle->pcm);
    snd_pcm_prepare(m_handle->pcm);
    KeepPace(true);
    m_frames = 0;
}

void SoundOutput::Purge()
{
    m_frames = 0;
    if (!m_handle)
        return;
    snd_pcm_drop(m_handle->pcm);
    snd_pcm_prepare(m_handle->pcm);
}

void SoundOutput::Close()
{
    m_frames = 0;
    m_handle.reset();
    m_rate = 0;
    m_channels = 0;
}
