#include "diagnostics/geophone/geophone_params.h"

#include "diagnostics/geophone/bounce_models.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

using std::numbers::pi;

struct Exponential {
    double amplitude = 0; // at the first sample
    double slope = 0;     // of the logarithm, per sample
    double extrapolated = 0;
};

// A straight line through the logarithms of the samples of the given sign, extrapolated `back` samples before the
// first.
std::optional<Exponential> FitLogExponential(std::span<const float> y, double back, double sign)
{
    if (y.size() < 2)
        return std::nullopt;
    double m = 0, si = 0, si2 = 0, sl = 0, sil = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (!(sign * y[i] > 0))
            continue;
        const double l = std::log(sign * y[i]);
        const auto t = static_cast<double>(i);
        m += 1, si += t, si2 += t * t, sl += l, sil += t * l;
    }
    const double d = m * si2 - si * si;
    if (m == 0 || std::abs(d) < 1e-7)
        return std::nullopt;
    const double slope = (m * sil - si * sl) / d;
    const double amplitude = std::exp((si2 * sl - si * sil) / d);
    return Exponential{amplitude, slope, amplitude * std::exp(-back * slope)};
}

// The decay B e^(-beta t) of a tail of negative samples, the earlier ones weighing more; t = first + i.
struct Decay {
    double b = 0;
    double beta = 0;
};
std::optional<Decay> WeightedLogExponential(std::span<const float> y, double first)
{
    const auto n = static_cast<double>(y.size());
    double s0 = 0, s1 = 0, s2 = 0, r0 = 0, r1 = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (!(y[i] < 0))
            continue;
        const double w = (n - i) / n, w2 = w * w;
        const double t = first + i, l = std::log(-y[i]);
        s0 += w2, s1 += w2 * t, s2 += w2 * t * t, r0 += w2 * l, r1 += w2 * t * l;
    }
    const double det = s0 * s2 - s1 * s1;
    if (det < 1e-7)
        return std::nullopt;
    const double a = (s2 * r0 - s1 * r1) / det;
    const double b = (s0 * r1 - s1 * r0) / det;
    return Decay{-std::exp(a), -b};
}

// Whether the swing comes back over zero by more than a tenth of where it started.
bool HasOvershoot(std::span<const float> y)
{
    const float largest = std::max(0.0f, *std::ranges::max_element(y));
    return largest > 0 && largest / std::abs(y[0]) > 0.1f;
}

struct Swing {
    double omega = 0;
    double alpha = 0;
    double a = 0;
};

// Three points of A sin(omega t) e^(-alpha t): the start, the trough and where it has fallen to a tenth, starting from
// the nominal frequency and a guess of the damping.
std::optional<Swing> SolveThreePoint(double y0, double y10, double t0, double tmin, double t10, double nominal,
                                     double damping, double interval)
{
    const double w0 = 2 * pi * nominal * interval;
    double omega = w0 * std::sqrt(1 - damping * damping), alpha = damping * w0;
    // Each round's values follow from omega alone, so once omega comes back to a value it had, the rounds go round
    // the same cycle until the last. A round past the repeat makes the one comparison the cycle has not yet made;
    // after it there is nothing new to find, and the rounds left are spared. The tortoise of Brent's search holds
    // omega at the last power of two.
    double tortoise = omega;
    int power = 1, length = 0;
    bool repeating = false;
    for (int round = 0; round < 1000; ++round) {
        const double q = y0 / y10 * std::sin(omega * t10) / std::sin(omega * t0);
        if (!(q > 0))
            return std::nullopt;
        const double nextAlpha = std::log(q) / (t10 - t0);
        const double nextOmega = nextAlpha * std::tan(omega * tmin);
        if (!(nextAlpha >= 0) || !(nextOmega >= 0))
            return std::nullopt;
        const bool settled = std::abs(omega - nextOmega) / omega < 1e-5 && std::abs(alpha - nextAlpha) / alpha < 1e-5;
        omega = nextOmega, alpha = nextAlpha;
        if (settled)
            return Swing{omega, alpha, 0};
        if (repeating)
            break;
        if (omega == tortoise) {
            repeating = true;
        } else if (++length == power) {
            tortoise = omega, power *= 2, length = 0;
        }
    }
    return std::nullopt;
}

