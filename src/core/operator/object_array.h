#pragma once

#include "platform/archive.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Tells the operator, once for each error, that an array could not be loaded.
void ReportArrayLoadFailure(ArchiveError& error);

// A named, archivable array that owns its elements, with a current element and an iteration position that follow
// their elements as others come and go. An entry may be empty. An index out of range gives null or changes nothing.
//
// An element `T` offers, as far as the operations used need them:
//     const std::string& GetName() const;
//     std::unique_ptr<T> Clone() const;
//     bool IsEqual(const T&) const;
//     void Serialize(Archive&);
//     static ArchiveClassTable<T> ArchiveClasses();
template <class T>
class CMyObjectArray {
public:
    static constexpr int kNone = -1;

    CMyObjectArray() = default;
    CMyObjectArray(const CMyObjectArray& other) { Copy(other); }
    CMyObjectArray(CMyObjectArray&&) noexcept = default;
    CMyObjectArray& operator=(const CMyObjectArray& other) { return Copy(other); }
    CMyObjectArray& operator=(CMyObjectArray&&) noexcept = default;

    const std::string& GetName() const { return m_strName; }
    void SetName(std::string name) { m_strName = std::move(name); }
    int GetUserValue() const { return m_nUserValue; }
    bool SetUserValue(int value) { return std::exchange(m_nUserValue, value) != value; }
    int GetChangeCount() const { return m_nChangeCount; }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    T* GetAt(int index) const { return IsInRange(index) ? m_items[static_cast<std::size_t>(index)].get() : nullptr; }
    T* GetCurrent() const { return GetAt(m_nCurrent); }
    int GetCurrentIndex() const { return m_nCurrent; }
    void SetCurrentIndex(int index) { m_nCurrent = IsInRange(index) ? index : kNone; }
    T* GetAtPosition() const { return GetAt(m_nPosition); }
    int GetPosition() const { return m_nPosition; }
    void ResetPosition() { m_nPosition = kNone; }

    T* SeekTo(int index)
    {
        m_nPosition = IsInRange(index) ? index : kNone;
        return GetAtPosition();
    }

    int FindIndexByName(std::string_view name) const
    {
        const auto found = std::ranges::find_if(m_items, [&](auto& item) { return item && item->GetName() == name; });
        return found == end() ? kNone : static_cast<int>(found - begin());
    }
    T* FindByName(std::string_view name) const { return GetAt(FindIndexByName(name)); }
    bool ContainsName(std::string_view name) const { return FindIndexByName(name) != kNone; }

    // Appends the element and makes it current. A null element is ignored.
    T* Add(std::unique_ptr<T> item)
    {
        if (!item)
            return nullptr;
        InsertAt(GetCount(), std::move(item));
        return GetCurrent();
    }

    // Makes the element current and returns the position. Past the end, the gap is filled with empty entries.
    int InsertAt(int index, std::unique_ptr<T> item)
    {
        if (index < 0)
            return m_nPosition;
        if (index > GetCount())
            m_items.resize(static_cast<std::size_t>(index));
        m_items.insert(m_items.begin() + index, std::move(item));
        m_nCurrent = index;
        ++m_nChangeCount;
        if (index < m_nPosition)
            ++m_nPosition;
        return m_nPosition;
    }

    int AppendCopies(const CMyObjectArray& other)
    {
        auto copies = other.CloneItems();
        for (auto& copy : copies)
            Add(std::move(copy));
        return static_cast<int>(copies.size());
    }

