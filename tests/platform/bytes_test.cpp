#include "platform/bytes.h"

#include "platform/text.h"

#include <gtest/gtest.h>

TEST(Bytes, FieldsHaveTheirOrderAndPlace)
{
    ByteWriter out(std::endian::big);
    out.U16(0x0102).Seek(4).F32(1.0f).Text("abc", 2).WriteArray(std::array<std::int16_t, 2>{-2, 3});
    out.SetOrder(std::endian::little);
    out.Seek(2).U16(0x0304);
    EXPECT_EQ(out.Data(), (Bytes{1, 2, 4, 3, 0x3F, 0x80, 0, 0, 'a', 'b', 0xFF, 0xFE, 0, 3}));

    ByteReader in(out.Data(), std::endian::big);
    EXPECT_EQ(in.Seek(4).F32(), 1.0f);
    EXPECT_EQ(in.Text(2), "ab");
    std::vector<std::int16_t> values(2);
    in.ReadArray(values);
    EXPECT_EQ(values, (std::vector<std::int16_t>{-2, 3}));
    EXPECT_TRUE(in.Ok());
}

TEST(Bytes, AReadPastTheEndFailsForGood)
{
    const Bytes three{1, 2, 3};
    ByteReader in(three);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.Seek(0).U8(), 0u);
    EXPECT_FALSE(in.Ok());
    EXPECT_FALSE(ByteReader(three).Skip(1).Skip(SIZE_MAX).Ok());
}

TEST(Text, EveryCharacterSurvivesUtf8)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
    EXPECT_EQ(ToUtf8("\xB5\x80"), "µ€");
    EXPECT_EQ(FromUtf8("Ωa\xC3"), "?a?");
}