// The best of a grid of common geophones through the trough of z, sampled from t0 on.
Swing DampedSineGrid(std::span<const float> z, double t0, double tmin, double ymin, double interval)
{
    constexpr std::array kFrequencies{4.0, 10.0, 14.0, 40.0};
    constexpr int kDampings = 9, kPoints = kFrequencies.size() * kDampings;
    std::array<Swing, kPoints> grid;
    // Each point's damped sine sample by sample, as a point turning and shrinking by the same step each time. All
    // points go through the samples together, which keeps every sum as it would be point by point.
    alignas(32) std::array<double, kPoints> re, im, turnRe, turnIm, sums{};
    for (int f = 0; f < static_cast<int>(kFrequencies.size()); ++f) {
        for (int step = 0; step < kDampings; ++step) {
            const int g = f * kDampings + step;
            const double damping = 0.35 + 0.05 * step;
            const double w0 = 2 * pi * kFrequencies[f] * interval;
            const double omega = w0 * std::sqrt(1 - damping * damping), alpha = damping * w0;
            const double phase = std::atan(omega / alpha) - omega * tmin;
            const double a = ymin / (std::sin(omega * tmin + phase) * std::exp(-alpha * tmin));
            const std::complex<double> swing = a * std::exp(std::complex<double>(-alpha * t0, omega * t0 + phase));
            const std::complex<double> turn = std::exp(std::complex<double>(-alpha, omega));
            grid[g] = {omega, alpha, a};
            re[g] = swing.real(), im[g] = swing.imag();
            turnRe[g] = turn.real(), turnIm[g] = turn.imag();
        }
    }
    for (const float value : z) {
        for (int g = 0; g < kPoints; ++g) {
            const double e = value - im[g];
            sums[g] += e * e;
            const double r = re[g] * turnRe[g] - im[g] * turnIm[g];
            im[g] = re[g] * turnIm[g] + im[g] * turnRe[g];
            re[g] = r;
        }
    }
    // The first point is always taken; a later one only when it is closer.
    int best = 0;
    for (int g = 1; g < kPoints; ++g)
        if (sums[g] < sums[best])
            best = g;
    return grid[best];
}

bool AllFinite(std::span<const double> values)
{
    return std::ranges::all_of(values, [](double v) { return std::isfinite(v); });
}

} // namespace

bool CGeophoneParams::SetBounceData(const BounceData& data)
{
    m_circuit = data.circuit;
    m_drive = data.drive;
    m_state = LineState::Undecided;
    m_offset = data.offset;
    const auto count = static_cast<int>(data.samples.size());
    m_ready = data.sampleInterval > 0 && data.start >= 0 && data.start < data.end && data.end < count;
    if (!m_ready)
        return false;
    m_samples.resize(count);
    std::ranges::transform(data.samples, m_samples.begin(), [&](float v) { return v * data.scale; });
    m_begin = data.start;
    m_end = data.end;
    m_sampleInterval = data.sampleInterval;
    m_nominalFrequency = data.nominalFrequency;
    m_onset = data.onset;
    if (m_onset < 0)
        m_stepAmplitude = 0;
    return true;
}

std::span<const float> CGeophoneParams::Window() const
{
    const int first = m_begin + m_offset;
    return first < m_end ? std::span<const float>(m_samples).subspan(first, m_end - first) : std::span<const float>{};
}

// The step's value at the onset, from the first half of the negative run that the fit window begins with.
bool CGeophoneParams::EstimateStepLevel()
{
    if (!m_ready || m_onset < 0)
        return false;
    const int first = m_onset + m_offset;
    if (first >= static_cast<int>(m_samples.size()))
        return false;
    const auto from = m_samples.begin() + first;
    const auto n = std::find_if(from, m_samples.end(), [](float v) { return v > 0; }) - from;
    const auto fit = FitLogExponential(std::span<const float>(&*from, n / 2), m_offset, -1);
    if (!fit)
        return false;
    m_stepAmplitude = -fit->extrapolated;
    return true;
}

