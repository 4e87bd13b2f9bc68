#include "sim/boards/physics/bounce.h"

#include "sim/boards/physics/random.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace sim {
namespace {

using std::numbers::pi;

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr int kStepsPerSample = 32;

double Parallel(double a, double b)
{
    return a == kInfinite ? b : b == kInfinite ? a : a * b / (a + b);
}

bool HasPhone(const LineUnderTest& line)
{
    return line.fault == LineFault::None || line.fault == LineFault::Leaky;
}

// The resistance of what hangs on the pair, not counting its insulation.
double LoadOhms(const LineUnderTest& line)
{
    switch (line.fault) {
    case LineFault::Resistor: return line.resistorOhms;
    case LineFault::Open:
    case LineFault::Dead: return kInfinite;
    default: return line.phone.resistance;
    }
}

// The coil and its spring after the release, with the coupling capacitor's charge. SI units.
struct Swing {
    double x = 0;        // displacement, metres
    double v = 0;        // velocity
    double coupling = 0; // volts across the coupling capacitor
};

class Motion {
public:
    Motion(const LineUnderTest& line, double shuntOhms, double couplingHertz)
        : m_shunt(shuntOhms), m_coil(line.phone.resistance), m_g(line.phone.sensitivity * 100),
          m_mass(line.phone.mass / 1000), m_omega(2 * pi * line.phone.frequency), m_damping(line.phone.damping),
          m_tau(1 / (2 * pi * couplingHertz))
    {}

    // The pair's voltage: the coil's EMF less what its own resistance drops driving the shunt.
    double Terminal(const Swing& s) const { return m_g * s.v * m_shunt / (m_shunt + m_coil); }

    Swing Rate(const Swing& s, double terminal) const
    {
        const double current = -terminal / m_shunt; // into the coil's positive end
        const double force = -m_mass * m_omega * m_omega * s.x - 2 * m_damping * m_mass * m_omega * s.v + m_g * current;
        return {s.v, force / m_mass, (terminal - s.coupling) / m_tau};
    }

    double Tau() const { return m_tau; }
    double G() const { return m_g; }
    double Stiffness() const { return m_mass * m_omega * m_omega; }

private:
    double m_shunt, m_coil, m_g, m_mass, m_omega, m_damping, m_tau;
};

Swing Add(const Swing& a, const Swing& rate, double h)
{
    return {a.x + h * rate.x, a.v + h * rate.v, a.coupling + h * rate.coupling};
}

} // namespace

double BounceCircuit::OpenVolts() const
{
    const double first = rb / (ra + rb);
    return differential ? drive / 2 * (first + rd / (rc + rd)) : drive * first;
}

double BounceCircuit::TappedVolts() const
{
    const double loaded = rb * tapOhms / (rb + tapOhms);
    const double first = loaded / (ra + loaded);
    return differential ? drive / 2 * (first + rd / (rc + rd)) : drive * first;
}

double BounceCircuit::SourceOhms() const
{
    return ra * rb / (ra + rb) + rc * rd / (rc + rd);
}

BounceTruth ExpectedBounce(const BounceCircuit& circuit, const LineUnderTest& line)
{
    BounceTruth truth{.resistance = Parallel(LoadOhms(line), line.leakOhms)};
    if (HasPhone(line)) {
        const Geophone& phone = line.phone;
        const double g = phone.sensitivity * 100;
        const double shunt = Parallel(circuit.SourceOhms(), line.leakOhms);
        const double loop = phone.resistance + shunt;
        truth.frequency = phone.frequency;
        truth.damping = phone.damping + g * g / (2 * phone.mass / 1000 * 2 * pi * phone.frequency * loop);
        truth.sensitivity = phone.sensitivity * std::sqrt(shunt / loop);
    }
    return truth;
}

std::complex<double> LineImpedance(const LineUnderTest& line, double hertz)
{
    using namespace std::complex_literals;
    const double omega = 2 * pi * std::max(hertz, 1e-6);
    std::complex<double> admittance = 1 / line.leakOhms;
    if (HasPhone(line)) {
        // The coil's EMF answers its current through the moving mass on its spring and damper.
        const Geophone& phone = line.phone;
        const double g = phone.sensitivity * 100, mass = phone.mass / 1000, natural = 2 * pi * phone.frequency;
        const std::complex<double> mechanical =
            mass * (1i * omega + 2 * phone.damping * natural + natural * natural / (1i * omega));
        admittance += 1.0 / (phone.resistance + g * g / mechanical);
    } else if (line.fault == LineFault::Resistor) {
        admittance += 1 / line.resistorOhms;
    } else {
        admittance += 1i * omega * line.cableFarads;
    }
    return 1.0 / admittance;
}

