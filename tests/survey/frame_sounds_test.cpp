#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "survey/frame/frame_sounds.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A stretch of the output at one pitch.
struct Segment {
    double hz;
    double seconds;
};

// The sounds of a test: wave files of known pitches, and an output that writes what it is given into a file.
struct SoundBench {
    explicit SoundBench(const std::string& name) : folder(TestHome() / name), output(folder / "played.raw")
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Write(FrameSounds::kAlarmFile, MakeTone(440, 300));
        Write(FrameSounds::kSweepFile, MakeTone(2000, 200));
        Write(FrameSounds::kSendFile, MakeTone(3000, 200));
    }

    void Write(const char* file, const PcmSound& sound) const
    {
        const auto bytes = WaveFileBytes(sound);
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string Device() const { return "file:FILE=" + output.string() + ",FORMAT=raw"; }

    // The output cut into stretches of 10 ms, each rated by its zero crossings, and alike ones joined.
    std::vector<Segment> Segments() const
    {
        std::ifstream in(output, std::ios::binary);
        std::vector<std::int16_t> samples;
        for (std::int16_t sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
            samples.push_back(sample);
        constexpr int kRate = 22050;
        constexpr std::size_t kWindow = kRate / 100;
        std::vector<Segment> segments;
        for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
            int crossings = 0;
            for (std::size_t i = start + 1; i < start + kWindow; ++i)
                crossings += (samples[i - 1] < 0) != (samples[i] < 0);
            const double hz = crossings / 2.0 / 0.01;
            // Pitches within a fifth of each other are one.
            if (Segment& last = segments.empty() ? segments.emplace_back(Segment{hz, 0}) : segments.back();
                std::abs(last.hz - hz) < 0.2 * std::max(hz, 100.0)) {
                // The pitch of a stretch is the mean of its windows.
                last.hz = (last.hz * last.seconds + hz * 0.01) / (last.seconds + 0.01);
                last.seconds += 0.01;
            } else
                segments.push_back({hz, 0.01});
        }
        return segments;
    }

    // The longest stretch near `hz`.
    double SecondsAt(double hz) const
    {
        double longest = 0;
        for (const Segment& segment : Segments())
            if (std::abs(segment.hz - hz) < std::max(0.05 * hz, 60.0))
                longest = std::max(longest, segment.seconds);
        return longest;
    }

    std::filesystem::path folder;
    std::filesystem::path output;
};

} // namespace

TEST(FrameSounds, BeepsSoundTheirPitchForTheirTime)
{
    struct Case {
        SoundCommand command;
        bool beepOnly;
        double hz;
        double seconds;
    };
    for (const Case& test :
         {Case{SoundCommand::ShotReceived, false, 1331, 0.5}, Case{SoundCommand::LoopSweep, true, 3331, 0.1},
          Case{SoundCommand::LoopSend, true, 2331, 0.1}, Case{SoundCommand::ShotReceived, true, 1331, 0.5}}) {
        SoundBench bench("beep");
        {
            FrameSounds sounds(bench.folder, bench.Device());
            ASSERT_TRUE(sounds.HasWaveDevice());
            EXPECT_TRUE(sounds.Command(test.command, test.beepOnly));
            // Until the whole beep has been played, however slowly the machine runs.
            const auto bytes = static_cast<std::uintmax_t>(test.seconds * 22050 * 2);
            EXPECT_TRUE(Eventually(
                [&] {
                    return std::filesystem::exists(bench.output) && std::filesystem::file_size(bench.output) >= bytes;
                },
                5s));
            std::this_thread::sleep_for(100ms);
            // A loop is never started in place of a beep.
            EXPECT_FALSE(sounds.IsLooping());
        }
        EXPECT_NEAR(bench.SecondsAt(test.hz), test.seconds, 0.03) << test.hz;
    }
}

TEST(FrameSounds, AnAlarmInterruptsTheLoopWhichThenGoesOn)
{
    SoundBench bench("alarm");
    {
        FrameSounds sounds(bench.folder, bench.Device());
        EXPECT_TRUE(sounds.Command(SoundCommand::LoopSweep, false));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(sounds.Command(SoundCommand::Alarm, false));
        std::this_thread::sleep_for(100ms);
        // While one alarm sounds, and for a while after it, another adds nothing.
        EXPECT_FALSE(sounds.Command(SoundCommand::Alarm, false));
        std::this_thread::sleep_for(700ms);
        EXPECT_FALSE(sounds.Command(SoundCommand::Alarm, false));
        EXPECT_TRUE(sounds.IsLooping());
        sounds.Command(SoundCommand::StopLoop, false);
    }
    // What was heard, in order: the loop, the alarm, the loop again.
    std::vector<std::string> heard;
    for (const Segment& segment : bench.Segments()) {
        const char* sound = std::abs(segment.hz - 440) < 60     ? "alarm"
                            : std::abs(segment.hz - 2000) < 250 ? "sweep"
                                                                : "";
        if (segment.seconds >= 0.05 && *sound && (heard.empty() || heard.back() != sound))
            heard.emplace_back(sound);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"sweep", "alarm", "sweep"}));
    EXPECT_NEAR(bench.SecondsAt(440), 0.3, 0.03);
}

TEST(FrameSounds, TheProgramDoesNotWaitForALongAlarm)
{
    SoundBench bench("long");
    bench.Write(FrameSounds::kAlarmFile, MakeTone(440, 10'000));
    const auto start = std::chrono::steady_clock::now();
    {
        FrameSounds sounds(bench.folder, bench.Device());
        EXPECT_TRUE(sounds.Command(SoundCommand::Alarm, false));
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(FrameSounds, WithoutItsWaveFileALoopReportsFailure)
{
    SoundBench bench("missing");
    std::filesystem::remove(bench.folder / FrameSounds::kSendFile);
    FrameSounds sounds(bench.folder, bench.Device());
    EXPECT_FALSE(sounds.Command(SoundCommand::LoopSend, false));
    EXPECT_FALSE(sounds.IsLooping());
    EXPECT_TRUE(sounds.Command(SoundCommand::LoopSweep, false));
    EXPECT_TRUE(sounds.IsLooping());
}