bool CGeophoneParams::DecideState(bool clipped)
{
    if (clipped) {
        m_state = LineState::Open;
        return true;
    }
    if (!EstimateStepLevel())
        return false;
    m_state = StepReadsOpen() ? LineState::Open : LineState::Geophone;
    return true;
}

bool CGeophoneParams::StepReadsOpen() const
{
    return m_resistance(m_stepAmplitude / 1000, m_drive, m_differential, m_circuit) > m_openThreshold;
}

bool CGeophoneParams::EstimateStart()
{
    if (!m_ready)
        return false;
    switch (m_state) {
    case LineState::Geophone:
        if (m_fixed) {
            std::ranges::copy(*m_fixed, m_guess.begin());
            return true;
        }
        return EstimateDampedSine();
    case LineState::Open: return EstimateTwoExponentials();
    default: return false;
    }
}

// A damped sine on a decaying step, from three of its points or, when they do not agree, from a grid of geophones.
bool CGeophoneParams::EstimateDampedSine()
{
    const std::span<const float> y(m_samples);
    const int s0 = m_begin + m_offset;
    if (s0 + 1 >= m_end)
        return false;
    const int imin = static_cast<int>(std::min_element(y.begin() + s0, y.begin() + m_end) - y.begin());
    const double t0 = m_offset, tmin = imin - m_begin;
    const double y0 = y[s0], ymin = y[imin];

    int i10 = imin;
    while (i10 < m_end && !(std::abs(y[i10]) <= 0.1 * std::abs(y0)))
        ++i10;
    double y10 = i10 < m_end ? y[i10] : ymin;
    if (i10 == m_end - 1)
        return false;
    double t10 = i10 - m_begin;

    int tail = m_end;
    if (!(y[m_end] < 0)) {
        tail = i10 + 1;
        for (int k = m_end - 1; k > i10; --k) {
            if (y[k] < 0) {
                tail = k;
                break;
            }
        }
    }

    Decay step{0, 0.001};
    if (!HasOvershoot(y.subspan(imin, m_end - imin)) && tail > i10) {
        if (const auto decay = WeightedLogExponential(y.subspan(i10, tail - i10), t10))
            step = *decay;
    }
    const auto less = [&](double value, double t) { return value - step.b * std::exp(-step.beta * t); };

    // A step that outlasts the swing keeps the trace from ever coming back near 0. It is then taken from where the
    // swing has died out, four periods of the nominal geophone after the trough, and the tenth point sought on what
    // is left of the swing.
    const int settled = imin + static_cast<int>(4 / (m_nominalFrequency * m_sampleInterval));
    if (i10 == m_end && m_nominalFrequency > 0 && settled < m_end - 2) {
        if (const auto decay = WeightedLogExponential(y.subspan(settled, m_end - settled), settled - m_begin)) {
            step = *decay;
            const double first = std::abs(less(y0, t0));
            for (i10 = imin; i10 < m_end && !(std::abs(less(y[i10], i10 - m_begin)) <= 0.1 * first);)
                ++i10;
            if (i10 >= m_end - 1)
                return false;
            y10 = y[i10];
            t10 = i10 - m_begin;
        }
    }
    const double y0c = less(y0, t0), yminc = less(ymin, tmin), y10c = less(y10, t10);

    std::optional<Swing> swing;
    for (const double damping : {0.4, 0.5, 0.6, 0.7, 0.8}) {
        swing = SolveThreePoint(y0c, y10c, t0, tmin, t10, m_nominalFrequency, damping, m_sampleInterval);
        if (swing) {
            swing->a = y0c / (std::sin(swing->omega * t0) * std::exp(-swing->alpha * t0));
            break;
        }
    }
    if (!swing) {
        m_scratch.resize(m_end - s0);
        for (std::size_t i = 0; i < m_scratch.size(); ++i)
            m_scratch[i] = static_cast<float>(less(y[s0 + i], t0 + i));
        swing = DampedSineGrid(m_scratch, t0, tmin, yminc, m_sampleInterval);
    }
    m_guess = {swing->a, step.b, swing->alpha, step.beta, swing->omega};
    return AllFinite(m_guess);
}

