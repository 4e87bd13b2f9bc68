#include "sim/boards/control.h"

#include "sim/boards/stand_in_program.h"
#include "sim/boards/words.h"

#include <fmt/format.h>
#include <variant>

namespace sim {
namespace {

using TraitMember = std::variant<int Traits::*, bool Traits::*, float Traits::*>;

const std::map<std::string_view, TraitMember> kTraits{
    {"channels", &Traits::channels},
    {"position", &Traits::position},
    {"small-memory", &Traits::smallMemory},
    {"test-board", &Traits::testBoard},
    {"battery", &Traits::battery},
    {"low-gain", &Traits::lowGain},
    {"high-gain", &Traits::highGain},
    {"program-major", &Traits::programMajor},
    {"program-minor", &Traits::programMinor},
    {"loader-major", &Traits::loaderMajor},
    {"loader-minor", &Traits::loaderMinor},
    {"hardware", &Traits::hardware},
    {"info-version", &Traits::infoVersion},
    {"tasks", &Traits::tasks},
    {"stack-used", &Traits::stackUsed},
    {"silent", &Traits::silent},
    {"reversed", &Traits::reversed},
    {"busy", &Traits::busy},
    {"stays-on", &Traits::staysOn},
    {"bad-checksums", &Traits::badChecksums},
    {"withheld-shots", &Traits::withheldShots},
    {"noise", &Traits::noise},
    {"trace-length", &Traits::traceLength},
    {"status-word", &Traits::statusWord},
};

// The words of one command, and the parts of the system that they name.
class Request : public Words {
public:
    Request(BoardSystem& system, std::string_view text) : Words(Tokens(text)), system(system) {}

    Line& NextLine() { return system.LineAt(Number<int>(1, system.Lines().size())); }
    int NextBoardOf(const Line& line) { return Number<int>(1, line.boards.size()); }

    Board& NextBoard()
    {
        Line& line = NextLine();
        return line.boards[NextBoardOf(line) - 1];
    }

    Code NextCode()
    {
        const auto group = Number<std::uint16_t>();
        return MakeCode(group, Number<std::uint16_t>());
    }

