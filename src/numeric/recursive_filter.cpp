#include "numeric/recursive_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace {

using Section = RecursiveFilter::Section;

constexpr int kMaxOrder = 8;
constexpr std::size_t kMaxSections = kMaxOrder / 2;

// This constant and the table are rounded on purpose: they define the filters that records are processed with.
constexpr double kTwoPi = 6.2831853;
constexpr double kButterworth[kMaxOrder + 1][kMaxOrder + 1] = {
    {1},
    {1, 1},
    {1, 1.4141, 1},
    {1, 2, 2, 1},
    {1, 2.6131, 3.4142, 2.6131, 1},
    {1, 3.2361, 5.2361, 5.2361, 3.2361, 1},
    {1, 3.8637, 7.4641, 9.1416, 7.4641, 3.8637, 1},
    {1, 4.494, 10.0978, 14.5918, 14.5918, 10.0978, 4.494, 1},
    {1, 5.1258, 13.1371, 21.8462, 25.6884, 21.8462, 13.1371, 5.1258, 1},
};

// In radians a sample; nothing when the filter is to pass everything.
std::optional<double> AngularFrequency(int sampleIntervalNs, double hz)
{
    const double sampleRate = sampleIntervalNs > 0 ? 1e9 / sampleIntervalNs : 0;
    if (hz > 0 && hz <= sampleRate / 2)
        return kTwoPi * hz / sampleRate;
    return std::nullopt;
}

int OrderFor(int rollOffDb)
{
    const double decades = std::log10(std::pow(10.0, std::clamp(rollOffDb, 1, 100) / 10.0) - 1);
    return std::clamp(static_cast<int>(decades / (2 * std::log10(2.0))) + 1, 1, kMaxOrder);
}

// Root k of the table's polynomial, by Newton's method from the exact Butterworth pole that it lies beside.
std::complex<double> PrototypePole(int order, int k)
{
    constexpr int kIterations = 8;
    std::complex<double> pole = std::polar(1.0, std::numbers::pi * (2 * k + order + 1) / (2 * order));
    for (int i = 0; i < kIterations; ++i) {
        std::complex<double> value, slope;
        for (int power = order; power >= 0; --power) {
            slope = slope * pole + value;
            value = value * pole + kButterworth[order][power];
        }
        pole -= value / slope;
    }
    return pole;
}

enum class Cut { High, Low };

// `factor` is a factor of the prototype polynomial, of degree 1 or 2; w the pre-warped cut.
Section DesignSection(std::span<const double> factor, double w, Cut cut)
{
    const std::size_t terms = factor.size(), degree = terms - 1;
    std::array<double, 3> den{}, num{};
    for (std::size_t i = 0; i < terms; ++i) {
        if (cut == Cut::High)
            den[i] = factor[i] / std::pow(w, i);
        else
            den[degree - i] = factor[i] * std::pow(w, i);
    }
    num[cut == Cut::High ? 0 : degree] = factor[0];

    Section section;
    BilinearTransform({den.data(), terms}, {num.data(), terms}, {section.feedback, terms},
                      {section.feedForward, terms});
    return section;
}

RecursiveFilter DesignButterworth(int sampleIntervalNs, double cutHz, int rollOffDb, Cut cut)
{
    const auto angle = AngularFrequency(sampleIntervalNs, cutHz);
    if (!angle)
        return {};
    const double w = std::tan(*angle * 0.5);
    const int order = OrderFor(rollOffDb);

    std::vector<Section> sections;
    for (int k = 0; k < order / 2; ++k) {
        const std::complex<double> pole = PrototypePole(order, k);
        sections.push_back(DesignSection(std::array{std::norm(pole), -2 * pole.real(), 1.0}, w, cut));
    }
    if (order % 2 != 0)
        sections.push_back(DesignSection(std::array{1.0, 1.0}, w, cut));
    return {order, std::move(sections)};
}

