#pragma once

#include "model/record/seis_data.h"

// Keeps an in-use bit of a record set for as long as it lives, so that no path can leak the bit. It travels in
// the message that hands the record to another thread. Holds of the same bit are counted.
class RecordHold {
public:
    RecordHold() = default;
    RecordHold(CSeisData& record, std::uint32_t bits, int index = -1);
    RecordHold(RecordHold&& other) noexcept { *this = std::move(other); }
    RecordHold& operator=(RecordHold&& other) noexcept;
    ~RecordHold() { Release(); }

    // A further hold on the same record, for another holder. Empty when this one is.
    [[nodiscard]] RecordHold Share(std::uint32_t bits) const;
    void Release();

    explicit operator bool() const { return m_pRecord != nullptr; }
    CSeisData* Get() const { return m_pRecord; }
    CSeisData& operator*() const { return *m_pRecord; }
    CSeisData* operator->() const { return m_pRecord; }
    int Index() const { return m_nIndex; } // in the pool; -1 when empty or not a data element

private:
    CSeisData* m_pRecord = nullptr;
    std::uint32_t m_bits = 0;
    int m_nIndex = -1;
};

// The records that shots are acquired into, made once at start-up. An element is free while its in-use mask
// is 0. The pool must outlive every hold.
class DataElementPool {
public:
    static constexpr int kPilotRecords = 3;

    [[nodiscard]] bool CreateElements(int count, int samples, int channels);
    [[nodiscard]] bool CreatePilotRecords(int samples);

    // The first free element, with its channel table reset. When none is free the hold is empty and the error
    // log lists who holds each element.
    [[nodiscard]] RecordHold AllocateDataElement(std::uint32_t bits);
    // A hold on a given element; empty for an index outside the pool, such as -1.
    [[nodiscard]] RecordHold Hold(int index, std::uint32_t bits);
    // Every free element gives back the memory of its traces beyond their first `samples`: what a longer record, a
    // test's or a work record's, made it take. The elements' buffers stay as they are.
    void GiveBackSamplesBeyond(int samples);

    int Size() const { return static_cast<int>(m_Elements.size()); }
    CSeisData& At(int index) const { return *m_Elements.at(static_cast<std::size_t>(index)); }
    // Null for an index outside the pool.
    CSeisData* Find(int index) const;
    // Record 0 is the pilot of the last shot, the others are its display's work records. Null until created.
    CSeisData* PilotRecord(int index = 0) const { return m_PilotRecords.at(static_cast<std::size_t>(index)).get(); }

private:
    std::mutex m_Lock;
    std::vector<std::unique_ptr<CSeisData>> m_Elements;
    std::array<std::unique_ptr<CSeisData>, kPilotRecords> m_PilotRecords;
};
