#include "tape/drives/tape_manager.h"

#include "core/operator/messages.h"
#include "platform/clock.h"
#include "platform/scsi.h"

#include <fmt/printf.h>

#include <set>

bool WorkerSlot::Start(std::function<void()> work, std::function<void()> then)
{
    if (m_busy.exchange(true))
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::jthread([this, work = std::move(work), then = std::move(then)] {
        work();
        m_busy = false;
        if (then)
            then();
    });
    return true;
}

void WorkerSlot::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

CTapeDrv::CTapeDrv(std::unique_ptr<CScsiDevice> device, std::string name)
    : m_device(std::move(device)), m_name(std::move(name))
{}

bool CTapeDrv::Prepare()
{
    constexpr int kTries = 10;
    IoStatus status = kIoOk;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if ((status = m_device->TestUnitReady()) == kIoOk)
            break;
        if (attempt + 1 < kTries)
            Clock::Sleep(std::chrono::milliseconds(500));
    }
    if (status != kIoOk) {
        SendMessageBoxFmt(BoxIcon::Error, "Error %x from TestUnitReady on Adapter %d SCSI Id %d", status,
                          m_device->Adapter(), m_device->Target());
        return false;
    }
    if (!m_modeSet) {
        if (const IoStatus mode = m_device->ModeSelect(kTapeModeParameters); mode != kIoOk) {
            SendMessageBoxFmt(BoxIcon::Error, "Error %x from Mode Select on Adapter %d SCSI Id %d", mode,
                              m_device->Adapter(), m_device->Target());
            return false;
        }
        m_modeSet = true;
    }
    return true;
}

TapeFormat CTapeDrv::SenseFormat()
{
    IoStatus status = kIoOk;
    const std::optional<TapeFormat> format = ClassifyFirstBlock(*m_device, status);
    // The first read of the tape then finds its first file whole.
    if (m_device->Rewind() != kIoOk)
        return TapeFormat::New;
    return format.value_or(TapeFormat::New);
}

std::string DriveName(const CScsiDevice& device, bool severalAdapters)
{
    return severalAdapters ? fmt::sprintf("SCSI ID %d-%d  %s %s", device.Adapter(), device.Target(), device.Vendor(),
                                          device.Product())
                           : fmt::sprintf("SCSI ID %d  %s %s", device.Target(), device.Vendor(), device.Product());
}

std::unique_ptr<CTapeManager> CTapeManager::Open()
{
    const std::vector<ScsiDeviceEntry> entries = ListScsiDevices();
    std::vector<std::unique_ptr<CScsiDevice>> devices;
    for (const TapeDriveSlot& slot : FindScsiTapeDrives()) {
        for (const ScsiDeviceEntry& entry : entries) {
            if (entry.host != slot.m_nAdapter || entry.target != slot.m_nScsiId)
                continue;
            if (auto transport = OpenScsiDevice(entry.path)) {
                auto device = std::make_unique<CScsiDevice>(std::move(transport), entry.host, entry.target);
                if (device->Inquiry())
                    devices.push_back(std::move(device));
            }
            break;
        }
    }
    return std::make_unique<CTapeManager>(std::move(devices));
}

CTapeManager::CTapeManager(std::vector<std::unique_ptr<CScsiDevice>> devices)
{
    std::set<int> adapters;
    for (const auto& device : devices)
        adapters.insert(device->Adapter());
    for (auto& device : devices) {
        std::string name = DriveName(*device, adapters.size() > 1);
        m_drives.push_back(std::make_unique<CTapeDrv>(std::move(device), std::move(name)));
    }
}

CTapeManager::~CTapeManager()
{
    m_worker.Wait();
}

CTapeDrv* CTapeManager::Drive(int index) const
{
    return index >= 0 && index < Count() ? m_drives[static_cast<std::size_t>(index)].get() : nullptr;
}

std::vector<std::string> CTapeManager::DriveNames() const
{
    std::vector<std::string> names;
    for (const auto& drive : m_drives)
        names.push_back(drive->Name());
    return names;
}
