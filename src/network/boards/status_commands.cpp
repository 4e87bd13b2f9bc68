#include "network/boards/status_commands.h"

#include "core/util/tick_timer.h"

// A command, and the words that the protocol log has for it.
struct StatusCommands::Question {
    const VqCommand& command;
    const char* method;
    const char* success = "succeed";
    const char* noAnswer = "failed no response ";
    const char* notSent = "failed";
    const char* mark = "***";
};

struct StatusCommands::Answer : Address, Response {};

namespace {

constexpr std::size_t VQ_STACK_HEADER_SIZE_IN_BYTE = 16;
constexpr std::size_t VQ_STACK_STATUS_SIZE_IN_BYTE = 20;
constexpr std::size_t kPacketStatisticsSize = 160;
constexpr std::uint32_t kLargeMemoryWords = 0x110000;
constexpr auto kPauseBetweenLinkQueries = 10ms;

} // namespace

// The answers in cable order; none at all in the no-boards mode.
std::optional<std::vector<StatusCommands::Answer>> StatusCommands::Ask(const Question& question,
                                                                       std::optional<Address> address, ByteSpan data)
{
    const auto lock = m_sender.Lock(VqGroup::Status);
    const auto fail = [&](const char* text) {
        m_log.Error("%s %s %s() %s\r\n", question.mark, question.command.name, question.method, text);
        return std::nullopt;
    };

    m_log.Basic("%s %s()\r\n", question.command.name, question.method);
    if (!(address ? m_sender.SendCmdToOne(question.command, address->line, address->board, data)
                  : m_sender.SendCmdToAll(question.command, data)))
        return fail(question.notSent);

    std::vector<Address> asked;
    if (address)
        asked.push_back(*address);
    else
        m_sender.Network().ForEachBoard([&](int line, int board) { asked.push_back({line, board}); });
    if (m_sender.ExpectsNothing(VqGroup::Status))
        asked.clear();

    std::vector<Answer> answers;
    for (const Address& from : asked) {
        auto response = m_sender.GetResponse(VqGroup::Status, from.line, from.board);
        if (!response)
            return fail(question.noAnswer);
        answers.push_back({from, std::move(*response)});
    }
    return answers;
}

template <class Value>
std::optional<Value> StatusCommands::AskOne(const Question& question, Address address, ByteSpan data,
                                            const std::function<std::optional<Value>(ByteReader&)>& read)
{
    const auto answers = Ask(question, address, data);
    if (!answers)
        return std::nullopt;
    if (answers->empty()) {
        LogSuccess(question, question.success);
        return Value{};
    }
    ByteReader in(answers->front().data);
    return read(in);
}

void StatusCommands::LogSuccess(const Question& question, const char* text) const
{
    m_log.Basic("%s %s() %s\r\n", question.command.name, question.method, text);
}

bool StatusCommands::GetVersion()
{
    const Question question{VQ_STATUS_GET_FIRMWARE_INFO_CMD, "GetVersion", "response succeed", "response failed"};
    const auto answers = Ask(question, {});
    if (!answers)
        return false;
    for (const Answer& answer : *answers) {
        if (answer.data.size() != FirmwareInfo::kSize)
            return false;
        m_records.StoreFirmware(answer.line, answer.board, ReadFirmwareInfo(answer.data));
    }
    LogSuccess(question, question.success);
    return true;
}

std::optional<FirmwareInfo> StatusCommands::GetVersion(int line, int board)
{
    return AskOne<FirmwareInfo>({VQ_STATUS_GET_FIRMWARE_INFO_CMD, "GetVersion"}, {line, board}, {}, [](ByteReader& in) {
        return in.Size() == FirmwareInfo::kSize ? std::optional(ReadFirmwareInfo(in.Take(in.Size()))) : std::nullopt;
    });
}

bool StatusCommands::RefreshInfo(std::optional<Address> address)
{
    const Question question{VQ_STATUS_GET_EXTENDED_INFO_CMD, "GetQuarvelExtendedInfo", "succeed", "failed no response"};
    const auto lock = m_sender.Lock(VqGroup::Status); // an older answer must not replace a newer one
    const auto answers = Ask(question, address);
    if (!answers ||
        !std::ranges::all_of(*answers, [&](const Answer& a) { return m_records.StoreInfo(a.line, a.board, a); }))
        return false;
    LogSuccess(question, question.success);
    return true;
}

bool StatusCommands::GetQuarvelExtendedInfo()
{
    return RefreshInfo({});
}

StatusCommands::PollAnswers StatusCommands::PollExtendedInfo()
{
    // No other status command may arm the tracker between the poll and the reading of its silent boards.
    const auto lock = m_sender.Lock(VqGroup::Status);
    if (RefreshInfo({}))
        return {.complete = true};
    return {.silent = m_sender.Silent(VqGroup::Status)};
}

std::optional<BoardInfo> StatusCommands::GetQuarvelExtendedInfo(int line, int board)
{
    return RefreshInfo(Address{line, board}) ? std::optional(m_records.Info(line, board)) : std::nullopt;
}

bool StatusCommands::GetEthernetPacketStatistic()
{
    const Question question{VQ_STATUS_GET_PACKET_INFO_CMD, "GetEthernetPacketStatistic", "succeed",
                            "failed no response"};
    const auto answers = Ask(question, {});
    if (!answers)
        return false;
    for (const Answer& answer : *answers) {
        if (answer.data.size() != kPacketStatisticsSize) {
            m_log.Error("*** VQ_STATUS_GET_PACKET_INFO_CMD GetEthernetPacketStatistic() bad response length\r\n");
            return false;
        }
        ByteReader in(answer.data);
        m_records.StoreStatistics(answer.line, answer.board, {ReadEthernetStatistics(in), ReadEthernetStatistics(in)});
    }
    LogSuccess(question, question.success);
    return true;
}

