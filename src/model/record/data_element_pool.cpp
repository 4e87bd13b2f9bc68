#include "model/record/data_element_pool.h"

#include "core/operator/messages.h"

#include <utility>

namespace {

std::unique_ptr<CSeisData> MakeRecord(int samples, int channels)
{
    auto record = std::make_unique<CSeisData>();
    return record->Create(samples, channels) ? std::move(record) : nullptr;
}

} // namespace

RecordHold::RecordHold(CSeisData& record, std::uint32_t bits, int index)
    : m_pRecord(&record), m_bits(bits), m_nIndex(index)
{
    record.AddHold(bits);
}

RecordHold& RecordHold::operator=(RecordHold&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pRecord = std::exchange(other.m_pRecord, nullptr);
        m_bits = other.m_bits;
        m_nIndex = std::exchange(other.m_nIndex, -1);
    }
    return *this;
}

RecordHold RecordHold::Share(std::uint32_t bits) const
{
    return m_pRecord ? RecordHold(*m_pRecord, bits, m_nIndex) : RecordHold();
}

void RecordHold::Release()
{
    if (CSeisData* record = std::exchange(m_pRecord, nullptr))
        record->DropHold(m_bits);
    m_nIndex = -1;
}

bool DataElementPool::CreateElements(int count, int samples, int channels)
{
    while (Size() < count) {
        auto element = MakeRecord(samples, channels);
        if (!element)
            return false;
        m_Elements.push_back(std::move(element));
    }
    return true;
}

bool DataElementPool::CreatePilotRecords(int samples)
{
    for (auto& record : m_PilotRecords) {
        record = MakeRecord(samples, 1);
        if (!record)
            return false;
    }
    return true;
}

RecordHold DataElementPool::AllocateDataElement(std::uint32_t bits)
{
    std::unique_lock lock(m_Lock);
    for (int index = 0; index < Size(); ++index) {
        if (At(index).GetInUseFlags() != 0)
            continue;
        RecordHold hold(At(index), bits, index);
        lock.unlock();
        hold->ResetChannelArrays();
        return hold;
    }
    for (int index = 0; index < Size(); ++index)
        PostErrorLogMessage("- DATA ELEMENT #%d, m_inUse 0x%x", index + 1, At(index).GetInUseFlags());
    return {};
}

RecordHold DataElementPool::Hold(int index, std::uint32_t bits)
{
    const std::lock_guard lock(m_Lock);
    CSeisData* element = Find(index);
    return element ? RecordHold(*element, bits, index) : RecordHold();
}

void DataElementPool::GiveBackSamplesBeyond(int samples)
{
    // The elements are all made at start-up; each one keeps its holders out while its memory goes.
    for (const auto& element : m_Elements)
        element->GiveBackSamplesBeyond(samples);
}

CSeisData* DataElementPool::Find(int index) const
{
    return index >= 0 && index < Size() ? &At(index) : nullptr;
}