    void InsertCopiesAt(int index, const CMyObjectArray& other)
    {
        auto copies = other.CloneItems();
        for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy)
            InsertAt(index, std::move(*copy));
    }

    bool MoveItem(int from, int to)
    {
        if (from == to)
            return true;
        if (!IsInRange(to) || !GetAt(from))
            return false;
        InsertAt(to, RemoveAt(from));
        return true;
    }

    // Takes the element out and hands it to the caller.
    std::unique_ptr<T> RemoveAt(int index)
    {
        if (!IsInRange(index))
            return nullptr;
        std::unique_ptr<T> item = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        for (int* marker : {&m_nCurrent, &m_nPosition}) {
            if (*marker == index)
                *marker = kNone;
            else if (*marker > index)
                --*marker;
        }
        return item;
    }

    void DeleteAt(int index) { RemoveAt(index); }
    void RemoveAll() { DetachAll(); }

    // Empties the array and hands its elements to the caller.
    std::vector<std::unique_ptr<T>> DetachAll()
    {
        std::erase(m_items, nullptr);
        m_nCurrent = m_nPosition = m_nChangeCount = kNone;
        return std::exchange(m_items, {});
    }

    bool RemoveNullItems()
    {
        const int before = GetCount();
        for (int index = before - 1; index >= 0; --index) {
            if (!GetAt(index))
                RemoveAt(index);
        }
        return GetCount() != before;
    }

    CMyObjectArray& Copy(const CMyObjectArray& other)
    {
        if (this == &other)
            return *this;
        m_items = other.CloneItems();
        m_strName = other.m_strName;
        m_nCurrent = other.m_nCurrent;
        m_nPosition = other.m_nPosition;
        m_nChangeCount = other.m_nChangeCount;
        m_nUserValue = other.m_nUserValue;
        return *this;
    }

    bool CopyIfDifferent(const CMyObjectArray& other)
    {
        if (IsEqual(other))
            return false;
        Copy(other);
        return true;
    }

    // A pair with an empty side is not compared, nor is the change count.
    bool IsEqual(const CMyObjectArray& other) const
    {
        return m_strName == other.m_strName && m_nCurrent == other.m_nCurrent && m_nPosition == other.m_nPosition &&
               m_nUserValue == other.m_nUserValue &&
               std::ranges::equal(m_items, other.m_items, [](auto& a, auto& b) { return !a || !b || a->IsEqual(*b); });
    }
    bool IsNotEqual(const CMyObjectArray& other) const { return !IsEqual(other); }

    // A failed load leaves the array empty and throws: what follows in the archive can no longer be found.
    void Serialize(Archive& ar)
    {
        ar.Version(1);
        if (ar.IsLoading())
            return LoadFromArchive(ar);
        ar.Count(m_items.size(), kSmallestEntryBytes);
        for (const auto& item : m_items)
            ar.WriteObject(item.get());
        ar.Fields(m_strName, m_nCurrent, m_nPosition, m_nUserValue);
    }

private:
    static constexpr std::size_t kSmallestEntryBytes = 2;

    bool IsInRange(int index) const { return index >= 0 && index < GetCount(); }

    std::vector<std::unique_ptr<T>> CloneItems() const
    {
        std::vector<std::unique_ptr<T>> copies;
        for (const auto& item : m_items) {
            if (item)
                copies.push_back(item->Clone());
        }
        return copies;
    }

    void LoadFromArchive(Archive& ar)
    {
        RemoveAll();
        try {
            for (std::size_t left = ar.Count(0, kSmallestEntryBytes); left > 0; --left)
                m_items.push_back(ar.ReadObject<T>());
            ar.Fields(m_strName, m_nCurrent, m_nPosition, m_nUserValue);
        } catch (ArchiveError& error) {
            RemoveAll();
            ReportArrayLoadFailure(error);
            throw;
        }
        for (int* marker : {&m_nCurrent, &m_nPosition}) {
            if (!IsInRange(*marker))
                *marker = kNone;
        }
        m_nChangeCount = GetCount() - 1;
    }

    std::vector<std::unique_ptr<T>> m_items;
    std::string m_strName;
    int m_nCurrent = kNone;
    int m_nPosition = kNone;
    int m_nChangeCount = kNone;
    int m_nUserValue = 1;
};
