#include "platform/archive.h"
#include "platform/bytes.h"

namespace {

using Cause = ArchiveError::Cause;

struct Shape {
    virtual ~Shape() = default;
    void Serialize(Archive& ar)
    {
        schema = ar.GetObjectSchema();
        ar.Field(size);
    }
    static ArchiveClassTable<Shape> ArchiveClasses();

    std::uint8_t size = 7;
    int schema = 0;
};

struct Ring : Shape {};

ArchiveClassTable<Shape> Shape::ArchiveClasses()
{
    static constexpr std::array kClasses{ArchiveClass<Shape>::Of<Shape>("S"),
                                         ArchiveClass<Shape>::Of<Ring>("R", 5, true)};
    return kClasses;
}

template <class Load>
std::optional<Cause> FailureOf(const Bytes& bytes, Load load)
{
    try {
        Archive ar = Archive::Reader(bytes);
        load(ar);
    } catch (const ArchiveError& error) {
        return error.GetCause();
    }
    return std::nullopt;
}

TEST(Archive, LaysOutFields)
{
    int number = -2;
    bool flag = true;
    float real = 1.0f;
    std::string text = "ab";
    std::vector<int> words{0x01020304};
    Archive ar = Archive::Writer();
    ar.Fields(number, flag, real, text, words);
    ar.Bool8(flag);
    EXPECT_EQ(ar.GetBytes(),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 2, 'a', 'b', 1, 0, 4, 3, 2, 1, 1}));
}

TEST(Archive, WidensTheLengthOfLongTexts)
{
    const std::pair<std::size_t, Bytes> cases[]{{254, {0xFE}},
                                                {255, {0xFF, 0xFF, 0}},
                                                {0xFFFD, {0xFF, 0xFD, 0xFF}},
                                                {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}}};
    for (auto [length, expected] : cases) {
        std::string text(length, 'x'), loaded;
        expected.insert(expected.end(), length, 'x');
        Archive writer = Archive::Writer();
        writer.Field(text);
        EXPECT_TRUE(writer.GetBytes() == expected) << length;
        Archive::Reader(expected).Field(loaded);
        EXPECT_TRUE(loaded == text) << length;
    }
}

TEST(Archive, NamesAClassOnceAndThenRefersToIt)
{
    Shape shape;
    Ring ring;
    Archive writer = Archive::Writer();
    for (Shape* object : std::initializer_list<Shape*>{&shape, nullptr, &ring, &ring, &shape})
        writer.WriteObject(object);
    EXPECT_EQ(writer.GetBytes(),
              (Bytes{0xFF, 0xFF, 1, 0, 1, 0, 'S', 7, 0, 0, 0xFF, 0xFF, 5, 0, 1, 0, 'R', 7, 3, 0x80, 7, 1, 0x80, 7}));

    Archive reader = Archive::Reader(writer.GetBytes());
    std::string kinds;
    while (reader.GetBytesLeft() > 0) {
        const auto object = reader.ReadObject<Shape>();
        kinds += !object ? '-' : dynamic_cast<Ring*>(object.get()) ? 'R' : 'S';
    }
    EXPECT_EQ(kinds, "S-RRS");
}

TEST(Archive, RefersToAClassThatAppearsLate)
{
    constexpr int kShapes = 0x8000;
    Shape shape;
    Ring ring;
    Archive writer = Archive::Writer();
    for (int i = 0; i < kShapes + 2; ++i)
        writer.WriteObject(i < kShapes ? &shape : &ring);

    Archive reader = Archive::Reader(writer.GetBytes());
    for (int i = 0; i < kShapes + 1; ++i)
        reader.ReadObject<Shape>();
    EXPECT_TRUE(dynamic_cast<Ring*>(reader.ReadObject<Shape>().get()));
}

TEST(Archive, TellsAVersionableClassItsSchema)
{
    const Bytes old{0xFF, 0xFF, 4, 0, 1, 0, 'R', 7};
    EXPECT_EQ(Archive::Reader(old).ReadObject<Shape>()->schema, 4);
    EXPECT_EQ(Archive::Reader(old).ExpectClassHeader("R"), 4);
    EXPECT_EQ(FailureOf(old, [](Archive& ar) { ar.ExpectClassHeader("S"); }), Cause::BadClass);
}

TEST(Archive, RefusesHostileInput)
{
    const auto object = [](Archive& ar) { ar.ReadObject<Shape>(); };
    EXPECT_EQ(FailureOf({0xFF, 0xFF, 1, 0, 1, 0, 'X', 7}, object), Cause::BadClass);
    EXPECT_EQ(FailureOf({0xFF, 0xFF, 1, 0, 0, 0, 7}, object), Cause::BadClass);
    EXPECT_EQ(FailureOf({0xFF, 0xFF, 2, 0, 1, 0, 'S', 7}, object), Cause::BadSchema);
    EXPECT_EQ(FailureOf({0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 'S'}, object), Cause::EndOfFile);
    EXPECT_EQ(FailureOf({1, 0x80, 7}, object), Cause::BadValue);
    EXPECT_EQ(FailureOf({2, 0, 7}, object), Cause::BadValue);

    std::string text;
    std::vector<int> words;
    EXPECT_EQ(FailureOf(Bytes(9, 0xFF), [&](Archive& ar) { ar.Field(text); }), Cause::EndOfFile);
    EXPECT_EQ(FailureOf(Bytes(9, 0xFF), [&](Archive& ar) { ar.Field(words); }), Cause::EndOfFile);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(FailureOf({2, 0, 0, 0}, [](Archive& ar) { ar.Version(1); }), Cause::BadSchema);
}

} // namespace
