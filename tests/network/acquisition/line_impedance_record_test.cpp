#include "acquisition_rig.h"
#include "numeric/statistics.h"
#include "platform/bytes.h"
#include "sim/boards/physics/bounce.h"

#include <complex>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <numbers>

using namespace testing;

namespace {

// The impedance test's record: 2.048 s at 250 us, and a sine of 13.671875 Hz, 28 whole periods in the record.
constexpr int kSamples = 8192;
constexpr int kChannels = 24;
constexpr double kHertz = 13.671875;
constexpr double kVolts = 0.15;
constexpr int kLeaky = 4;
constexpr int kResistor = 14;
// A geophone whose line shows some 750 ohm at the test frequency, and a resistor 20 % above that.
constexpr sim::Geophone kPhone{.frequency = 14, .damping = 0.6, .resistance = 375, .sensitivity = 0.21, .mass = 11};
constexpr double kResistorOhms = 900;
constexpr double kLeakOhms = 3000;

// A sine driving out the lines of the even inputs, and no input on the oscillator.
Bytes DriveOutEven()
{
    ByteWriter out;
    for (const std::int32_t word : {10, 0, 6006, 0, 12})
        out.I32(word);
    out.F32(static_cast<float>(kVolts)).I32(0).F32(static_cast<float>(kHertz));
    for (int word = 0; word < 5; ++word)
        out.I32(0);
    out.I32(1);
    return out.Release();
}

// The amplitude in millivolts of the test sine in a trace.
std::complex<double> Tone(const SeenRecord& record, int trace)
{
    std::complex<double> sum = 0;
    const std::vector<float>& samples = record.traces[trace];
    for (std::size_t i = 0; i < samples.size(); ++i)
        sum += double(samples[i]) * std::polar(1.0, -2 * std::numbers::pi * kHertz * i * 250e-6);
    return sum * (2.0 * record.scales[trace] / static_cast<double>(samples.size()));
}

} // namespace

// The lines that the sine drives out keep what their impedance leaves of the drive, and the inputs between them hear
// the drive itself: measured against those references as the impedance analysis measures, each line shows the
// impedance of what hangs on it, so that of a spread of 750 ohm lines only the leaky one and the resistor 20 % off
// fall outside 10 %.
TEST(LineImpedanceRecord, EachDrivenLineShowsItsImpedanceAgainstTheReferences)
{
    AcquisitionRig rig{"--line 3 --running --test-boards --noise 0 --instant --no-noise-monitor"};
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = rig.params.Live();
    live.m_nClateMode = StackMode::Replace;
    live.m_nRecordLen = live.m_nAcqLen = kSamples;
    live.m_nDelay = 6;
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());
    for (int board = 1; board <= 3; ++board)
        rig.system.boards.Command(fmt::format("channel 1 {} all geophone {},{},{},{},{}", board, kPhone.frequency,
                                              kPhone.damping, kPhone.resistance, kPhone.sensitivity, kPhone.mass));
    rig.system.boards.Command(fmt::format("channel 1 1 {} leaky {}", kLeaky, kLeakOhms));
    rig.system.boards.Command(fmt::format("channel 1 2 {} resistor {}", kResistor - 8, kResistorOhms));
    ASSERT_TRUE(rig.acquisition->Commands().SetTestBoardParam(DriveOutEven(), -1, -1));
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record && record->channels == kChannels && record->samples == kSamples);

    const sim::BounceCircuit circuit;
    for (int board = 0; board < 3; ++board) {
        std::vector<float> references;
        for (int trace = 8 * board; trace < 8 * board + 8; trace += 2)
            references.push_back(static_cast<float>(std::abs(Tone(*record, trace))));
        const double reference = SortedMedian(references);
        EXPECT_NEAR(reference, circuit.OpenVolts() / circuit.drive * kVolts * 1000, 0.01 * reference);
        for (int trace = 8 * board + 1; trace < 8 * board + 8; trace += 2) {
            const int channel = record->channelNumbers[trace];
            sim::LineUnderTest line{.phone = kPhone};
            if (channel == kLeaky)
                line = {.phone = kPhone, .fault = sim::LineFault::Leaky, .leakOhms = kLeakOhms};
            if (channel == kResistor)
                line = {.fault = sim::LineFault::Resistor, .resistorOhms = kResistorOhms};
            const double expected = std::abs(sim::LineImpedance(line, kHertz));
            const double measured =
                NetworkImpedance(std::abs(Tone(*record, trace)), reference, 10000, 10000, 48780, 1000);
            EXPECT_NEAR(measured, expected, 0.01 * expected) << "channel " << channel;
            EXPECT_EQ(std::abs(measured - 750) > 75, channel == kLeaky || channel == kResistor)
                << "channel " << channel << ": " << measured << " ohm";
        }
    }
}
