#include "sim/boards/options.h"

#include "sim/boards/words.h"

#include <algorithm>
#include <numeric>

namespace sim {
namespace {

// More than a system may have, so that the controller's limits can be tried.
constexpr int kMostLines = 32;
constexpr int kMostBoardsOnLine = 250;

LineLayout UnitsOf(int boards, int perUnit)
{
    LineLayout units;
    for (; boards > 0; boards -= perUnit)
        units.push_back(std::min(boards, perUnit));
    return units;
}

LineLayout ReadLayout(Words& words)
{
    LineLayout units;
    int boards = 0;
    for (const std::string_view unit : Split(words.Next(), ',')) {
        units.push_back(unit == "r" ? kRepeater : Words({unit}).Number(1, kMostBoardsOnLine));
        boards += std::max(units.back(), 1);
    }
    if (boards > kMostBoardsOnLine)
        words.Refuse();
    return units;
}

// The options that need no others to be understood.
bool ReadSetting(Words& words, Options& options)
{
    if (words.Take("--signal")) {
        const auto kind = SignalKindNamed(words.Next());
        if (!kind)
            words.Refuse();
        options.site.kind = *kind;
    } else if (words.Take("--reflection")) {
        const std::vector<std::string_view> values = Split(words.Next(), ',');
        if (values.size() != 2)
            words.Refuse();
        options.site.kind = SignalKind::Reflection;
        options.site.reflectionTime = Words({values[0]}).Number(0.0, 100.0);
        options.site.reflectionVelocity = Words({values[1]}).Number(1.0, 1e6);
    } else if (words.Take("--seed"))
        options.site.seed = words.Number<std::int64_t>();
    else if (words.Take("--noise"))
        options.site.noise = words.Number(0.0);
    else if (words.Take("--spacing"))
        options.site.spacing = words.Number(0.0, 1e4);
    else if (words.Take("--source"))
        options.site.source = words.Number(-1e7, 1e7);
    else if (words.Take("--loss"))
        options.faults.loss = words.Number(0.0, 1.0);
    else if (words.Take("--repeat"))
        options.faults.repetition = words.Number(0.0, 1.0);
    else if (words.Take("--reorder"))
        options.faults.reordering = words.Number(0.0, 1.0);
    else if (words.Take("--running"))
        options.startMode = BoardMode::Program;
    else if (words.Take("--off"))
        options.startMode = BoardMode::Off;
    else if (words.Take("--small-memory"))
        options.smallMemory = true;
    else if (words.Take("--test-boards"))
        options.testBoards = true;
    else if (words.Take("--instant"))
        options.instant = true;
    else if (words.Take("--no-noise-monitor"))
        options.noiseMonitor = false;
    else if (words.Take("--geophone"))
        options.geophone = ParseGeophone(words.Next());
    else
        return false;
    return true;
}

} // namespace

const std::string_view kOptionsHelp = R"(  --lines N           lines that are all alike (1)
  --boards N          boards on each of them (3)
  --unit N            boards in a unit (3)
  --line UNITS        one line, unit by unit; 4,r,1 is four boards, a repeater and a single board. May be repeated
  --largest           132 boards on 17 lines
  --signal KIND       earth, encoded, sweep, impacts or reflection (earth)
  --reflection T0,V   the reflection signal, of one reflector at T0 seconds below a layer of V m/s (0.1,2000)
  --seed N            for the noise and the faults (1)
  --noise COUNTS      RMS of the noise (3)
  --spacing METRES    between geophones (2)
  --source METRES     the place of the shot; the first geophone is at 0 (-2)
  --loss SHARE        of the frames that are lost, such as 0.05; likewise --repeat and --reorder
  --running           the boards run their program already
  --off               the boards are powered down
  --small-memory      16,384 samples a channel instead of 65,536
  --test-boards       every unit carries an oscillator board
  --instant           a record and the trigger hold-off take no time
  --no-noise-monitor  no noise blocks between shots
  --geophone F,D,R,S,M
                      the geophone on every input: natural frequency (Hz), open damping, coil resistance (ohm),
                      sensitivity (V/(cm/s)) and moving mass (g) (10,0.6,375,0.28,11)
)";

std::optional<SignalKind> SignalKindNamed(std::string_view name)
{
    constexpr std::string_view kNames[] = {"earth", "encoded", "sweep", "impacts", "reflection"};
    const auto found = std::ranges::find(kNames, name);
    if (found == std::end(kNames))
        return std::nullopt;
    return static_cast<SignalKind>(found - kNames);
}

Options ParseOptions(const std::vector<std::string_view>& list)
{
    Options options{.lines = {}};
    int lines = 1, boards = 3, perUnit = 3;
    bool largest = false;
    for (Words words(list); !words.AtEnd();) {
        if (words.Take("--lines"))
            lines = words.Number(0, kMostLines);
        else if (words.Take("--boards"))
            boards = words.Number(1, kMostBoardsOnLine);
        else if (words.Take("--unit"))
            perUnit = words.Number(1, kMostBoardsOnLine);
        else if (words.Take("--line"))
            options.lines.push_back(ReadLayout(words));
        else if (words.Take("--largest"))
            largest = true;
        else if (!ReadSetting(words, options))
            throw std::invalid_argument("there is no option " + std::string(words.Next()));
    }

    if (largest) {
        options.lines.assign(13, UnitsOf(8, perUnit));
        options.lines.resize(17, UnitsOf(7, perUnit));
    } else if (options.lines.empty()) {
        options.lines.assign(lines, UnitsOf(boards, perUnit));
    }
    return options;
}

Geophone ParseGeophone(std::string_view text)
{
    Words words({text});
    words.Next();
    const std::vector<std::string_view> values = Split(text, ',');
    if (values.size() != 5)
        words.Refuse();
    const auto value = [&](std::size_t i, double low, double high) { return Words({values[i]}).Number(low, high); };
    return {.frequency = value(0, 0.1, 1000),
            .damping = value(1, 0.01, 0.99),
            .resistance = value(2, 1, 1e6),
            .sensitivity = value(3, 1e-3, 100),
            .mass = value(4, 0.1, 1000)};
}

Options ParseOptions(std::string_view text)
{
    return ParseOptions(Tokens(text));
}

} // namespace sim
