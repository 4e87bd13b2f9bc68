#pragma once

// The tape drives of this machine as the tape program uses them. Each drive runs one command at a time on a thread of
// its own; the manager has one more thread for the disk reads and writes and the file transfers.

#include "storage/scsi/scsi_device.h"
#include "storage/scsi/tape_commands.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Runs one piece of work at a time on a thread of its own. Busy from the start of a piece until it has ended.
class WorkerSlot {
public:
    ~WorkerSlot() { Wait(); }

    bool IsBusy() const { return m_busy; }
    // False, and nothing runs, while the last piece still does. `then` runs on the same thread once the slot is free
    // again, so that whoever hears of the end can start the next piece at once.
    bool Start(std::function<void()> work, std::function<void()> then = {});
    void Wait();

private:
    std::atomic<bool> m_busy = false;
    std::jthread m_thread;
};

class CTapeDrv {
public:
    CTapeDrv(std::unique_ptr<CScsiDevice> device, std::string name);

    const std::string& Name() const { return m_name; }
    CScsiDevice& Device() { return *m_device; }
    WorkerSlot& Worker() { return m_worker; }
    bool IsBusy() const { return m_worker.IsBusy(); }

    // Waits for the drive to answer, up to 10 tries half a second apart, and sets variable-length blocks once. False
    // after telling the operator.
    bool Prepare();
    // The format of the tape's data, from the block where the tape stands; callers rewind first. The tape is rewound
    // afterwards.
    TapeFormat SenseFormat();

private:
    std::unique_ptr<CScsiDevice> m_device;
    std::string m_name;
    std::atomic<bool> m_modeSet = false;
    WorkerSlot m_worker;
};

class CTapeManager {
public:
    // The sequential-access devices that this machine reaches.
    static std::unique_ptr<CTapeManager> Open();
    explicit CTapeManager(std::vector<std::unique_ptr<CScsiDevice>> devices);
    ~CTapeManager();

    int Count() const { return static_cast<int>(m_drives.size()); }
    // Null outside the list.
    CTapeDrv* Drive(int index) const;
    std::vector<std::string> DriveNames() const;

    // The manager's own thread: disk reads and writes, and the file transfers.
    WorkerSlot& Worker() { return m_worker; }

private:
    std::vector<std::unique_ptr<CTapeDrv>> m_drives;
    WorkerSlot m_worker;
};

// "SCSI ID 5  VENDOR PRODUCT", or with two or more adapters "SCSI ID 0-5  VENDOR PRODUCT".
std::string DriveName(const CScsiDevice& device, bool severalAdapters);
