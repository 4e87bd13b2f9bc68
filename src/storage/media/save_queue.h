#pragma once

// The jobs that wait for tape, in the order of their records. A job's number is the count of jobs queued before it.

#include "model/record/data_element_pool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct SaveJob {
    // Where the record is while it waits: an element of the pool, or one of these.
    static constexpr int kInDataDirectory = -1; // its file in the data directory, which stays
    static constexpr int kSpilled = -2;         // its file in the not-saved folder, deleted once it is on tape

    bool OnDisk() const { return element < 0; }

    int number = 0;
    int fileNumber = 0;
    int element = kSpilled;
    FileType fileType = FileType::Seg2; // a record on disk is read back in the type it was written in
    bool newSegYReel = false;           // a SEG-Y record begins a new file on tape, as it asked when it was saved
    std::int64_t segYReadPosition = 0;
    std::string fileName; // of a record on disk
    // While its record is written to disk the job keeps the element, and takes this place once the file is whole, so
    // that a failed write loses nothing.
    int placeAfterWrite = 0;
    bool awaitingDisk = false;
};

// The savers (which take turns) fill it, the tape worker empties it, and the disk writer moves a job from its element
// to its file. The worker sees a job only once it is committed. A job in memory holds the tape saver's bit of its
// element until it is done.
class SaveQueue {
public:
    static constexpr int kSlots = 50'000;

    SaveQueue() : m_slots(kSlots), m_holds(kSlots) {}

    int Queued() const { return m_queued; }
    int Done() const { return m_done; }
    int Pending() const { return m_queued - m_done; }
    bool IsFull() const { return Pending() >= kSlots; }

    // Fills the next slot, whose number the disk writer may be given before the job is committed. A slot that is not
    // committed is filled again by the next Reserve.
    // `hold` keeps the element of a job that waits in memory; it goes with the job, or when the job moves to disk.
    int Reserve(SaveJob job, RecordHold hold = {})
    {
        const std::lock_guard lock(m_lock);
        job.number = m_queued;
        Slot(job.number) = std::move(job);
        Hold(m_queued) = std::move(hold);
        return m_queued;
    }
    void Commit() { ++m_queued; }

    SaveJob Get(int number) const
    {
        const std::lock_guard lock(m_lock);
        return Slot(number);
    }
    void UpdateKeepingHold(const SaveJob& job)
    {
        const std::lock_guard lock(m_lock);
        Slot(job.number) = job;
    }
    // A further hold on the element of a job that waits in memory.
    RecordHold ShareHold(int number, std::uint32_t bits) const
    {
        const std::lock_guard lock(m_lock);
        return Hold(number).Share(bits);
    }
    void Pop()
    {
        {
            const std::lock_guard lock(m_lock);
            Hold(m_done).Release();
        }
        ++m_done;
    }

    // The end of the disk write of a job's record. True when the job moved to the file, which it does when the file is
    // whole.
    bool DiskWriteEnded(int number, const std::string& fileName, std::int64_t segYReadPosition, bool whole)
    {
        const std::lock_guard lock(m_lock);
        if (number < m_done || number > m_queued)
            return false;
        SaveJob& job = Slot(number);
        if (!std::exchange(job.awaitingDisk, false) || !whole)
            return false;
        job.element = job.placeAfterWrite;
        job.fileName = fileName;
        job.segYReadPosition = segYReadPosition;
        Hold(number).Release();
        return true;
    }

private:
    SaveJob& Slot(int number) { return m_slots[static_cast<std::size_t>(number % kSlots)]; }
    const SaveJob& Slot(int number) const { return m_slots[static_cast<std::size_t>(number % kSlots)]; }
    RecordHold& Hold(int number) { return m_holds[static_cast<std::size_t>(number % kSlots)]; }
    const RecordHold& Hold(int number) const { return m_holds[static_cast<std::size_t>(number % kSlots)]; }

    mutable std::mutex m_lock;
    std::vector<SaveJob> m_slots;
    std::vector<RecordHold> m_holds;
    std::atomic<int> m_queued = 0;
    std::atomic<int> m_done = 0;
};
