#include "network/acquisition/shot_port/transfer_store.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return ByteReader(bytes).Seek(offset).U32();
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(word >> 8 * i);
}

} // namespace

std::uint32_t ShotStatus::StatusWord() const
{
    return WordAt(bytes, 16);
}

std::uint32_t ShotStatus::SpreadCenter() const
{
    return WordAt(bytes, 20);
}

float ShotStatus::ShotTime() const
{
    return std::bit_cast<float>(WordAt(bytes, 24));
}

void ShotStatus::SetShotTime(float secondsOfDay)
{
    PutWord(bytes, 24, std::bit_cast<std::uint32_t>(secondsOfDay));
}

void ShotStatus::SetReportedWord(std::uint32_t word)
{
    PutWord(bytes, 12, word);
}

bool ShotStatus::MeansNoData() const
{
    return std::ranges::count(kNoShotDataWords, StatusWord()) > 0;
}

bool TransferStore::SetUp(std::span<const int> channels, int samples)
{
    m_units.clear();
    m_blockSamples = samples;
    try {
        for (const int count : channels)
            m_units.emplace_back().block.assign(static_cast<std::size_t>(std::max(count, 0)) * samples, 0.0f);
    } catch (const std::bad_alloc&) {
        m_units.clear();
        return false;
    }
    DropStatuses();
    return true;
}

TransferStore::Unit* TransferStore::Find(int unit)
{
    return unit >= 0 && unit < Units() ? &m_units[unit] : nullptr;
}

const TransferStore::Unit* TransferStore::Find(int unit) const
{
    return unit >= 0 && unit < Units() ? &m_units[unit] : nullptr;
}

bool TransferStore::WriteAt(Bytes& store, std::size_t limit, std::size_t offset, ByteSpan payload)
{
    if (offset > limit || payload.size() > limit - offset)
        return false;
    if (store.size() < offset + payload.size())
        store.resize(offset + payload.size());
    std::ranges::copy(payload, store.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool TransferStore::WriteData(int unit, std::size_t offset, ByteSpan payload)
{
    Unit* target = Find(unit);
    if (!target)
        return false;
    const std::size_t size = target->block.size() * sizeof(float);
    if (offset > size || payload.size() > size - offset)
        return false;
    std::unique_lock lock(target->blockLock);
    target->blockFree.wait(lock, [&] { return target->blockViews == 0; });
    std::memcpy(reinterpret_cast<std::uint8_t*>(target->block.data()) + offset, payload.data(), payload.size());
    return true;
}

bool TransferStore::WriteHeader(int unit, std::size_t offset, ByteSpan payload)
{
    Unit* target = Find(unit);
    if (!target)
        return false;
    const std::lock_guard lock(target->lock);
    target->hasHeader = true;
    return WriteAt(target->header, kMaxUnitHeaderBytes, offset, payload);
}

bool TransferStore::WriteLists(int unit, std::size_t offset, ByteSpan payload)
{
    Unit* target = Find(unit);
    if (!target)
        return false;
    const std::lock_guard lock(target->lock);
    target->hasLists = true;
    return WriteAt(target->lists, kMaxUnitListBytes, offset, payload);
}

void TransferStore::PostStatus(int unit, const ShotStatus& status, std::uint32_t reportedWord)
{
    Unit* target = Find(unit);
    if (!target)
        return;
    {
        const std::lock_guard lock(target->lock);
        target->status = status;
        target->status.SetReportedWord(reportedWord);
    }
    {
        const std::lock_guard lock(m_pendingLock);
        m_pending.insert(unit);
    }
    m_statusArrived.Set();
}

void TransferStore::StartShot(int unit)
{
    Unit* target = Find(unit);
    if (!target)
        return;
    {
        const std::lock_guard lock(target->lock);
        target->header.clear();
        target->lists.clear();
        target->hasHeader = target->hasLists = false;
    }
    const std::lock_guard lock(m_pendingLock);
    m_pending.erase(unit);
}

std::vector<int> TransferStore::PendingStatuses() const
{
    const std::lock_guard lock(m_pendingLock);
    return {m_pending.begin(), m_pending.end()};
}

std::optional<ShotStatus> TransferStore::TakeStatus(int unit)
{
    {
        const std::lock_guard lock(m_pendingLock);
        if (m_pending.erase(unit) == 0)
            return std::nullopt;
    }
    return Status(unit);
}

ShotStatus TransferStore::Status(int unit) const
{
    const Unit* target = Find(unit);
    if (!target)
        return {};
    const std::lock_guard lock(target->lock);
    return target->status;
}

void TransferStore::SetStatus(int unit, const ShotStatus& status)
{
    if (Unit* target = Find(unit)) {
        const std::lock_guard lock(target->lock);
        target->status = status;
    }
}

void TransferStore::DropStatuses()
{
    const std::lock_guard lock(m_pendingLock);
    m_pending.clear();
}

bool TransferStore::HandOver(int unit, int fileNumber)
{
    Unit* target = Find(unit);
    if (!target)
        return false;
    const std::lock_guard lock(target->lock);
    // Without its header a board's traces cannot be read; lists that did not come are reported by the assembly, which
    // goes on without them.
    const bool complete = target->hasHeader;
    if (complete)
        target->shots[fileNumber] = {std::move(target->header), std::move(target->lists)};
    else
        target->shots.erase(fileNumber);
    target->header.clear();
    target->lists.clear();
    target->hasHeader = target->hasLists = false;
    return complete;
}

std::optional<UnitShotFiles> TransferStore::TakeShotFiles(int unit, int fileNumber)
{
    Unit* target = Find(unit);
    if (!target)
        return std::nullopt;
    const std::lock_guard lock(target->lock);
    const auto found = target->shots.find(fileNumber);
    if (found == target->shots.end())
        return std::nullopt;
    UnitShotFiles files = std::move(found->second);
    target->shots.erase(found);
    return files;
}

bool TransferStore::HasShotFiles(int unit, int fileNumber) const
{
    const Unit* target = Find(unit);
    if (!target)
        return false;
    const std::lock_guard lock(target->lock);
    return target->shots.contains(fileNumber);
}

void TransferStore::DropShotsBefore(int fileNumber)
{
    for (Unit& unit : m_units) {
        const std::lock_guard lock(unit.lock);
        std::erase_if(unit.shots, [&](const auto& shot) { return shot.first < fileNumber; });
    }
}

TransferStore::DataView TransferStore::ReadDataBlock(int unit) const
{
    const Unit* target = Find(unit);
    if (!target)
        return {};
    const std::lock_guard lock(target->blockLock);
    ++target->blockViews;
    return {target, target->block};
}

TransferStore::DataView::DataView(DataView&& other) noexcept
    : m_unit(std::exchange(other.m_unit, nullptr)), m_samples(std::exchange(other.m_samples, {}))
{}

TransferStore::DataView& TransferStore::DataView::operator=(DataView&& other) noexcept
{
    if (this != &other) {
        Release();
        m_unit = std::exchange(other.m_unit, nullptr);
        m_samples = std::exchange(other.m_samples, {});
    }
    return *this;
}

TransferStore::DataView::~DataView()
{
    Release();
}

void TransferStore::DataView::Release()
{
    if (!m_unit)
        return;
    {
        const std::lock_guard lock(m_unit->blockLock);
        --m_unit->blockViews;
    }
    m_unit->blockFree.notify_all();
    m_unit = nullptr;
    m_samples = {};
}

std::size_t TransferStore::BlockFloats(int unit) const
{
    const Unit* target = Find(unit);
    return target ? target->block.size() : 0;
}