    Bytes NextHex()
    {
        const std::string_view hex = Next();
        Bytes bytes(hex.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (std::from_chars(&hex[2 * i], &hex[2 * i] + 2, bytes[i], 16).ptr != &hex[2 * i] + 2)
                Refuse();
        return bytes;
    }

    template <class Table>
    const auto& NextOf(const Table& table)
    {
        const auto found = table.find(Next());
        if (found == table.end())
            Refuse();
        return found->second;
    }

    BoardSystem& system;
};

std::string Hex(ByteSpan bytes)
{
    return fmt::format("{:02x}", fmt::join(bytes, ""));
}

void Trigger(Request& request)
{
    if (!request.system.Cycle().TriggerFromOutside())
        throw std::invalid_argument("no board is armed");
}

void SetSignal(Request& request)
{
    const auto kind = SignalKindNamed(request.Next());
    if (!kind)
        request.Refuse();
    request.system.site.kind = *kind;
}

// What a test box feeds into a run of the spread's channels, all of them or every other one.
void SetBoxSignal(Request& request)
{
    constexpr int kMostChannels = 1 << 16;
    const int first = request.Number(1, kMostChannels);
    const int last = request.Number(first, kMostChannels);
    const int parity = request.Take("odd") ? 1 : request.Take("even") ? 0 : -1;
    if (parity < 0 && !request.Take("all")) {
        request.Next();
        request.Refuse();
    }
    std::optional<BoxSignal> signal;
    if (request.Take("quiet")) {
        signal = BoxSignal{};
    } else if (request.Take("sine")) {
        signal = BoxSignal{.kind = BoxSignal::Kind::Sine, .millivolts = request.Number(0.0, 1e5)};
        signal->frequency = request.Number(0.0, 1e5);
    } else if (request.Take("pulse")) {
        signal = BoxSignal{.kind = BoxSignal::Kind::Pulse, .millivolts = request.Number(0.0, 1e5)};
        signal->width = request.Number(0.0, 1e7) / 1e6;
        signal->delay = request.Number(0.0, 1e7) / 1e3;
    } else if (!request.Take("earth")) {
        request.Next();
        request.Refuse();
    }
    if (signal) {
        signal->common = request.Take("common");
        if (request.Take("stage")) {
            signal->box = request.Number(1, 64);
            signal->outputOhms = request.Number(0.0, 1e6);
        }
    }

    Site& site = request.system.site;
    BoxSignals signals = site.boxSignals ? *site.boxSignals : BoxSignals();
    for (int channel = first; channel <= last; ++channel) {
        if (parity >= 0 && channel % 2 != parity)
            continue;
        if (signal)
            signals[channel - 1] = *signal;
        else
            signals.erase(channel - 1);
    }
    LoadOutputStages(signals, [&](int channel) { return request.system.Wires(channel); });
    site.boxSignals = signals.empty() ? nullptr : std::make_shared<const BoxSignals>(std::move(signals));
}

template <double WireFaults::*kFault>
void SetWireFault(Request& request)
{
    const double share = request.Number(0.0, 1.0);
    if (!request.AtEnd())
        request.NextLine().faults.*kFault = share;
    else
        for (Line& line : request.system.Lines())
            line.faults.*kFault = share;
}

template <BoardMode kMode>
void ResetBoard(Request& request)
{
    Line& line = request.NextLine();
    line.ResetBoard(request.NextBoardOf(line), kMode);
}

void Cut(Request& request)
{
    Line& line = request.NextLine();
    if (request.Take("after"))
        line.CutAfterShotFrames(request.Number(0));
    else
        line.Cut(request.Take("behind") ? request.NextBoardOf(line) : 0);
}

void LoseCommands(Request& request)
{
    const Code code = request.NextCode();
    const int count = request.Number(0);
    for (Line& line : request.system.Lines())
        line.LoseCommands(code, count);
}

void Inject(Request& request)
{
    Line& line = request.NextLine();
    line.Inject(request.NextHex());
}

void SetTrait(Request& request)
{
    Traits& traits = request.NextBoard().traits;
    std::visit(
        [&]<class T>(T Traits::*member) {
            if constexpr (std::is_same_v<T, bool>)
                traits.*member = request.Number(0, 1);
            else
                traits.*member = request.Number<T>();
        },
        request.NextOf(kTraits));
}

// What hangs on one input of a board, or on all of them.
void SetChannel(Request& request)
{
    Board& board = request.NextBoard();
    std::span<InputLine> inputs = board.traits.lines;
    if (!request.Take("all"))
        inputs = inputs.subspan(request.Number<std::size_t>(1, inputs.size()) - 1, 1);
    const std::string_view what = request.Next();
    const auto fault = [&](LineFault kind) {
        double ohms = 0;
        if (kind == LineFault::Leaky || kind == LineFault::Resistor)
            ohms = request.Number(1.0, 1e12);
        for (InputLine& input : inputs) {
            input.line.fault = kind;
            if (kind == LineFault::Leaky)
                input.line.leakOhms = ohms;
            if (kind == LineFault::Resistor)
                input.line.resistorOhms = ohms;
        }
    };
    if (what == "geophone") {
        const Geophone phone = ParseGeophone(request.Next());
        for (InputLine& input : inputs)
            input.line.phone = phone;
    } else if (what == "gain") {
        const double share = request.Number(0.0, 100.0);
        for (InputLine& input : inputs)
            input.gain = share;
    } else if (what == "noise") {
        const double millivolts = request.Number(0.0, 1e4);
        for (InputLine& input : inputs)
            input.noiseMillivolts = millivolts;
    } else if (what == "sound") {
        fault(LineFault::None);
        for (InputLine& input : inputs) {
            input.line.leakOhms = LineUnderTest{}.leakOhms;
            input.line.groundOhms = LineUnderTest{}.groundOhms;
        }
    } else if (what == "ground") {
        const double ohms = request.Number(1.0, 1e12);
        for (InputLine& input : inputs)
            input.line.groundOhms = ohms;
    } else if (what == "open") {
        fault(LineFault::Open);
    } else if (what == "dead") {
        fault(LineFault::Dead);
    } else if (what == "leaky") {
        fault(LineFault::Leaky);
    } else if (what == "resistor") {
        fault(LineFault::Resistor);
    } else {
        request.Refuse();
    }
}

void AlterParameter(Request& request)
{
    auto& parameters = request.NextBoard().settings.parameters;
    std::int32_t& word = parameters[request.Number<std::size_t>(0, kParameterWords - 1)];
    word = request.Number<std::int32_t>();
}

void SetCounter(Request& request)
{
    Board& board = request.NextBoard();
    EthernetCounters& counters = board.ethernet[request.Number(1, 2) - 1];
    std::uint32_t& counter = counters[request.Number<std::size_t>(0, counters.size() - 1)];
    counter = request.Number<std::uint32_t>();
}

std::string Phase(Request& request)
{
    constexpr const char* kNames[] = {"idle", "recording", "awaiting-pilot", "processing", "sending", "holding"};
    const ShotCycle& cycle = request.system.Cycle();
    return cycle.IsReady() ? "ready" : kNames[static_cast<int>(cycle.Now())];
}

std::string Get(Request& request)
{
    constexpr const char* kModes[] = {"off", "loader", "program"};
    const Board& board = request.NextBoard();
    if (request.Take("mode"))
        return kModes[static_cast<int>(board.mode)];
    if (request.Take("armed"))
        return std::to_string(board.armed);
    if (request.Take("master"))
        return std::to_string(board.settings.master);
    if (request.Take("stack-count"))
        return std::to_string(board.recorder.StackCount());
    if (request.Take("has-stand-in"))
        return std::to_string(HoldsStandInProgram(board.loader));
    if (request.Take("parameters"))
        return fmt::format("{}", fmt::join(board.settings.parameters, " "));
    if (request.Take("pilot"))
        return fmt::format("{}", fmt::join(board.pilot, " "));
    return std::visit([&](auto member) { return fmt::format("{}", +(board.traits.*member)); }, request.NextOf(kTraits));
}

std::string Count(Request& request)
{
    const Board& board = request.NextBoard();
    return std::to_string(board.Count(request.NextCode()));
}

std::string Last(Request& request)
{
    const Board& board = request.NextBoard();
    const Heard* heard = board.Last(request.NextCode());
    if (!heard)
        throw std::invalid_argument("the board remembers no such command");
    return Hex(heard->data);
}

std::string History(Request& request)
{
    std::vector<std::string> entries;
    for (const Heard& heard : request.NextBoard().history) {
        const auto code = static_cast<std::uint32_t>(heard.code);
        entries.push_back(fmt::format("{}.{}", code >> 16, code & 0xFFFF));
    }
    return fmt::format("{}", fmt::join(entries, " "));
}

std::string Memory(Request& request)
{
    const Board& board = request.NextBoard();
    const auto sectionCode = request.Number<std::uint32_t>();
    const auto address = request.Number<std::uint32_t>();
    return Hex(board.loader.Read(sectionCode, address, request.Number(0, 1 << 20)));
}

const std::map<std::string_view, void (*)(Request&)> kOrders{
    {"trigger", Trigger},
    {"bump", [](Request& request) { request.system.Bump(request.Number<double>()); }},
    {"signal", SetSignal},
    {"box", SetBoxSignal},
    {"noise", [](Request& request) { request.system.site.noise = request.Number(0.0); }},
    {"source", [](Request& request) { request.system.site.source = request.Number(-1e7, 1e7); }},
    {"loss", SetWireFault<&WireFaults::loss>},
    {"repeat", SetWireFault<&WireFaults::repetition>},
    {"reorder", SetWireFault<&WireFaults::reordering>},
    {"lose-command", LoseCommands},
    {"cut", Cut},
    {"mend", [](Request& request) { request.NextLine().Mend(); }},
    {"garble", [](Request& request) { request.NextLine().Garble(); }},
    {"inject", Inject},
    {"reset", ResetBoard<BoardMode::Loader>},
    {"power-off", ResetBoard<BoardMode::Off>},
    {"set", SetTrait},
    {"parameter", AlterParameter},
    {"channel", SetChannel},
    {"counter", SetCounter},
};

const std::map<std::string_view, std::string (*)(Request&)> kQuestions{
    {"shots", [](Request& request) { return std::to_string(request.system.Cycle().Shots()); }},
    {"phase", Phase},
    {"sent-at",
     [](Request& request) {
         return std::to_string(request.system.Cycle().LastPacketSent().time_since_epoch().count());
     }},
    {"get", Get},
    {"count", Count},
    {"last", Last},
    {"history", History},
    {"memory", Memory},
};

} // namespace

std::string RunControlCommand(BoardSystem& system, std::string_view text)
{
    Request request(system, text);
    std::string answer;
    const std::string_view name = request.Next();
    if (const auto order = kOrders.find(name); order != kOrders.end())
        order->second(request);
    else if (const auto question = kQuestions.find(name); question != kQuestions.end())
        answer = question->second(request);
    else
        request.Refuse();

    if (!request.AtEnd()) {
        request.Next();
        request.Refuse();
    }
    return answer;
}

} // namespace sim
