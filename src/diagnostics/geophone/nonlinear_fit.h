#pragma once

// Levenberg-Marquardt least squares of a model to the samples of a window, keeping its work arrays from one channel
// to the next.

#include <span>
#include <vector>

// The stretch of samples that a fit reads: sample i lies at time first + i * step.
struct FitWindow {
    std::span<const float> samples;
    double first = 0;
    double step = 1;
};

// A model's values over the window, and, when `jacobian` is not empty, each sample's derivatives by the parameters,
// row after row.
using FitModel = void (*)(std::span<const double> parameters, double first, double step, std::span<double> values,
                          std::span<double> jacobian);

class NonlinearFit {
public:
    struct Settings {
        double ftol = 3.4527e-4; // the square root of single precision's epsilon
        double xtol = 3.4527e-4;
        double gtol = 0;
        int maxfev = 100;
        int mode = 1;
        double factor = 100;
    };

    struct Result {
        bool fitted = false;
        int info = 0; // the solver's own: 0 improper input, 5 too many evaluations, negative when stopped
        float largestResidual = 0;
    };

    // Refines `parameters` in place. A parameter that turns into no number stops the fit, which then fails.
    Result Run(FitModel model, const FitWindow& window, std::span<double> parameters);
    // The sum of the squared residuals of the model over the window.
    double SumOfSquares(FitModel model, const FitWindow& window, std::span<const double> parameters);

    Settings settings;

private:
    void Allocate(int n, int m);

    std::vector<double> m_fvec, m_fjac, m_diag, m_qtf, m_wa1, m_wa2, m_wa3, m_wa4;
    std::vector<double> m_values, m_jacobian; // the model's, for the solver's callback
    std::vector<int> m_ipvt;
};