// A fast and a slow discharge: the slow one from two points late in the window, the fast one from what is left
// before the largest sample.
bool CGeophoneParams::EstimateTwoExponentials()
{
    const std::span<const float> y(m_samples);
    const int s = m_onset + m_offset;
    const int n = m_end - s;
    if (n < 2)
        return false;
    const int imax = static_cast<int>(std::max_element(y.begin() + s, y.begin() + m_end) - y.begin());
    const int k = static_cast<int>(m_end - 0.8 * n);
    const double tk = k - s;
    double a2 = 0, slowA = 0;
    if (double{y[k]} * y[m_end] > 0) {
        a2 = std::log(y[k] / y[m_end]) / (n - tk);
        slowA = y[k] * std::exp(a2 * tk);
    }
    const auto slow = [&](int i) { return slowA * std::exp(-a2 * (i - s)); };
    int m = imax;
    while (m >= s && !(y[m] - slow(m) >= 0))
        --m;
    if (m < s)
        return false;

    m_scratch.resize(m - s);
    for (int i = 0; i < m - s; ++i)
        m_scratch[i] = static_cast<float>(y[s + i] - slow(s + i));
    double fastA = 0, a1 = 0;
    if (const auto fast = FitLogExponential(m_scratch, 0, 1)) {
        fastA = fast->amplitude, a1 = -fast->slope;
    } else {
        // Through the window's first sample and the one at m, as they stand above the slow part.
        const double y1 = y[s] - slow(s), y2 = y[m] - slow(m);
        if (y1 * y2 > 0 && m > s)
            a1 = std::log(y1 / y2) / (m - s), fastA = y1;
    }
    m_guess = {fastA * std::exp(m_offset * a1), slowA * std::exp(m_offset * a2), a1, a2, 0};
    return AllFinite(m_guess);
}

// The fit of a swing over every few samples of its window, for a start closer than the estimates. It finds nearly
// what the fit over all of them will, for a fraction of the work, and from there that fit mostly settles after its
// first step. Nothing when the window is too short to thin or the thinned fit does not come closer on the whole
// window than the estimates do.
std::optional<BounceParameters> CGeophoneParams::ThinnedFit(std::span<const float> window, const BounceParameters& p)
{
    // Sixteen samples a period of the swing as estimated, and at most every sixteenth sample.
    constexpr double kSamplesPerPeriod = 16;
    constexpr int kWidest = 16, kFewest = 100;
    const double period = p[4] > 0 ? 2 * pi / p[4] : 0;
    const int step = static_cast<int>(std::clamp(period / kSamplesPerPeriod, 1.0, double{kWidest}));
    if (step < 2 || static_cast<int>(window.size()) / step < kFewest)
        return std::nullopt;
    m_thinned.clear();
    for (std::size_t i = 0; i < window.size(); i += step)
        m_thinned.push_back(window[i]);
    BounceParameters thinned = p;
    const auto offset = static_cast<double>(m_offset);
    if (!m_solver.Run(BounceResponseWindow, FitWindow{m_thinned, offset, static_cast<double>(step)}, thinned).fitted)
        return std::nullopt;
    const FitWindow whole{window, offset, 1};
    const double closer = m_solver.SumOfSquares(BounceResponseWindow, whole, thinned);
    if (!(closer <= m_solver.SumOfSquares(BounceResponseWindow, whole, p)))
        return std::nullopt;
    return thinned;
}

bool CGeophoneParams::RunFit()
{
    const bool phone = m_state == LineState::Geophone;
    const std::span<const float> window = Window();
    const std::size_t n = phone ? 6 : 4;
    const BounceParameters guess{m_guess[0], m_guess[1], m_guess[2], m_guess[3], phone ? m_guess[4] : 0, 0};
    if (window.size() < n)
        return false;
    const FitWindow whole{window, static_cast<double>(m_offset), 1};
    const auto model = phone ? BounceResponseWindow : TwoExponentialsWindow;
    BounceParameters p = guess;
    const auto start = phone ? ThinnedFit(window, guess) : std::nullopt;
    if (start)
        p = *start;
    auto result = m_solver.Run(model, whole, std::span(p).first(n));
    if (start && !result.fitted) {
        // What the estimates would have given, had the thinned fit led astray.
        p = guess;
        result = m_solver.Run(model, whole, std::span(p).first(n));
    }
    m_parameters = p;
    m_largestResidual = result.largestResidual;
    if (!result.fitted)
        return false;
    m_stepAmplitude = phone ? p[1] : p[0] + p[1];
    if (phone)
        FoldSwing(window);
    return true;
}

