#pragma once

// The geophone test plot: every bounce record is fitted, each geophone judged against the limits of the cable set's
// BOUNCEFIT line, and its values kept as means over the run. It draws them as bands of bars, one column per channel,
// and gives the texts of the statistics dialog, the survey-log report, the CSV file and the statistics file. It knows
// no widget and no window: the bounce test window owns it and calls it on its own thread.

#include "diagnostics/geophone/bounce_fit.h"
#include "model/params/records/cable_params.h"

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CSeisData;
class QPainter;
class QRect;

// The judged parameters, in the plot's order; the statistics types of the dialog are these numbers.
enum class BounceParam { Reliability = 0, Frequency = 1, Damping = 2, Resistance = 3, Sensitivity = 4 };
inline constexpr int kBounceParams = 5;

// Per parameter, the limits that the BOUNCEFIT line named as numbers; none where it did not.
using BounceLimits = std::array<std::optional<LimitPair>, kBounceParams>;

struct BouncePlotOptions {
    bool fullDisplay = false; // all four bands, and failures in red
    bool resistanceTrend = false;
    double cutoff = 5; // outliers of the reference statistics
    double driveMillivolts = 1000;
    bool internal = true; // every unit has its oscillator board
    int blueEvery = 10;   // channel numbers drawn blue; 0 for none
    double initialFrequency = 14;
    std::string cableName;
    // The display bands' value, minimum and maximum: frequency, damping, resistance, sensitivity.
    std::array<CableNumbers, 4> display{};
};

// The options and the BOUNCEFIT line of a cable set.
BouncePlotOptions BouncePlotOptionsOf(const CGeophoneAndCable& cable);
std::string BounceFitLineOf(const CGeophoneAndCable& cable);
// The limits that `line` gives as numbers: the four pairs, and the reliability's minimum without a maximum.
BounceLimits BounceLimitsOf(std::string_view line);

class CPlotLineRudTest {
public:
    // `channels` is the system's channel count: a row per channel, whatever the record holds.
    CPlotLineRudTest(int channels, BouncePlotOptions options, std::string fitLine);

    // Fits the record and takes what it fitted. `proceed` is told the progress in percent and stops the fit with
    // false. False when there is nothing new to draw: the record could not be fitted, or the fit was stopped, and the
    // plot is as it was.
    bool ProcessTestRecord(const CSeisData& record, const std::function<bool(int percent)>& proceed);
    // The second half of that: takes one record's fit.
    bool TakeFit(const BounceFitResult& fit);

    bool HasResults() const { return m_tests > 0 || m_noGeophones; }
    int TestCount() const { return m_tests; }
    int EstimationFailures() const { return m_estimationFailures; }
    bool NoGeophones() const { return m_noGeophones; }
    const std::string& ResultText(BounceParam param) const { return m_resultText[Index(param)]; }
    const BouncePlotOptions& Options() const { return m_options; }

    // The rows that have been tested, in display order.
    int RowCount() const;
    std::string GetChannelText(int row) const;
    std::string GetOpenText(int row) const;
    // The mean of a parameter over the tests that fitted it; see the row's state for what replaces it.
    std::string GetStatText(int row, BounceParam param) const;
    // Key 0 gives channel order; keys 1 to 5 order by the means of parameter key - 1, ascending for an even
    // counter and descending for an odd one. Rows without a mean go last.
    void SortRows(int key, int counter);

    // The statistics file, in display order.
    void WriteReport(std::ostream& out) const;
    // The survey-log lines of the geophone test report, for the latest record.
    std::vector<std::string> ReportLines() const;
    // The latest record's results, in channel order. False without any.
    bool WriteCsvReport(std::ostream& out) const;

    // The read-out moves by so many channels.
    void MoveCursor(int steps);
    std::string StatusText() const;
    // Draws the bands; false before the first record.
    bool Draw(QPainter& painter, const QRect& rect) const;

private:
    enum class State { Untested, NotInterpretable, Open, Geophone };
    struct Channel {
        State state = State::Untested;
        bool clipped = false;
        float position = 0;
        std::array<double, kBounceParams> value{}; // of the latest record
        int failedBits = 0;                        // of the latest record, bit p for parameter p
        std::array<int, kBounceParams> failures{};
        std::array<double, kBounceParams> sum{};
        std::array<int, kBounceParams> count{};
        bool everTested = false;
    };
    struct Reference {
        double value = 0;
        double spread = 0;
    };

    static constexpr std::size_t Index(BounceParam p) { return static_cast<std::size_t>(p); }
    std::optional<double> Mean(const Channel& channel, BounceParam param) const;
    const Channel& RowChannel(int row) const;
    std::vector<int> TestedRows() const;
    void Judge();
    void UpdateReferences();

    BouncePlotOptions m_options;
    std::string m_fitLine;
    BounceLimits m_limits;
    std::vector<Channel> m_channels;
    std::vector<int> m_order; // display row to channel index
    std::array<std::string, kBounceParams> m_resultText;
    std::array<Reference, kBounceParams> m_reference;
    double m_trendSlope = 0, m_trendIntercept = 0;
    int m_tests = 0;
    int m_estimationFailures = 0;
    bool m_noGeophones = false;
    int m_cursor = 0; // among the columns: the channels of the latest record
};
