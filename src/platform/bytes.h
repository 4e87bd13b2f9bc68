#pragma once

// Binary layouts are read and written field by field through these two classes; no parser indexes a buffer itself.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A bool is left out because no layout agrees on its size.
template <class T>
concept ByteField = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

template <ByteField T>
T ByteSwapped(T value)
{
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    else if constexpr (sizeof(T) == 8)
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
    else
        return value;
}

// Reads bytes that it does not own. A read past the end gives zeros and fails the reader for good, so a parser reads a
// whole header and asks Ok() once.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes, std::endian order = std::endian::little) : m_bytes(bytes), m_order(order) {}

    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_ok ? m_bytes.size() - m_position : 0; }
    void SetOrder(std::endian order) { m_order = order; }

    ByteReader& Seek(std::size_t position)
    {
        if (position <= m_bytes.size())
            m_position = position;
        else
            Fail();
        return *this;
    }

    ByteReader& Skip(std::size_t count)
    {
        Take(count);
        return *this;
    }

    // The next bytes, or none when fewer are left.
    ByteSpan Take(std::size_t count)
    {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        return m_bytes.subspan(std::exchange(m_position, m_position + count), count);
    }

    template <ByteField T>
    T Read()
    {
        T value{};
        if (const ByteSpan field = Take(sizeof value); !field.empty())
            std::memcpy(&value, field.data(), sizeof value);
        return m_order == std::endian::native ? value : ByteSwapped(value);
    }

    // Fills an array, vector or span of fields.
    template <class Range>
    void ReadArray(Range&& range)
    {
        const std::span values(range);
        if (const ByteSpan fields = Take(values.size_bytes()); !fields.empty())
            std::memcpy(values.data(), fields.data(), fields.size());
        else
            std::fill(values.begin(), values.end(), typename decltype(values)::value_type{});
        if (m_order != std::endian::native)
            for (auto& value : values)
                value = ByteSwapped(value);
    }

    std::uint8_t U8() { return Read<std::uint8_t>(); }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    std::uint64_t U64() { return Read<std::uint64_t>(); }
    std::int16_t I16() { return Read<std::int16_t>(); }
    std::int32_t I32() { return Read<std::int32_t>(); }
    std::int64_t I64() { return Read<std::int64_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }

    // A text field of fixed width, up to its first zero byte if it has one.
    std::string Text(std::size_t width)
    {
        const std::string_view field = AsText(Take(width));
        return std::string(field.substr(0, field.find('\0')));
    }

private:
    ByteSpan m_bytes;
    std::endian m_order;
    std::size_t m_position = 0;
    bool m_ok = true;
};

// Writes into a buffer of its own, which grows as needed. Seek() moves to a field of a header laid out by offsets, or
// back to a length that is known only later; bytes passed over are zero.
class ByteWriter {
public:
    explicit ByteWriter(std::endian order = std::endian::little) : m_order(order) {}

    const Bytes& Data() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    void SetOrder(std::endian order) { m_order = order; }
    void Reserve(std::size_t size) { m_bytes.reserve(size); }

    Bytes Release()
    {
        m_position = 0;
        return std::exchange(m_bytes, {});
    }

    // Starts afresh and keeps the memory.
    void Clear()
    {
        m_bytes.clear();
        m_position = 0;
    }

    ByteWriter& Seek(std::size_t position)
    {
        if (position > m_bytes.size())
            m_bytes.resize(position);
        m_position = position;
        return *this;
    }

    // The next bytes, for the caller to fill before it writes anything else.
    std::span<std::uint8_t> Claim(std::size_t count)
    {
        Seek(m_position + count);
        return {m_bytes.data() + m_position - count, count};
    }

    ByteWriter& Append(ByteSpan bytes)
    {
        std::copy(bytes.begin(), bytes.end(), Claim(bytes.size()).data());
        return *this;
    }

    ByteWriter& Fill(std::size_t count, std::uint8_t value = 0)
    {
        std::fill_n(Claim(count).data(), count, value);
        return *this;
    }

    template <ByteField T>
    ByteWriter& Write(T value)
    {
        if (m_order != std::endian::native)
            value = ByteSwapped(value);
        std::memcpy(Claim(sizeof value).data(), &value, sizeof value);
        return *this;
    }

    // Writes an array, vector or span of fields.
    template <class Range>
    ByteWriter& WriteArray(const Range& range)
    {
        const std::span values(range);
        if (m_order == std::endian::native)
            return Append({reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
        std::uint8_t* field = Claim(values.size_bytes()).data();
        for (const auto value : values) {
            const auto swapped = ByteSwapped(value);
            std::memcpy(field, &swapped, sizeof swapped);
            field += sizeof swapped;
        }
        return *this;
    }

    ByteWriter& U8(std::uint8_t value) { return Write(value); }
    ByteWriter& U16(std::uint16_t value) { return Write(value); }
    ByteWriter& U32(std::uint32_t value) { return Write(value); }
    ByteWriter& U64(std::uint64_t value) { return Write(value); }
    ByteWriter& I16(std::int16_t value) { return Write(value); }
    ByteWriter& I32(std::int32_t value) { return Write(value); }
    ByteWriter& I64(std::int64_t value) { return Write(value); }
    ByteWriter& F32(float value) { return Write(value); }
    ByteWriter& F64(double value) { return Write(value); }

    // A text field of fixed width: the text is cut or padded to fit.
    ByteWriter& Text(std::string_view text, std::size_t width, char padding = '\0')
    {
        text = text.substr(0, width);
        return Append(AsBytes(text)).Fill(width - text.size(), padding);
    }

private:
    Bytes m_bytes;
    std::endian m_order;
    std::size_t m_position = 0;
};
