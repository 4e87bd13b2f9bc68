#include "numeric/stream_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The copy is whole and bit for bit, NaNs and negative zeros too, whatever the alignment of either end and however
// many samples are left before the first whole vector and after the last; the samples after it stay as they were.
TEST(StreamCopy, CopiesEverySampleBitForBitAndNothingMore)
{
    constexpr std::size_t kRoom = 4096;
    std::vector<float> from(kRoom);
    for (std::size_t i = 0; i < kRoom; ++i)
        from[i] = static_cast<float>(i) * 0.75f - 100.0f;
    from[5] = std::nanf("0x2a");
    from[70] = -0.0f;
    struct Case {
        std::size_t toOffset, fromOffset, count;
    };
    for (const Case c : {Case{0, 0, 0}, Case{0, 0, 1}, Case{3, 0, 7}, Case{0, 0, 16}, Case{1, 1, 63}, Case{5, 2, 64},
                         Case{7, 11, 1000}, Case{0, 3, 2048}, Case{15, 0, 3000}, Case{16, 16, 4000}}) {
        std::vector<float> to(kRoom + 32, 1.5f);
        StreamCopy(std::span(to).subspan(c.toOffset), std::span<const float>(from).subspan(c.fromOffset, c.count));
        EXPECT_EQ(std::memcmp(to.data() + c.toOffset, from.data() + c.fromOffset, c.count * sizeof(float)), 0)
            << c.toOffset << " " << c.fromOffset << " " << c.count;
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (i < c.toOffset || i >= c.toOffset + c.count) {
                ASSERT_EQ(to[i], 1.5f) << "sample " << i << " of " << c.toOffset << " " << c.fromOffset << " "
                                       << c.count;
            }
        }
    }
}
