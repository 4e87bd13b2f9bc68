#pragma once

// Where each data board's part of a shot waits between its packets and the assembly. A board's header and its mute
// and overdriven lists grow packet by packet in its working store; when the shot worker accepts the board for a shot,
// they are handed over under the shot's file number and the board starts afresh. The samples go straight into the
// board's data block, which is made once and never moves.

#include "platform/bytes.h"
#include "platform/event.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

// A board's header: a fixed part, then one trace header for each of at most 792 traces.
inline constexpr std::size_t kUnitHeaderFixedBytes = 212;
inline constexpr std::size_t kTraceHeaderBytes = 16;
inline constexpr std::size_t kMaxUnitHeaderBytes = kUnitHeaderFixedBytes + kTraceHeaderBytes * 792;
inline constexpr std::size_t kMaxUnitListBytes = 4 * (2 * 792 + 1);
inline constexpr std::size_t kShotStatusBytes = 28;

inline constexpr std::uint32_t kNoShotDataWords[] = {99999997, 99999998};
inline constexpr std::uint32_t kTestShotWithoutData = 99999997;

// The 28 bytes of a board's last status packet, as the shot worker uses them.
struct ShotStatus {
    std::array<std::uint8_t, kShotStatusBytes> bytes{};

    std::uint32_t StatusWord() const;         // bytes 16-19
    std::uint32_t SpreadCenter() const;       // bytes 20-23
    float ShotTime() const;                   // bytes 24-27, seconds of the local day
    void SetShotTime(float secondsOfDay);     // replaces what the board sent there
    void SetReportedWord(std::uint32_t word); // bytes 12-15
    bool MeansNoData() const;
};

// The header and lists of one board for one shot.
struct UnitShotFiles {
    Bytes header;
    Bytes lists;
};

class TransferStore {
    struct Unit;

public:
    // One data block of `channels[u]` x `samples` floats for each data board u. Drops what was there. False, with no
    // unit left, when the memory for the blocks cannot be had.
    [[nodiscard]] bool SetUp(std::span<const int> channels, int samples);
    int Units() const { return static_cast<int>(m_units.size()); }
    int BlockSamples() const { return m_blockSamples; }

    // The shot data port. False when the bytes do not fit; nothing is written then.
    [[nodiscard]] bool WriteData(int unit, std::size_t offset, ByteSpan payload);
    [[nodiscard]] bool WriteHeader(int unit, std::size_t offset, ByteSpan payload);
    [[nodiscard]] bool WriteLists(int unit, std::size_t offset, ByteSpan payload);
    // Keeps the status, and tells the shot worker that the board has finished sending.
    void PostStatus(int unit, const ShotStatus& status, std::uint32_t reportedWord);
    // The board's trigger begins its part of a new shot. What it left of an earlier one that no shot took, as when it
    // was asked to send again after the shot was made, is dropped: its header, its lists and its status, which would
    // otherwise pass for this shot's.
    void StartShot(int unit);

    // The shot worker. The units whose status waits, lowest first; a status stays until it is taken.
    std::vector<int> PendingStatuses() const;
    std::optional<ShotStatus> TakeStatus(int unit);
    ShotStatus Status(int unit) const;
    void SetStatus(int unit, const ShotStatus& status);
    // Set whenever a status arrives.
    Event& StatusArrived() { return m_statusArrived; }
    // Forgets every status that waits, as at start-up, so that none can open a phantom shot.
    void DropStatuses();

    // Moves the board's working header and lists to the shot, replacing what the shot had of them, and starts the
    // board afresh. False when the board has none to hand over.
    [[nodiscard]] bool HandOver(int unit, int fileNumber);
    // The assembly takes a board's files once.
    std::optional<UnitShotFiles> TakeShotFiles(int unit, int fileNumber);
    // Forgets what was handed over for shots before this one, which no assembly will take any more.
    void DropShotsBefore(int fileNumber);
    bool HasShotFiles(int unit, int fileNumber) const;

    // The board's samples, which the shot worker reads only after the board's status. They hold still for as long as
    // the view lives: boards that are asked to send again may still be sending theirs while the shot is put together,
    // and their packets wait. A view holds no lock, so one thread may keep every board's block still at once and
    // copy from them on every core.
    class DataView {
    public:
        DataView() = default;
        DataView(DataView&& other) noexcept;
        DataView& operator=(DataView&& other) noexcept;
        ~DataView();

        std::span<const float> Samples() const { return m_samples; }

    private:
        friend class TransferStore;
        DataView(const Unit* unit, std::span<const float> samples) : m_unit(unit), m_samples(samples) {}
        void Release();

        const Unit* m_unit = nullptr;
        std::span<const float> m_samples;
    };
    DataView ReadDataBlock(int unit) const;
    std::size_t BlockFloats(int unit) const;

private:
    struct Unit {
        mutable std::mutex lock;
        // The samples only, apart from the rest so that a long read holds up no status. It is held only to count the
        // views and for a packet's copy; a packet waits while any view of the block lives.
        mutable std::mutex blockLock;
        mutable std::condition_variable blockFree;
        mutable int blockViews = 0;
        std::vector<float> block;
        Bytes header;
        Bytes lists;
        bool hasHeader = false;
        bool hasLists = false;
        ShotStatus status;
        std::map<int, UnitShotFiles> shots;
    };
    Unit* Find(int unit);
    const Unit* Find(int unit) const;
    [[nodiscard]] static bool WriteAt(Bytes& store, std::size_t limit, std::size_t offset, ByteSpan payload);

    std::deque<Unit> m_units;
    int m_blockSamples = 0;
    mutable std::mutex m_pendingLock;
    std::set<int> m_pending;
    Event m_statusArrived{Event::Mode::Automatic};
};
