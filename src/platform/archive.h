// The object archive: the byte form of scripts and of the parameter file (docs/archive-format.md).
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

class Archive;

class ArchiveError : public std::runtime_error {
public:
    enum class Cause {
        EndOfFile, // a value, count or length reaches past the last byte
        BadSchema, // a version word or schema number that the class cannot read
        BadClass,  // a class that does not belong at this place
        BadValue,  // a count, reference or field that no writer produces
    };

    ArchiveError(Cause cause, const std::string& fileName);

    Cause GetCause() const { return m_cause; }

    // True the first time only, so that nested loaders tell the operator once.
    bool ClaimReport();

private:
    Cause m_cause;
    bool m_reported = false;
};

// One class that an archive may hold where a `Base` is expected.
//
// The class registry is a table per kind of object, returned by `static ArchiveClassTable<Base>
// Base::ArchiveClasses()`. Nothing registers itself: the linker would drop such objects from a static library, and a
// table per kind keeps a damaged file from creating an object of another kind.
template <class Base>
struct ArchiveClass {
    std::string_view name;
    std::uint16_t schema;
    bool anySchema; // the class reads other schemas too, and asks Archive::GetObjectSchema which one it has
    const std::type_info* type;
    std::unique_ptr<Base> (*create)();

    template <std::derived_from<Base> Class>
    static constexpr ArchiveClass Of(std::string_view name, std::uint16_t schema = 1, bool anySchema = false)
    {
        return {name, schema, anySchema, &typeid(Class),
                []() -> std::unique_ptr<Base> { return std::make_unique<Class>(); }};
    }
};

template <class Base>
using ArchiveClassTable = std::span<const ArchiveClass<Base>>;

// Stores to or loads from memory. A class describes its layout once, for both directions:
//
//     void CGenericCmd::Serialize(Archive& ar)
//     {
//         ar.Version(1);
//         ar.Fields(m_bCmdEnable, m_sName);
//     }
//
// Loading throws ArchiveError; it never reads past the end, and never allocates more than the bytes left could fill.
class Archive {
public:
    static Archive Writer();
    // The bytes must outlive the archive. The file name goes into the text of its errors.
    static Archive Reader(std::span<const std::uint8_t> bytes, std::string fileName = "File");

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    const std::vector<std::uint8_t>& GetBytes() const { return m_stored; }
    std::size_t GetBytesLeft() const { return m_unread.size(); }

    template <class... T>
    void Fields(T&... fields)
    {
        (Field(fields), ...);
    }

    void Field(std::int32_t& value);
    void Field(std::uint32_t& value);
    void Field(std::int16_t& value);
    void Field(std::uint16_t& value);
    void Field(std::uint8_t& value);
    void Field(float& value);
    void Field(double& value);
    void Field(bool& value); // four bytes; see Bool8
    void Field(std::string& text);

    // An enumeration takes four bytes. The caller checks what was loaded.
    template <class Enum>
    requires std::is_enum_v<Enum>
    void Field(Enum& value)
    {
        auto word = static_cast<std::int32_t>(value);
        Field(word);
        value = static_cast<Enum>(word);
    }

    // An embedded object: its data without a class header.
    template <class Object>
    requires requires(Object& object, Archive& ar) { object.Serialize(ar); }
    void Field(Object& object) { object.Serialize(*this); }

    // A fixed array: the elements without a count.
    template <class T, std::size_t N>
    void Field(std::array<T, N>& values)
    {
        for (T& value : values)
            Field(value);
    }

    // A word array: a count, then the elements.
    template <class T>
    requires(sizeof(T) == 4) void Field(std::vector<T>& words)
    {
        words.resize(Count(words.size(), sizeof(T)));
        for (T& word : words)
            Field(word);
    }

    void Bool8(bool& value);
    void Raw(std::span<std::uint8_t> bytes);

    // Stores `current` as a version word, or loads one and refuses it outside `oldest` .. `current`.
    std::int32_t Version(std::int32_t current) { return Version(current, current); }
    std::int32_t Version(std::int32_t oldest, std::int32_t current);

    // Stores `count`, or returns the loaded one if that many elements of `minElementBytes` can still follow.
    std::size_t Count(std::size_t count, std::size_t minElementBytes);

    // An object, or none, behind its class header.
    template <class Base>
    void WriteObject(Base* object, ArchiveClassTable<Base> classes = Base::ArchiveClasses())
    {
        if (!object)
            return WriteNullObject();
        const auto entry = std::ranges::find_if(classes, [&](const auto& c) { return *c.type == typeid(*object); });
        if (entry == classes.end())
            Fail(ArchiveError::Cause::BadClass);
        const std::uint16_t outerSchema = m_objectSchema;
        WriteClassHeader(entry->name, entry->schema);
        object->Serialize(*this);
        m_objectSchema = outerSchema;
    }

    template <class Base>
    std::unique_ptr<Base> ReadObject(ArchiveClassTable<Base> classes = Base::ArchiveClasses())
    {
        const std::uint16_t outerSchema = m_objectSchema;
        const ClassHeader header = ReadClassHeader();
        if (header.name.empty())
            return nullptr;
        const auto entry = std::ranges::find(classes, header.name, &ArchiveClass<Base>::name);
        if (entry == classes.end())
            Fail(ArchiveError::Cause::BadClass);
        if (header.schema != entry->schema && !entry->anySchema)
            Fail(ArchiveError::Cause::BadSchema);
        std::unique_ptr<Base> object = entry->create();
        object->Serialize(*this);
        m_objectSchema = outerSchema;
        return object;
    }

    // The two halves of a class header, for an object that its caller constructs because it takes arguments.
    void WriteClassHeader(std::string_view name, std::uint16_t schema);
    std::uint16_t ExpectClassHeader(std::string_view name); // returns the schema

    // The schema in the class header of the object that is being stored or loaded.
    std::uint16_t GetObjectSchema() const { return m_objectSchema; }

    [[noreturn]] void Fail(ArchiveError::Cause cause) const;

private:
    struct ClassHeader {
        std::string name; // empty for no object
        std::uint16_t schema = 0;
        std::uint32_t number = 0;
    };

    Archive() = default;

    template <std::unsigned_integral Word>
    Word Exchange(Word value);
    std::span<const std::uint8_t> Take(std::size_t size);
    void Characters(std::string& text, std::size_t length);
    void WriteNullObject();
    ClassHeader ReadClassHeader();

    bool m_loading = false;
    std::vector<std::uint8_t> m_stored;
    std::span<const std::uint8_t> m_unread;
    std::string m_fileName = "File";
    std::vector<ClassHeader> m_classes;
    std::uint32_t m_nextNumber = 1;
    std::uint16_t m_objectSchema = 0;
};