// The swing begins at the release. From a poor start the fit may find the same swing a half period or more away,
// with its amplitude grown to match, which says nothing true of its peak: such a fit is brought back and refined.
void CGeophoneParams::FoldSwing(std::span<const float> window)
{
    BounceParameters p = m_parameters;
    const double alpha = p[2], omega = p[4];
    const double halves = omega > 0 ? std::round(p[5] * omega / pi) : 0;
    if (halves == 0)
        return;
    p[0] *= (std::fmod(halves, 2) == 0 ? 1 : -1) * std::exp(alpha * halves * pi / omega);
    p[5] -= halves * pi / omega;
    const auto result = m_solver.Run(BounceResponseWindow, FitWindow{window, static_cast<double>(m_offset), 1}, p);
    if (result.fitted && std::abs(p[5] * p[4]) < pi / 2) {
        m_parameters = p;
        m_largestResidual = result.largestResidual;
        m_stepAmplitude = p[1];
    }
}

// The median geophone of a spread is a good start for most of its channels, but a channel that it does not explain
// (the fit misses by a tenth of its swing) is fitted again from its own estimates, and the closer fit kept.
void CGeophoneParams::RefitFromOwnStart()
{
    if (!m_fixed || m_state != LineState::Geophone)
        return;
    const auto spec = GetSpec();
    if (spec && !(m_largestResidual > 0.1 * spec->peak))
        return;
    const auto parameters = m_parameters;
    const auto residual = m_largestResidual;
    const auto step = m_stepAmplitude;
    const bool refitted = EstimateDampedSine() && RunFit() && m_largestResidual < residual;
    if (!refitted)
        m_parameters = parameters, m_largestResidual = residual, m_stepAmplitude = step;
}

BounceResult CGeophoneParams::Estimate(bool clipped)
{
    if (!clipped && !m_resistance)
        return BounceResult::NoResistanceFunction;
    if (!DecideState(clipped) || !EstimateStart())
        return BounceResult::NotFitted;
    m_parameters = {m_guess[0], m_guess[1], m_guess[2], m_guess[3], m_guess[4], 0};
    return BounceResult::Done;
}

BounceResult CGeophoneParams::EstimateAndFit(bool clipped)
{
    if (!clipped && !m_resistance)
        return BounceResult::NoResistanceFunction;
    if (!DecideState(clipped) || !EstimateStart())
        return BounceResult::NotFitted;
    if (FitInState(clipped)) {
        RefitFromOwnStart();
        return BounceResult::Done;
    }
    if (clipped)
        return BounceResult::NotFitted;
    m_state = m_state == LineState::Geophone ? LineState::Open : LineState::Geophone;
    return EstimateStart() && FitInState(clipped) ? BounceResult::Done : BounceResult::NotFitted;
}

// A line is open only above the threshold. A strong swing can pass for the start of two exponentials whose step says
// a few thousand ohms: that is a geophone that the fit did not find, not an open line. A clipped channel has no step to
// judge by and reads open.
bool CGeophoneParams::FitInState(bool clipped)
{
    return RunFit() && (m_state == LineState::Geophone || clipped || StepReadsOpen());
}

std::optional<CGeophoneParams::Spec> CGeophoneParams::GetSpec() const
{
    const double alpha = m_parameters[2], omega = m_parameters[4];
    const double w0 = std::hypot(omega, alpha);
    if (w0 == 0)
        return std::nullopt;
    Spec spec{w0 / (2 * pi * m_sampleInterval), alpha / w0, 0};
    for (const float v : Window())
        spec.peak = std::max(spec.peak, double{std::abs(v)});
    double model = 1.0;
    if (omega != 0 && alpha != 0) {
        const double at = std::atan2(omega, alpha) / omega;
        model = std::abs(m_parameters[0] * std::sin(omega * at) * std::exp(-alpha * at));
    }
    spec.peak = std::min(spec.peak, model);
    if (spec.peak == 0)
        spec.peak = 1e-7;
    return spec;
}
