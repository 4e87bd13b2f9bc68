#include "platform/archive.h"

#include <bit>
#include <utility>

namespace {

using Cause = ArchiveError::Cause;

// A length or count too large for its field is replaced by the field's escape, and follows in a wider one.
constexpr std::uint8_t kByteEscape = 0xFF;
constexpr std::uint16_t kWordEscape = 0xFFFF;
constexpr std::size_t kLongestWordLength = 0xFFFD;

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kKnownClassBit = 0x8000;
constexpr std::uint16_t kLongTag = 0x7FFF;
constexpr std::uint32_t kLongKnownClassBit = 0x80000000;

const char* Describe(Cause cause)
{
    switch (cause) {
    case Cause::EndOfFile: return " ends too early";
    case Cause::BadSchema: return " was written by an unsupported version";
    case Cause::BadClass: return " contains an unexpected object";
    case Cause::BadValue: break;
    }
    return " is damaged";
}

} // namespace

ArchiveError::ArchiveError(Cause cause, const std::string& fileName)
    : std::runtime_error(fileName + Describe(cause)), m_cause(cause)
{}

bool ArchiveError::ClaimReport()
{
    return !std::exchange(m_reported, true);
}

Archive Archive::Writer()
{
    return {};
}

Archive Archive::Reader(std::span<const std::uint8_t> bytes, std::string fileName)
{
    Archive archive;
    archive.m_loading = true;
    archive.m_unread = bytes;
    archive.m_fileName = std::move(fileName);
    return archive;
}

void Archive::Fail(Cause cause) const
{
    throw ArchiveError(cause, m_fileName);
}

std::span<const std::uint8_t> Archive::Take(std::size_t size)
{
    if (size > m_unread.size())
        Fail(Cause::EndOfFile);
    const auto taken = m_unread.first(size);
    m_unread = m_unread.subspan(size);
    return taken;
}

// Stores the value and returns it, or returns the next one of the archive.
template <std::unsigned_integral Word>
Word Archive::Exchange(Word value)
{
    if (IsStoring()) {
        for (std::size_t i = 0; i < sizeof(Word); ++i)
            m_stored.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return value;
    }
    std::uint64_t loaded = 0;
    const auto bytes = Take(sizeof(Word));
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        loaded |= std::uint64_t{bytes[i]} << (8 * i);
    return static_cast<Word>(loaded);
}

void Archive::Field(std::int32_t& value)
{
    value = static_cast<std::int32_t>(Exchange(static_cast<std::uint32_t>(value)));
}

void Archive::Field(std::uint32_t& value)
{
    value = Exchange(value);
}

void Archive::Field(std::int16_t& value)
{
    value = static_cast<std::int16_t>(Exchange(static_cast<std::uint16_t>(value)));
}

void Archive::Field(std::uint16_t& value)
{
    value = Exchange(value);
}

void Archive::Field(std::uint8_t& value)
{
    value = Exchange(value);
}

void Archive::Field(float& value)
{
    value = std::bit_cast<float>(Exchange(std::bit_cast<std::uint32_t>(value)));
}

void Archive::Field(double& value)
{
    value = std::bit_cast<double>(Exchange(std::bit_cast<std::uint64_t>(value)));
}

void Archive::Field(bool& value)
{
    value = Exchange<std::uint32_t>(value) != 0;
}

void Archive::Bool8(bool& value)
{
    value = Exchange<std::uint8_t>(value) != 0;
}

void Archive::Field(std::string& text)
{
    const std::size_t size = text.size();
    std::size_t length = Exchange(size < kByteEscape ? static_cast<std::uint8_t>(size) : kByteEscape);
    if (length == kByteEscape) {
        length = Exchange(size <= kLongestWordLength ? static_cast<std::uint16_t>(size) : kWordEscape);
        if (length == kWordEscape)
            length = Exchange(static_cast<std::uint32_t>(size));
        else if (length > kLongestWordLength)
            Fail(Cause::BadValue);
    }
    Characters(text, length);
}

void Archive::Characters(std::string& text, std::size_t length)
{
    if (IsStoring()) {
        m_stored.insert(m_stored.end(), text.begin(), text.end());
        return;
    }
    const auto bytes = Take(length);
    text.assign(bytes.begin(), bytes.end());
}

void Archive::Raw(std::span<std::uint8_t> bytes)
{
    if (IsStoring())
        m_stored.insert(m_stored.end(), bytes.begin(), bytes.end());
    else
        std::ranges::copy(Take(bytes.size()), bytes.begin());
}

std::int32_t Archive::Version(std::int32_t oldest, std::int32_t current)
{
    std::int32_t version = current;
    Field(version);
    if (version < oldest || version > current)
        Fail(Cause::BadSchema);
    return version;
}

std::size_t Archive::Count(std::size_t count, std::size_t minElementBytes)
{
    std::size_t result = Exchange(count < kWordEscape ? static_cast<std::uint16_t>(count) : kWordEscape);
    if (result == kWordEscape)
        result = Exchange(static_cast<std::uint32_t>(count));
    if (IsLoading() && result > m_unread.size() / minElementBytes)
        Fail(Cause::EndOfFile);
    return result;
}

void Archive::WriteNullObject()
{
    Exchange(kNullTag);
}

// Classes and objects are numbered in one sequence, in the order in which they first appear.
void Archive::WriteClassHeader(std::string_view name, std::uint16_t schema)
{
    const auto known = std::ranges::find(m_classes, name, &ClassHeader::name);
    if (known == m_classes.end()) {
        ClassHeader& added = m_classes.emplace_back(ClassHeader{std::string(name), schema, m_nextNumber++});
        Exchange(kNewClassTag);
        Exchange(schema);
        Characters(added.name, Exchange(static_cast<std::uint16_t>(name.size())));
    } else if (known->number < kLongTag) {
        Exchange(static_cast<std::uint16_t>(kKnownClassBit | known->number));
    } else {
        Exchange(kLongTag);
        Exchange(kLongKnownClassBit | known->number);
    }
    ++m_nextNumber;
    m_objectSchema = schema;
}

Archive::ClassHeader Archive::ReadClassHeader()
{
    const auto tag = Exchange<std::uint16_t>(0);
    if (tag == kNullTag)
        return {};

    ClassHeader header;
    if (tag == kNewClassTag) {
        header.schema = Exchange<std::uint16_t>(0);
        Characters(header.name, Exchange<std::uint16_t>(0));
        if (header.name.empty())
            Fail(Cause::BadClass);
        header.number = m_nextNumber++;
        m_classes.push_back(header);
    } else {
        // Without its class bit, a tag comes out as a number that no class has.
        const std::uint32_t number =
            tag == kLongTag ? Exchange<std::uint32_t>(0) - kLongKnownClassBit : std::uint32_t{tag} - kKnownClassBit;
        const auto known = std::ranges::lower_bound(m_classes, number, {}, &ClassHeader::number);
        if (known == m_classes.end() || known->number != number)
            Fail(Cause::BadValue);
        header = *known;
    }
    ++m_nextNumber;
    m_objectSchema = header.schema;
    return header;
}

std::uint16_t Archive::ExpectClassHeader(std::string_view name)
{
    const ClassHeader header = ReadClassHeader();
    if (header.name != name)
        Fail(Cause::BadClass);
    return header.schema;
}
