#pragma once

#include "network/boards/board_records.h"
#include "network/protocol/command_sender.h"

struct LinkPair {
    bool m_iLink1 = false;
    bool m_iLink2 = false;

    bool Both() const { return m_iLink1 && m_iLink2; }
};

// MODE1, MODE2, IRPTL, IMASK, MASKP, USTAT1, USTAT2
using BoardRegisters = std::array<std::uint32_t, 7>;

struct FirmwareTask {
    std::uint32_t state = 0; // 0 running, 1 ready, 2 blocked, 3 exited
    std::uint32_t stackPointer = 0;
    std::uint32_t stackEnd = 0;
    std::uint32_t stackSize = 0;
    std::uint32_t maxStackUsed = 0;
};

struct FirmwareTaskTable {
    static constexpr std::size_t kMaxTasks = 63;

    std::uint32_t softwareCode = 0;
    FirmwareVersion version{0, 0};
    std::vector<FirmwareTask> tasks;
};

// The record lengths, in samples, that the two sizes of board memory allow.
inline constexpr int kSmallRecordLength = 16384;
inline constexpr int kLargeRecordLength = 65536;

enum class LinkWait { Reached, OtherState, NoAnswer };

// The questions that the boards answer about themselves. Any thread; lines and boards count from 0. An empty result is
// a question without a usable answer. In the no-boards mode a question succeeds with nothing new.
class StatusCommands {
public:
    explicit StatusCommands(CommandSender& sender) : m_sender(sender), m_log(sender.Network().Log()) {}

    const BoardRecords& Records() const { return m_records; }

    // To all boards; the answers go into Records(). A bad one leaves the boards behind it as they were.
    [[nodiscard]] bool GetVersion();
    [[nodiscard]] bool GetQuarvelExtendedInfo();
    // GetQuarvelExtendedInfo, and the boards, as (line, board), that did not answer it.
    struct PollAnswers {
        bool complete = false;
        std::vector<std::pair<int, int>> silent;
    };
    PollAnswers PollExtendedInfo();
    [[nodiscard]] bool GetEthernetPacketStatistic();

    std::optional<FirmwareInfo> GetVersion(int line, int board);
    // Also goes into Records().
    std::optional<BoardInfo> GetQuarvelExtendedInfo(int line, int board);
    std::optional<LinkPair> GetLinkPulseInfo(int line, int board);
    std::optional<Bytes> ReadMemory(int line, int board, std::uint32_t byteCount, std::uint32_t address);
    std::optional<BoardRegisters> ReadRegister(int line, int board);
    std::optional<FirmwareTaskTable> GetTaskInfo(int line, int board);

    // Whether the board, or every board, is in its boot loader.
    std::optional<bool> GetLoaderMode(int line, int board) { return AskLoaderMode(Address{line, board}); }
    std::optional<bool> GetLoaderMode() { return AskLoaderMode({}); }
    // Whether every board agrees with the checksum of the upload.
    std::optional<bool> GetLoaderChecksumResult();

    // Waits for both of the board's links to be up, or for one to be down. Asks once more after the time-out.
    LinkWait WaitForLinkState(int line, int board, Clock::duration timeout, bool wantLinked, bool oneTry = false);
    // The record length in samples that the smallest memory in Records() allows.
    int CheckBoardMemory() const;

private:
    struct Question;
    struct Answer;
    struct Address {
        int line;
        int board;
    };

    std::optional<std::vector<Answer>> Ask(const Question& question, std::optional<Address> address,
                                           ByteSpan data = {});
    template <class Value>
    std::optional<Value> AskOne(const Question& question, Address address, ByteSpan data,
                                const std::function<std::optional<Value>(ByteReader&)>& read);
    std::optional<bool> AskYesOrNo(const VqCommand& command, const char* method, std::optional<Address> address,
                                   const char* noText);
    std::optional<bool> AskLoaderMode(std::optional<Address> address);
    [[nodiscard]] bool RefreshInfo(std::optional<Address> address);
    void LogSuccess(const Question& question, const char* text) const;

    CommandSender& m_sender;
    const LayerLog& m_log;
    BoardRecords m_records;
};
