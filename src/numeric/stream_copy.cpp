// The streaming copy, a vector at a time through Highway, compiled for each instruction set and chosen when the
// program starts.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numeric/stream_copy.cpp"
#include <hwy/foreach_target.h> // includes this file once for each instruction set

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#ifndef NUMERIC_STREAM_COPY_SHARED
#define NUMERIC_STREAM_COPY_SHARED

#include "numeric/stream_copy.h"

#include <cstddef>
#include <cstdint>

#endif // NUMERIC_STREAM_COPY_SHARED

HWY_BEFORE_NAMESPACE();
namespace numeric_stream_copy {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void Copy(float* to, const float* from, std::size_t count)
{
    const hn::ScalableTag<float> d;
    const std::size_t lanes = hn::Lanes(d);
    // A streaming store takes a whole vector's aligned place; the samples before the first such place are copied one
    // by one, as are those after the last.
    std::size_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % (lanes * sizeof(float)) != 0; ++i)
        to[i] = from[i];
    for (; i + 4 * lanes <= count; i += 4 * lanes) {
        const auto a = hn::LoadU(d, from + i);
        const auto b = hn::LoadU(d, from + i + lanes);
        const auto c = hn::LoadU(d, from + i + 2 * lanes);
        const auto e = hn::LoadU(d, from + i + 3 * lanes);
        hn::Stream(a, d, to + i);
        hn::Stream(b, d, to + i + lanes);
        hn::Stream(c, d, to + i + 2 * lanes);
        hn::Stream(e, d, to + i + 3 * lanes);
    }
    for (; i + lanes <= count; i += lanes)
        hn::Stream(hn::LoadU(d, from + i), d, to + i);
    for (; i < count; ++i)
        to[i] = from[i];
    // The streaming stores are ordered with no others until this fence.
    hwy::FlushStream();
}

} // namespace HWY_NAMESPACE
} // namespace numeric_stream_copy
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace numeric_stream_copy {
HWY_EXPORT(Copy);
} // namespace numeric_stream_copy

void StreamCopy(std::span<float> to, std::span<const float> from)
{
    HWY_DYNAMIC_DISPATCH(numeric_stream_copy::Copy)(to.data(), from.data(), from.size());
}

#endif // HWY_ONCE
