#pragma once

// How a finished record reaches the display windows. Each window's thread opens its mailbox when the window is made
// and closes it when the window goes; a record sent to a closed mailbox is released at once, so a window that is not
// open never holds an element.
//
//     // The window's thread:
//     mailboxes.Of(WindowKind::Shot).Open([&](RecordNotice& notice) { Draw(*notice.record); return 0; });
//     // The notice's hold clears the window's in-use bit when the handler is done with it.

#include "model/record/data_element_pool.h"
#include "platform/mailbox.h"

#include <array>
#include <cstdint>

// Every window that takes records, and the survey document, which takes each new record too. The noise monitor only
// hears how many noise blocks have come.
enum class WindowKind {
    Shot,
    Spectral,
    Pilot,
    Noise,
    Trigger,
    Gather1,
    Gather2,
    Gather3,
    Aux,
    LineTest,
    Document,
    NoiseMonitor
};
inline constexpr int kWindowKinds = static_cast<int>(WindowKind::NoiseMonitor) + 1;

// The in-use bit that a window holds while it has a record; 0 for those that hold none.
std::uint32_t InUseBitOf(WindowKind kind);

// A record for a window. The hold has the window's bit set; whoever handles the notice may keep the hold for as long
// as it needs the record, and the bit goes with it.
struct RecordNotice {
    RecordHold record;
    int fileNumber = 0;
};

// The running count of noise blocks, for the noise monitor.
struct NoiseBlockNotice {
    std::int64_t blocks = 0;
};

class WindowMailboxes {
public:
    // NoiseMonitor has no record mailbox: it takes NoiseBlocks().
    Mailbox<RecordNotice>& Of(WindowKind kind) { return m_records.at(static_cast<std::size_t>(kind)); }
    Mailbox<NoiseBlockNotice>& NoiseBlocks() { return m_noiseBlocks; }

    bool IsOpen(WindowKind kind) { return Of(kind).IsOpen(); }

    // Both set the window's bit on the element first. Post returns at once; Send waits until the window has taken the
    // record in. False when the window is not open, or the index lies outside the pool.
    bool Post(WindowKind kind, DataElementPool& pool, int index, int fileNumber);
    bool Send(WindowKind kind, DataElementPool& pool, int index, int fileNumber);

private:
    std::optional<RecordNotice> NoticeFor(WindowKind kind, DataElementPool& pool, int index, int fileNumber);

    std::array<Mailbox<RecordNotice>, kWindowKinds> m_records;
    Mailbox<NoiseBlockNotice> m_noiseBlocks;
};
