#include "diagnostics/geophone/nonlinear_fit.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>

namespace {

struct Context {
    FitModel model;
    const FitWindow* window;
    std::span<double> values;
    std::span<double> jacobian;
};

// The residuals y - F(t) (flag 1), the Jacobian's row flag - 2 of them (flag 2 and up), or a look at each iteration's
// parameters (flag 0).
int Residuals(void* p, int m, int n, const double* x, double* fvec, double* fjrow, int iflag)
{
    const auto& [model, window, values, jacobian] = *static_cast<const Context*>(p);
    const std::span<const double> parameters(x, n);
    if (iflag == 0)
        return std::ranges::all_of(parameters, [](double v) { return std::isfinite(v); }) ? 0 : -1;
    if (iflag == 1) {
        model(parameters, window->first, window->step, values, {});
        for (int i = 0; i < m; ++i)
            fvec[i] = window->samples[i] - values[i];
        return 0;
    }
    // The solver asks for the rows in turn, all at the same parameters: the whole Jacobian comes with the first.
    const int row = iflag - 2;
    if (row == 0)
        model(parameters, window->first, window->step, values, jacobian);
    for (int j = 0; j < n; ++j)
        fjrow[j] = -jacobian[static_cast<std::size_t>(row) * n + j];
    return 0;
}

void Fit(std::vector<double>& v, std::size_t size)
{
    if (v.size() < size)
        v.resize(size);
}

} // namespace

void NonlinearFit::Allocate(int n, int m)
{
    Fit(m_fvec, m);
    Fit(m_wa4, m);
    Fit(m_fjac, static_cast<std::size_t>(n) * n); // lmstr keeps only the upper triangle, n by n
    for (auto* v : {&m_diag, &m_qtf, &m_wa1, &m_wa2, &m_wa3})
        Fit(*v, n);
    if (m_ipvt.size() < static_cast<std::size_t>(n))
        m_ipvt.resize(n);
}

NonlinearFit::Result NonlinearFit::Run(FitModel model, const FitWindow& window, std::span<double> parameters)
{
    const int n = static_cast<int>(parameters.size());
    const int m = static_cast<int>(window.samples.size());
    if (m < n || n == 0)
        return {};
    Allocate(n, m);
    Fit(m_values, m);
    Fit(m_jacobian, static_cast<std::size_t>(m) * n);
    Context context{model, &window, std::span(m_values).first(m),
                    std::span(m_jacobian).first(static_cast<std::size_t>(m) * n)};
    int nfev = 0, njev = 0;
    const int info =
        lmstr(Residuals, &context, m, n, parameters.data(), m_fvec.data(), m_fjac.data(), n, settings.ftol,
              settings.xtol, settings.gtol, settings.maxfev, m_diag.data(), settings.mode, settings.factor, 1, &nfev,
              &njev, m_ipvt.data(), m_qtf.data(), m_wa1.data(), m_wa2.data(), m_wa3.data(), m_wa4.data());
    Result result{.info = info};
    result.fitted = info > 0 && info != 5 && std::ranges::all_of(parameters, [](double v) { return std::isfinite(v); });
    double largest = 0;
    for (int i = 0; i < m; ++i)
        largest = std::max(largest, std::abs(m_fvec[i]));
    result.largestResidual = static_cast<float>(largest);
    return result;
}

double NonlinearFit::SumOfSquares(FitModel model, const FitWindow& window, std::span<const double> parameters)
{
    const std::size_t m = window.samples.size();
    Fit(m_values, m);
    const std::span<double> values = std::span(m_values).first(m);
    model(parameters, window.first, window.step, values, {});
    double sum = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double r = window.samples[i] - values[i];
        sum += r * r;
    }
    return sum;
}