std::optional<LinkPair> StatusCommands::GetLinkPulseInfo(int line, int board)
{
    return AskOne<LinkPair>({VQ_STATUS_GET_LINK_PULSE_INFO_CMD, "GetLinkPulseInfo"}, {line, board}, {},
                            [](ByteReader& in) {
                                const LinkPair links{in.U32() != 0, in.U32() != 0};
                                return in.Ok() && in.Remaining() == 0 ? std::optional(links) : std::nullopt;
                            });
}

std::optional<Bytes> StatusCommands::ReadMemory(int line, int board, std::uint32_t byteCount, std::uint32_t address)
{
    const Question question{VQ_STATUS_READ_MEMORY_CMD, "ReadMemory", "response Succeed", "response failed"};
    return AskOne<Bytes>(question, {line, board}, VqWords(byteCount, address),
                         [&](ByteReader& in) -> std::optional<Bytes> {
                             if (in.Size() / 4 != (std::size_t{byteCount} + 3) / 4)
                                 return std::nullopt;
                             const ByteSpan bytes = in.Take(byteCount);
                             return Bytes(bytes.begin(), bytes.end());
                         });
}

std::optional<BoardRegisters> StatusCommands::ReadRegister(int line, int board)
{
    const Question question{VQ_STATUS_READ_REGISTER_CMD, "ReadRegister", "response succeed", "response failed",
                            "response failed"};
    return AskOne<BoardRegisters>(question, {line, board}, {}, [](ByteReader& in) {
        BoardRegisters registers;
        in.ReadArray(registers);
        return in.Ok() && in.Remaining() == 0 ? std::optional(registers) : std::nullopt;
    });
}

std::optional<FirmwareTaskTable> StatusCommands::GetTaskInfo(int line, int board)
{
    const Question question{VQ_STATUS_GET_TASK_INFO_CMD, "GetTaskInfo"};
    const auto answers = Ask(question, Address{line, board});
    if (!answers)
        return std::nullopt;
    if (answers->empty()) {
        LogSuccess(question, question.success);
        return std::nullopt;
    }

    ByteReader in(answers->front().data);
    FirmwareTaskTable table{in.U32(), {in.U32(), in.U32()}};
    const std::size_t total = in.U32();
    if (in.Size() != VQ_STACK_HEADER_SIZE_IN_BYTE + total * VQ_STACK_STATUS_SIZE_IN_BYTE) {
        m_log.Error("***  VQ_STATUS_GET_TASK_INFO_CMD GetTaskInfo() cmd succeed but wrong content iLen%s\r\n",
                    in.Ok() ? "!= (VQ_STACK_HEADER_SIZE_IN_BYTE + iTotalTasks*VQ_STACK_STATUS_SIZE_IN_BYTE)"
                            : "<VQ_STACK_HEADER_SIZE_IN_BYTE");
        return std::nullopt;
    }
    while (table.tasks.size() < std::min(total, FirmwareTaskTable::kMaxTasks))
        table.tasks.push_back({in.U32(), in.U32(), in.U32(), in.U32(), in.U32()});
    LogSuccess(question, question.success);
    return table;
}

// Whether every answer is a word other than 0.
std::optional<bool> StatusCommands::AskYesOrNo(const VqCommand& command, const char* method,
                                               std::optional<Address> address, const char* noText)
{
    const Question question{.command = command, .method = method, .noAnswer = "failed no response", .mark = "*** "};
    const auto answers = Ask(question, address);
    if (!answers)
        return std::nullopt;
    for (const Answer& answer : *answers) {
        if (answer.data.size() != sizeof(std::uint32_t)) {
            m_log.Error("***  %s %s() bad response length\r\n", command.name, method);
            return std::nullopt;
        }
        if (ByteReader(answer.data).U32() == 0) {
            LogSuccess(question, noText);
            return false;
        }
    }
    LogSuccess(question, question.success);
    return true;
}

std::optional<bool> StatusCommands::AskLoaderMode(std::optional<Address> address)
{
    return AskYesOrNo(VQ_STATUS_GET_MODE_CMD, "GetLoaderMode", address, "succeed but boards are still in seismic mode");
}

std::optional<bool> StatusCommands::GetLoaderChecksumResult()
{
    return AskYesOrNo(VQ_STATUS_GET_CHECKSUM_RESULT_CMD, "GetLoaderChecksumResult", {},
                      "succeed but could not get checksum");
}

LinkWait StatusCommands::WaitForLinkState(int line, int board, Clock::duration timeout, bool wantLinked, bool oneTry)
{
    const CTickTimer timer(timeout);
    for (bool lastTry = oneTry;; lastTry = timer.IsExpired()) {
        const auto links = GetLinkPulseInfo(line, board);
        if (links && links->Both() == wantLinked)
            return LinkWait::Reached;
        if (lastTry || m_sender.Network().IsAbandoned())
            return links ? LinkWait::OtherState : LinkWait::NoAnswer;
        Clock::Sleep(kPauseBetweenLinkQueries);
    }
}

int StatusCommands::CheckBoardMemory() const
{
    int length = kLargeRecordLength;
    m_sender.Network().ForEachBoard([&](int line, int board) {
        if (m_records.Info(line, board).dataMemorySize < kLargeMemoryWords) {
            m_sender.Network().Progress().Line("Board %d at Segment %d has only 16K memory", board + 1, line + 1);
            length = kSmallRecordLength;
        }
    });
    return length;
}
