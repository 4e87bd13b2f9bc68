#include "tomvar/tomvar.h"

#include "platform/file.h"
#include "tomvar/annealing.h"
#include "tomvar/failure.h"
#include "tomvar/input.h"
#include "tomvar/rays.h"
#include "tomvar/result_files.h"
#include "tomvar/surface.h"

#include <cstdio>
#include <new>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "\n"
    "\n Need input file tomvarinput containing the following\n"
    "           parameters in the correct order         \n"
    "units=1->feet, \n \t 2->meters, \n \t 3->km \n"
    "autocal=0 -> automatic nx,nz,h calc \n \t=1 -> manual entry of nx=,nz=,h= \n"
    "\t if autocal=0, then you need: \n \t res=1,2,3,4,or,5 where 1 is the lowest resolution and \n"
    " \t 5 is the highest resolution as determined by TOMVAR \n"
    "\t if autocal=1, then you need: \n \t nx=number of cells in the x direction \n"
    " \t nz=number of cells in the z direction \n \t h=grid spacing in physical (ft,km,m) co-ordinates\n"
    "nReceivers=total number of active receivers\n"
    "nSources=total number of active sources (6 is the maximum allowed for this \n \t version."
    " Ask your supplier about larger surveys.)\n"
    "obfil=filename containing picks in seconds\n \t All 0 value picks should be removed if not real \n"
    "srcfil=filename containing source x,z and \n \t number of active receivers per each source \n"
    "recfil=filename containing active receiver x and z \n \t The order of picks, sources, and receivers must match \n"
    "\n";

// The model says nothing about the air, nor about what lies below the deepest ray.
void BlankUnknownCells(const Grid& grid, const std::vector<int>& surfaceRows, const std::vector<int>& hits,
                       std::vector<float>& velocity)
{
    ClearAboveSurface(grid, surfaceRows, velocity);
    for (int column = 0; column < grid.nx; ++column)
        for (int row = grid.nz - 1; row >= 0 && hits[grid.Index(row, column)] == 0; --row)
            velocity[grid.Index(row, column)] = 0;
}

void Solve(const fs::path& folder, const std::string& controlText)
{
    const Survey survey = LayOutSurvey(ReadInput(controlText, folder));
    const std::vector<int> surfaceRows = SurfaceRows(survey);
    const ResultFiles files(folder, survey);

    files.Begin();
    Model model = Invert(survey);
    const std::vector<std::vector<int>> hits = CountHits(survey, model.velocity, surfaceRows);
    BlankUnknownCells(survey.grid, surfaceRows, hits.back(), model.velocity);
    files.WriteHits(hits);
    files.AppendVelocities(model.velocity);
    files.AppendPicks(model.times);
}

} // namespace

int RunTomvar(const fs::path& folder, bool usageWanted)
{
    const fs::path statusFile = folder / "tomvar.msg";
    std::error_code ignored;
    fs::remove(statusFile, ignored);

    std::string status = kUsage;
    if (const auto controlText = ReadTextFile(folder / "tomvarinput"); controlText && !usageWanted) {
        try {
            Solve(folder, *controlText);
            status = "Done \n";
        } catch (const Refusal& refusal) {
            status = refusal.what();
        } catch (const ComputationError& error) {
            std::fputs(error.what(), stderr);
            return error.exitCode;
        } catch (const std::bad_alloc&) {
            std::fputs("cannot allocate memory\n", stderr);
            return -1;
        }
    }
    if (WriteLines(statusFile, File::Mode::Create, status))
        return 0;
    std::fprintf(stderr, "Cannot write tomvar.msg\n%s", status.c_str());
    return 1;
}
