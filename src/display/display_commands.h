#pragma once

// What a display window can be told to do. One that has no use for a command only draws itself again.

#include <functional>
#include <memory>
#include <variant>

class CSeisData;
struct DispParams;

namespace DisplayCmd {

struct Redraw {};

// Without a record of settings the window takes them from the parameter set.
struct NewSettings {
    std::shared_ptr<const DispParams> settings = {};
};

// AGC, or else fixed gains; normalisation goes off with both.
struct SetGainStyle {
    bool agc = false;
};

struct ChangeGain {
    static constexpr int kCopyFirstTrace = -1; // as the channel: all traces take the gain of the first

    bool allTraces = false;
    int channel = 0;
    int stepDb = 0;
};

// Fits the gains to the shown record once.
struct AutoScale {};

struct Print {};
struct SetUpPrinter {};
// At the end of a line, a window that prints continuously prints the traces that it has not printed yet, and starts a
// new page.
struct PrintRemaining {};

// The shot window has processed its record again: the spectra window computes the record's spectra again.
struct SourceChanged {};

// The gather windows' keys.
struct ScrollTraces {
    enum class To { Back, Forward, Last, First };
    To to = To::Last;
};

// A new line begins: the trigger and gather windows start their screens afresh, and keep their files.
struct NewLine {};

// The channel settings have changed: the shown record takes them from the parameter set.
struct DefaultParams {};

// The spread has rolled: the frozen traces of an empty record move to their new places.
struct RemapChannels {};

// These three change the shown record by the quality check settings, and are answered with a QcAnswer.
struct QcCorrelate {};
struct QcSpike {};
struct QcFilter {
    bool useScript = false; // the acquisition script, in place of the three filters
};

// Sent: calls the function on the window's thread with the shown record and what the window draws of it, processed
// as it is shown, and answers 1; 0 without a record. The function copies what it needs: a new shot may replace both
// as soon as it returns.
struct VisitShown {
    std::function<void(const CSeisData& record, const CSeisData& processed)> visit;
};

} // namespace DisplayCmd

using DisplayCommand =
    std::variant<DisplayCmd::Redraw, DisplayCmd::NewSettings, DisplayCmd::SetGainStyle, DisplayCmd::ChangeGain,
                 DisplayCmd::AutoScale, DisplayCmd::Print, DisplayCmd::SetUpPrinter, DisplayCmd::PrintRemaining,
                 DisplayCmd::NewLine, DisplayCmd::ScrollTraces, DisplayCmd::SourceChanged, DisplayCmd::DefaultParams,
                 DisplayCmd::RemapChannels, DisplayCmd::QcCorrelate, DisplayCmd::QcSpike, DisplayCmd::QcFilter,
                 DisplayCmd::VisitShown>;

namespace QcAnswer {
inline constexpr int kNoRecord = -4;
inline constexpr int kBeingSaved = -3;
inline constexpr int kFailed = -2;
inline constexpr int kInvalid = -1;
inline constexpr int kAlreadyProcessed = 0;
inline constexpr int kDone = 1; // also when the stage is switched off
inline constexpr int kEmpty = 2;
// Added to the answer, kDone aside, when it is the correlation that gave it and not the spiking before it.
inline constexpr int kOfCorrelation = 100;
} // namespace QcAnswer