// The count is a template argument so that every section's state stays in registers.
template <std::size_t Count>
void RunSections(const std::vector<Section>& design, std::span<const float> in, std::span<float> out)
{
    // Over a silent stretch the state would decay into subnormal numbers, which are many times slower.
    constexpr std::size_t kFlushEvery = 128;
    constexpr double kNegligible = 1e-100;

    std::array<Section, Count> sections;
    std::copy_n(design.begin(), Count, sections.begin());
    std::array<double, Count> next{}, afterNext{};
    for (std::size_t start = 0; start < in.size(); start += kFlushEvery) {
        const std::size_t end = std::min(start + kFlushEvery, in.size());
        for (std::size_t i = start; i < end; ++i) {
            double x = in[i];
#pragma GCC unroll 4
            for (std::size_t k = 0; k < Count; ++k) {
                const Section& s = sections[k];
                const double y = s.feedForward[0] * x + next[k];
                next[k] = (s.feedForward[1] * x + afterNext[k]) + s.feedback[1] * y;
                afterNext[k] = s.feedForward[2] * x + s.feedback[2] * y;
                x = y;
            }
            out[i] = static_cast<float>(x);
        }
        for (std::size_t k = 0; k < Count; ++k) {
            if (std::abs(next[k]) + std::abs(afterNext[k]) < kNegligible)
                next[k] = afterNext[k] = 0;
        }
    }
}

// The coefficients of the sum of analog[k] (1 - 1/z)^k (1 + 1/z)^(order - k).
void SubstituteBilinear(std::span<const double> analog, std::span<double> digital)
{
    std::ranges::fill(digital, 0);
    std::vector<double> term(analog.size());
    for (std::size_t k = 0; k < analog.size(); ++k) {
        std::ranges::fill(term, 0);
        term[0] = analog[k];
        for (std::size_t factor = 1; factor < analog.size(); ++factor) {
            for (std::size_t j = factor; j > 0; --j)
                term[j] += factor <= k ? -term[j - 1] : term[j - 1];
        }
        std::ranges::transform(digital, term, digital.begin(), std::plus{});
    }
}

} // namespace

RecursiveFilter::RecursiveFilter(int order, std::vector<Section> sections)
    : m_order(order), m_sections(std::move(sections))
{
    if (m_sections.size() > kMaxSections)
        throw std::invalid_argument("A recursive filter has at most four sections");
}

void RecursiveFilter::Apply(std::span<const float> in, std::span<float> out) const
{
    constexpr std::array kRunners = {RunSections<1>, RunSections<2>, RunSections<3>, RunSections<kMaxSections>};
    if (!m_sections.empty())
        kRunners[m_sections.size() - 1](m_sections, in, out);
    else if (in.data() != out.data())
        std::ranges::copy(in, out.begin());
}

RecursiveFilter DesignHighCutFilter(int sampleIntervalNs, double cutHz, int rollOffDb)
{
    return DesignButterworth(sampleIntervalNs, cutHz, rollOffDb, Cut::High);
}

RecursiveFilter DesignLowCutFilter(int sampleIntervalNs, double cutHz, int rollOffDb)
{
    return DesignButterworth(sampleIntervalNs, cutHz, rollOffDb, Cut::Low);
}

RecursiveFilter DesignNotchFilter(int sampleIntervalNs, double notchHz)
{
    const auto angle = AngularFrequency(sampleIntervalNs, notchHz);
    if (!angle)
        return {};
    const double c = std::cos(*angle);
    return {2, {Section{.feedback = {1, 1.8 * c, -0.81}, .feedForward = {1, -2 * c, 1}}}};
}

void BilinearTransform(std::span<const double> analogDen, std::span<const double> analogNum, std::span<double> feedback,
                       std::span<double> feedForward)
{
    SubstituteBilinear(analogDen, feedback);
    SubstituteBilinear(analogNum, feedForward);
    const double leading = feedback[0];
    for (double& value : feedForward)
        value /= leading;
    for (double& value : feedback)
        value /= -leading;
    feedback[0] = 1;
}
