#pragma once

#include <memory>
#include <mutex>
#include <utility>

// A member of CParams that worker threads write as well as read, such as the next file number. Every access is atomic,
// and the live set and all its snapshots see the same value, so it can be written through a snapshot:
//
//     const int fileNumber = params->m_nNextFileNum;
//     params->m_nNextFileNum = fileNumber + params->m_nFileIncr;
//
// An ordinary copy is a value of its own. Only LiveParams ties a snapshot's members to those of the live set.
template <class T>
class Shared {
public:
    explicit Shared(T value = {}) : m_cell(std::make_shared<Cell>(std::move(value))) {}
    Shared(const Shared& other) : Shared(other.Get()) {}

    // Both store the value and keep the ties.
    const Shared& operator=(const Shared& other) const { return *this = other.Get(); }
    const Shared& operator=(T value) const
    {
        Exchange(std::move(value));
        return *this;
    }

    operator T() const { return Get(); }
    T Get() const
    {
        const std::lock_guard lock(m_cell->mutex);
        return m_cell->value;
    }

    // Both return the value before.
    T Exchange(T value) const
    {
        const std::lock_guard lock(m_cell->mutex);
        return std::exchange(m_cell->value, std::move(value));
    }
    T FetchAdd(T step) const
    {
        const std::lock_guard lock(m_cell->mutex);
        return std::exchange(m_cell->value, m_cell->value + step);
    }

    // Both return the new value.
    T operator+=(T step) const { return FetchAdd(step) + step; }
    T operator++() const { return *this += 1; }

    void TieTo(const Shared& other) { m_cell = other.m_cell; }

private:
    struct Cell {
        explicit Cell(T initial) : value(std::move(initial)) {}
        std::mutex mutex;
        T value;
    };

    std::shared_ptr<Cell> m_cell;
};