std::complex<double> DrivenShare(const BounceCircuit& circuit, const LineUnderTest& line, double hertz)
{
    if (line.fault == LineFault::Dead)
        return 0;
    const std::complex<double> z = LineImpedance(line, hertz);
    return z / (z + circuit.SourceOhms()) * circuit.OpenVolts() / circuit.drive;
}

std::vector<double> LeakageShares(const BounceCircuit& circuit, std::span<const LineUnderTest> lines)
{
    // Leg one's divider loads each pair as a source of E1 behind Ra, with Rb to the board's ground; the return is
    // driven from E2 behind Rc, with Rd to the ground, and collects every pair's leak current. With a pair at v and
    // the return at g: E1 = k v + Ra (v - g) / R, k = 1 + Ra/Rb, and g (1/Rc + 1/Rd) = E2/Rc + mean((v - g)/R), each
    // input having its own return leg into the common node.
    const double e1 = circuit.differential ? circuit.drive / 2 : circuit.drive;
    const double e2 = circuit.differential ? -circuit.drive / 2 : 0;
    const double k = 1 + circuit.ra / circuit.rb, c = circuit.rd / (circuit.rc + circuit.rd);
    double w = 0;
    for (const LineUnderTest& line : lines)
        w += 1 / (k * line.groundOhms + circuit.ra);
    w /= std::max<std::size_t>(lines.size(), 1);
    const double g = c * (e2 + circuit.rc * w * e1) / (1 + c * circuit.rc * k * w);
    std::vector<double> shares;
    for (const LineUnderTest& line : lines)
        shares.push_back(
            line.fault == LineFault::Dead ? 0 : (e1 - k * g) / (k + circuit.ra / line.groundOhms) / circuit.drive);
    return shares;
}

Trace BounceTrace(const BounceCircuit& circuit, const LineUnderTest& line, const BounceRecording& recording,
                  std::uint64_t seed)
{
    Trace trace(recording.length);
    Random random{static_cast<std::int64_t>(seed), 0xB0CE};
    const auto noise = [&] { return static_cast<float>(recording.noiseMillivolts * random.Normal()); };
    if (line.fault == LineFault::Dead) {
        for (float& sample : trace)
            sample = noise();
        return trace;
    }

    // Held long enough for the coupling capacitor to charge to the line's voltage, so the board reads 0 until the
    // drive lets go.
    const double seen = Parallel(LoadOhms(line), line.leakOhms);
    const double held = circuit.OpenVolts() * seen / (seen + circuit.SourceOhms());
    const double shunt = Parallel(circuit.SourceOhms(), line.leakOhms);
    const Motion motion(line, shunt, recording.couplingHertz);
    const bool phone = HasPhone(line);
    Swing swing{.coupling = held};
    if (phone)
        swing.x = motion.G() * held / line.phone.resistance / motion.Stiffness();

    // Without a coil across it the pair's capacitance holds the voltage for a moment, and the dividers drain it.
    const double drain = phone || line.fault == LineFault::Resistor ? 0 : shunt * line.cableFarads;
    const auto terminal = [&](const Swing& s, double since) {
        if (phone)
            return motion.Terminal(s);
        return drain > 0 ? held * std::exp(-since / drain) : 0.0;
    };

    const double dt = 1 / recording.rate;
    const double release = recording.release * dt;
    double now = release;
    for (int i = 0; i < recording.length; ++i) {
        const double at = i * dt;
        if (at < release) {
            trace[i] = noise();
            continue;
        }
        const int steps = std::max(1, static_cast<int>(std::ceil((at - now) / dt * kStepsPerSample)));
        const double h = (at - now) / steps;
        for (int step = 0; step < steps; ++step) {
            const double t = now - release;
            const auto rate = [&](const Swing& s, double since) { return motion.Rate(s, terminal(s, since)); };
            const Swing k1 = rate(swing, t);
            const Swing k2 = rate(Add(swing, k1, h / 2), t + h / 2);
            const Swing k3 = rate(Add(swing, k2, h / 2), t + h / 2);
            const Swing k4 = rate(Add(swing, k3, h), t + h);
            swing = {swing.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
                     swing.v + h / 6 * (k1.v + 2 * k2.v + 2 * k3.v + k4.v),
                     swing.coupling + h / 6 * (k1.coupling + 2 * k2.coupling + 2 * k3.coupling + k4.coupling)};
            now += h;
        }
        trace[i] = static_cast<float>(1000 * (terminal(swing, at - release) - swing.coupling)) + noise();
    }
    return trace;
}

} // namespace sim
