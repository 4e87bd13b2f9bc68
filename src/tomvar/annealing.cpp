#include "tomvar/annealing.h"

#include "tomvar/travel_times.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kTrialIterations = 1000;
constexpr int kFinalIterations = 1'000'000;
constexpr float kFinalStartTemperature = 1000;
constexpr int kIterationsPerDecade = 1000;
constexpr int kIterationsPerHalving = 10'000;
// From here on a block is never slower than what lies above it.
constexpr int kNoReversalsFrom = 35'000;
constexpr int kPatience = 14'000;
constexpr int kHistorySize = 15;

// The decades by which the final run cools when this temperature does best. They are trunc(log10(1000 / T) + 1) of the
// single-precision T, which is why 5 and 7 are missing.
struct Trial {
    float temperature;
    int decades;
};
constexpr Trial kTrials[] = {{1000, 1},  {100, 2},    {10, 3},      {1, 4},       {0.1f, 4},
                             {0.01f, 6}, {0.001f, 6}, {0.0001f, 8}, {0.00001f, 9}};
constexpr int kDecadesWithoutTrial = 3;

// The later a run settled, the more of its last models are averaged.
int ModelsToAverage(int lastAcceptance)
{
    constexpr std::pair<int, int> kSteps[] = {{15'000, 2}, {50'000, 3}, {110'000, 5}, {150'000, 10}};
    for (const auto& [upTo, models] : kSteps)
        if (lastAcceptance <= upTo)
            return models;
    return kHistorySize;
}

class Annealing {
public:
    Annealing(const Survey& survey, float temperature);

    // The mean misfit of the models accepted at a constant temperature, if any was.
    std::optional<float> RunTrial();
    Model RunFinal(int decades);

private:
    bool Iterate(int iteration);
    std::pair<int, int> DrawRange(int size);
    void Perturb(int iteration);
    void Smooth();
    void CopyBorders();
    void Bound();
    float Misfit();
    void Accept(float misfit);
    void Reject();
    void Cool(int iteration, int decades);
    void SettleOnMean(int models);

    const Survey& m_survey;
    const Grid m_grid;
    const float m_leastSlowness;
    const float m_mostSlowness;
    float m_temperature;
    AnnealingRandom m_random;
    TravelTimes m_travelTimes;

    std::vector<float> m_cellTime; // slowness times h of the model being judged
    std::vector<float> m_working;  // the slownesses that blocks are written into
    std::vector<float> m_proposal; // those, smoothed and bounded
    std::vector<float> m_previousCellTime;
    std::vector<float> m_times;
    float m_blockSlowness = 0;
    float m_misfit = 0;

    Model m_accepted;
    std::array<std::vector<float>, kHistorySize> m_history; // a ring of the velocities accepted last
    int m_newest = 0;
};

Annealing::Annealing(const Survey& survey, float temperature)
    : m_survey(survey), m_grid(survey.grid), m_leastSlowness(1 / survey.highestVelocity),
      m_mostSlowness(1 / survey.lowestVelocity), m_temperature(temperature), m_travelTimes(m_grid),
      m_times(survey.picks.size())
{
    const auto velocity = static_cast<float>(
        survey.highestVelocity - AnnealingRandom().Next() * (survey.highestVelocity - survey.lowestVelocity));
    m_accepted = {std::vector(m_grid.Cells(), velocity), m_times};
    m_previousCellTime = m_cellTime = std::vector(m_grid.Cells(), m_grid.h / velocity);
    m_proposal = m_working = std::vector(m_grid.Cells(), 1 / velocity);
}

std::optional<float> Annealing::RunTrial()
{
    float sum = 0;
    int accepted = 0;
    for (int iteration = 0; iteration < kTrialIterations; ++iteration) {
        if (Iterate(iteration)) {
            sum += m_misfit;
            ++accepted;
        }
    }
    return accepted ? std::optional(sum / static_cast<float>(accepted)) : std::nullopt;
}

Model Annealing::RunFinal(int decades)
{
    m_history.fill(m_accepted.velocity);
    for (int iteration = 0, lastAcceptance = 1; iteration < kFinalIterations; ++iteration) {
        Cool(iteration, decades);
        if (Iterate(iteration)) {
            lastAcceptance = iteration;
            m_newest = (m_newest + 1) % kHistorySize;
            m_history[m_newest] = m_accepted.velocity;
        } else if (iteration - lastAcceptance > kPatience) {
            SettleOnMean(ModelsToAverage(lastAcceptance));
            break;
        }
    }
    return m_accepted;
}

// True when a new model was accepted. Iteration 0 only measures the start model.
bool Annealing::Iterate(int iteration)
{
    if (iteration > 0)
        Perturb(iteration);
    Smooth();
    CopyBorders();
    Bound();
    m_previousCellTime.swap(m_cellTime);
    std::ranges::transform(m_proposal, m_cellTime.begin(), [h = m_grid.h](float slowness) { return slowness * h; });

    const float misfit = Misfit();
    if (iteration == 0)
        m_misfit = misfit;
    // A change that no ray feels stays in the model, uncounted.
    if (misfit == m_misfit)
        return false;

    const double scale = static_cast<double>(misfit) - 1e-10f;
    const double exponent = (static_cast<double>(m_misfit) - misfit) / (scale * scale * m_temperature);
    if (misfit < m_misfit || std::exp(exponent) > m_random.Next()) {
        Accept(misfit);
        return true;
    }
    Reject();
    return false;
}

// The first and one past the last of some of the columns or rows.
std::pair<int, int> Annealing::DrawRange(int size)
{
    for (;;) {
        const int first = static_cast<int>(m_random.Next() * size);
        if (const int count = static_cast<int>(m_random.Next() * (size - first + 1)))
            return {first, first + count};
    }
}

