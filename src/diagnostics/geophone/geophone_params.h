#pragma once

// One channel's answer to the bounce test, fitted: whether a geophone hangs on the line, and if so its natural
// frequency, damping and swing. Times are in samples from the onset, the sample at which the release shows, and rates
// are per sample; only the conversion to hertz uses the sample interval.

#include "diagnostics/geophone/bounce_circuit.h"
#include "diagnostics/geophone/nonlinear_fit.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

enum class LineState { Undecided = -1, Geophone = 0, Open = 1 };

enum class BounceResult {
    Done = 1,
    NoResistanceFunction = -1,
    NotFitted = -2, // no starting values, too few samples, or no fit in either state
};

struct BounceData {
    std::span<const float> samples; // the trace as recorded
    int start = 0;                  // the onset
    int end = 0;                    // the window ends before this sample
    double sampleInterval = 0;      // seconds
    double nominalFrequency = 0;    // the geophone's as given, Hz
    int onset = -1;                 // negative when there is none
    float scale = 1;                // to millivolts
    int offset = 0;                 // samples after the onset at which the fit begins
    double drive = 1;               // volts
    BounceCircuitOhms circuit;
};

using ResistanceFunction = double (*)(double stepVolts, double drive, bool differential,
                                      const BounceCircuitOhms& circuit);

class CGeophoneParams {
public:
    explicit CGeophoneParams(bool differential) : m_differential(differential) {}

    void SetOpenThreshold(double ohms) { m_openThreshold = ohms; }
    void SetResistanceFunction(ResistanceFunction function) { m_resistance = function; }
    // False, and not ready, when the window or the interval cannot be read.
    bool SetBounceData(const BounceData& data);
    // A, B, alpha, beta and omega to start from instead of the channel's own estimates; nullopt for the estimates.
    void SetFixedSolution(std::optional<std::array<float, 5>> solution) { m_fixed = solution; }

    // Decides the state and takes the starting values as the fit.
    BounceResult Estimate(bool clipped);
    // Decides the state, estimates and fits; a fit that fails is tried once more in the other state.
    BounceResult EstimateAndFit(bool clipped);

    struct State {
        LineState state = LineState::Undecided;
        std::array<double, 5> start{}; // A, B, alpha, beta, omega; for an open line A1, A2, a1, a2
    };
    State GetState() const { return {m_state, m_guess}; }

    struct Fit {
        BounceParameters parameters{}; // A, B, alpha, beta, omega, ts; for an open line A1, A2, a1, a2
        float largestResidual = 0;     // millivolts
    };
    Fit GetFit() const { return {m_parameters, m_largestResidual}; }

    struct Spec {
        double frequency = 0; // Hz
        double damping = 0;
        double peak = 0; // millivolts
    };
    // Nothing when the fit found no swing.
    std::optional<Spec> GetSpec() const;

    // The step's value at the onset, millivolts; negative for the falling step the release gives.
    double StepAmplitude() const { return m_stepAmplitude; }

private:
    std::span<const float> Window() const;
    bool EstimateStepLevel();
    bool DecideState(bool clipped);
    // Whether the step amplitude comes from a line above the open threshold.
    bool StepReadsOpen() const;
    bool EstimateStart();
    bool EstimateDampedSine();
    bool EstimateTwoExponentials();
    bool RunFit();
    bool FitInState(bool clipped);
    std::optional<BounceParameters> ThinnedFit(std::span<const float> window, const BounceParameters& p);
    void FoldSwing(std::span<const float> window);
    void RefitFromOwnStart();

    std::vector<float> m_samples; // millivolts
    std::vector<float> m_scratch; // what is left of the window once a part of the model is taken off
    std::vector<float> m_thinned; // every few samples of the window
    int m_begin = 0, m_end = 0, m_onset = -1, m_offset = 10;
    double m_sampleInterval = 1, m_nominalFrequency = 0;
    bool m_ready = false;
    std::array<double, 5> m_guess{}; // the starting values
    LineState m_state = LineState::Undecided;
    double m_openThreshold = 20000;
    NonlinearFit m_solver;
    BounceParameters m_parameters{};
    float m_largestResidual = 0;
    double m_stepAmplitude = 0;
    double m_drive = 1;
    BounceCircuitOhms m_circuit;
    std::optional<std::array<float, 5>> m_fixed;
    bool m_differential = true;
    ResistanceFunction m_resistance = nullptr;
};
