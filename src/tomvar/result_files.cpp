#include "tomvar/result_files.h"

#include "platform/text.h"
#include "tomvar/failure.h"

#include <fmt/printf.h>

namespace {

std::string Repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

} // namespace

bool WriteLines(const std::filesystem::path& path, File::Mode mode, std::string_view text)
{
    File file(path, mode);
    return file && file.Write(ReplaceAll(text, "\n", "\r\n")) && file.Close();
}

void ResultFiles::Write(const char* name, File::Mode mode, std::string_view text) const
{
    if (!WriteLines(m_folder / name, mode, text))
        throw Refusal(fmt::sprintf("\n*** Cannot write %s ***\n\n", name));
}

int ResultFiles::MostPicks() const
{
    return std::ranges::max(m_survey.sources, {}, &Source::pickCount).pickCount;
}

std::string ResultFiles::GridHeader(const char* recordName, const char* valueName) const
{
    const int cells = m_survey.grid.nz * Columns();
    return fmt::sprintf("%d\n%s R C %s %sa1 b1 a2 b2\n", cells + 7, recordName, valueName, Repeated("D ", cells - 1));
}

// The last four values map a column and a row to a position: x = a1 * column + b1, elevation = a2 * row + b2.
template <class Value>
std::string ResultFiles::GridRecord(std::size_t number, const char* format, const std::vector<Value>& cells) const
{
    const Grid& grid = m_survey.grid;
    std::string line = fmt::sprintf("%d %d %d ", number, grid.nz, Columns());
    for (int row = 0; row < grid.nz; ++row)
        for (int column = m_survey.firstColumn; column <= m_survey.lastColumn; ++column)
            line += fmt::sprintf(format, cells[grid.Index(row, column)]);
    return line + fmt::sprintf("%f %f %f %f\n", grid.h, m_survey.origin.x, -grid.h, m_survey.origin.z);
}

void ResultFiles::Begin() const
{
    std::error_code ignored;
    std::filesystem::remove(m_folder / "Hitfile", ignored);
    Write("Pickfile", File::Mode::Create,
          fmt::sprintf("%d\nBlack(square)=>Observed~~Blue(tri)=>Calculated:::Source-Number Npicks %s\n",
                       3 * MostPicks() + 2, Repeated("D P F ", MostPicks())));
    Write("Velfile", File::Mode::Create, GridHeader("Distance", "Velocity"));
}

void ResultFiles::WriteHits(const std::vector<std::vector<int>>& hitsPerSource) const
{
    std::string text = GridHeader("Sources-1_to_", "Hits");
    for (std::size_t source = 0; source < hitsPerSource.size(); ++source)
        text += GridRecord(source + 1, "%d ", hitsPerSource[source]);
    Write("Hitfile", File::Mode::Create, text);
}

void ResultFiles::AppendVelocities(const std::vector<float>& velocity) const
{
    Write("Velfile", File::Mode::Append, GridRecord(1, "%f ", velocity));
}

void ResultFiles::AppendPicks(std::span<const float> calculatedTimes) const
{
    const int triples = MostPicks();
    std::string text;
    for (int number = 1; const Source& source : m_survey.sources) {
        text += fmt::sprintf("%d %d ", number++, 3 * triples);
        // A short record is filled up with its last pick; a source without picks has only the one before it to show.
        for (int i = 0; i < triples; ++i) {
            const int index = std::max(source.firstPick + std::min(i, source.pickCount - 1), 0);
            const Pick& pick = m_survey.picks[index];
            text += fmt::sprintf("%f %f %f ", pick.surveyX, pick.time, calculatedTimes[index]);
        }
        text += '\n';
    }
    Write("Pickfile", File::Mode::Append, text);
}