void Annealing::Perturb(int iteration)
{
    m_blockSlowness = static_cast<float>(m_random.Next() * (m_mostSlowness - m_leastSlowness) + m_leastSlowness);
    const auto [left, right] = DrawRange(m_grid.nx);
    const auto [top, bottom] = DrawRange(m_grid.nz);
    for (int row = top; row < bottom; ++row) {
        const bool heldToAbove = iteration >= kNoReversalsFrom && row > 0;
        for (int cell = m_grid.Index(row, left); cell < m_grid.Index(row, right); ++cell)
            m_working[cell] = heldToAbove ? std::min(m_blockSlowness, m_working[cell - m_grid.nx]) : m_blockSlowness;
    }
}

// Each cell becomes the mean of its neighbours, itself left out.
void Annealing::Smooth()
{
    const int nx = m_grid.nx, nz = m_grid.nz;
    for (int row = 0; row < nz; ++row) {
        const bool up = row > 0, down = row < nz - 1;
        const float* working = &m_working[m_grid.Index(row, 0)];
        float* proposal = &m_proposal[m_grid.Index(row, 0)];
        const auto mean = [=](int column, bool left, bool right) {
            const float sum = (up ? working[column - nx] : 0) + (down ? working[column + nx] : 0) +
                              (left ? working[column - 1] : 0) + (right ? working[column + 1] : 0);
            return sum / static_cast<float>(up + down + left + right);
        };
        proposal[0] = mean(0, false, true);
        for (int column = 1; column < nx - 1; ++column)
            proposal[column] = mean(column, true, true);
        proposal[nx - 1] = mean(nx - 1, true, false);
    }
}

// Few rays reach the sides and the bottom, so those follow the cells further in.
void Annealing::CopyBorders()
{
    const int nx = m_grid.nx, nz = m_grid.nz;
    for (int row = 0; row < nz; ++row) {
        float* cells = &m_proposal[m_grid.Index(row, 0)];
        cells[0] = cells[1] = cells[2];
        cells[nx - 1] = cells[nx - 2] = cells[nx - 3];
    }
    for (const int row : {nz - 2, nz - 1})
        std::copy_n(&m_proposal[m_grid.Index(nz - 3, 0)], nx, &m_proposal[m_grid.Index(row, 0)]);
}

// Holds each cell within the bounds, and within a factor of 2 of the cells above it and to its left.
void Annealing::Bound()
{
    const auto near = [](float slowness, float neighbour) {
        return std::max(std::min(slowness, 2 * neighbour), 0.5f * neighbour);
    };
    for (float& slowness : m_proposal)
        slowness = slowness < m_leastSlowness || slowness > m_mostSlowness ? m_blockSlowness : slowness;
    for (int row = 0; row < m_grid.nz; ++row) {
        float* cells = &m_proposal[m_grid.Index(row, 0)];
        for (int column = 0; row > 0 && column < m_grid.nx; ++column)
            cells[column] = near(cells[column], cells[column - m_grid.nx]);
        for (int column = 1; column < m_grid.nx; ++column)
            cells[column] = near(cells[column], cells[column - 1]);
    }
}

// The mean squared difference between the picks and the first arrivals through the cell times.
float Annealing::Misfit()
{
    m_travelTimes.SetCellTimes(m_cellTime);
    float sum = 0;
    for (const Source& source : m_survey.sources) {
        m_travelTimes.Compute(source.position);
        for (float* time = m_times.data() + source.firstPick; const Pick& pick : m_survey.PicksOf(source)) {
            *time = m_travelTimes.AtReceiver(pick.position).value_or(*time);
            sum += (*time - pick.time) * (*time - pick.time);
            ++time;
        }
    }
    return sum / static_cast<float>(m_times.size());
}

void Annealing::Accept(float misfit)
{
    m_misfit = misfit;
    std::ranges::transform(m_cellTime, m_accepted.velocity.begin(), [h = m_grid.h](float time) { return h / time; });
    m_accepted.times = m_times;
}

void Annealing::Reject()
{
    std::ranges::transform(m_previousCellTime, m_working.begin(), [h = m_grid.h](float time) { return time / h; });
    std::ranges::transform(m_working, m_cellTime.begin(), [h = m_grid.h](float slowness) { return slowness * h; });
}

void Annealing::Cool(int iteration, int decades)
{
    const int done = iteration - 1;
    if (done <= 0)
        return;
    if (done % kIterationsPerDecade == 0 && done / kIterationsPerDecade < decades)
        m_temperature /= 10;
    if (done % kIterationsPerHalving == 0)
        m_temperature /= 2;
}

void Annealing::SettleOnMean(int models)
{
    for (int cell = 0; cell < m_grid.Cells(); ++cell) {
        float sum = 0;
        for (int age = 0; age < models; ++age)
            sum += m_history[(m_newest + kHistorySize - age) % kHistorySize][cell];
        m_accepted.velocity[cell] = sum / static_cast<float>(models);
        m_cellTime[cell] = m_grid.h / m_accepted.velocity[cell];
    }
    Misfit();
    m_accepted.times = m_times;
}

} // namespace

Model Invert(const Survey& survey)
{
    float bestMisfit = 1e10f;
    int decades = kDecadesWithoutTrial;
    for (const Trial& trial : kTrials) {
        if (const auto misfit = Annealing(survey, trial.temperature).RunTrial(); misfit && *misfit < bestMisfit) {
            bestMisfit = *misfit;
            decades = trial.decades;
        }
    }
    return Annealing(survey, kFinalStartTemperature).RunFinal(decades);
}
