#include "geometry/velocity/velocity_function_dlg.h"

#include "core/files/folders.h"
#include "geometry/velocity/velocity_files.h"

#include <algorithm>

namespace {

constexpr double kHighestVelocity = 10'000'000;

} // namespace

CVelocityFunctionDlg::CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent)
    : CFunctionTableDlg(
          "Velocity Function", "Velocity Function", function, {"Time (sec)", "time", &VelocityPoint::VelocityTime},
          {"Velocity (m/sec)", "velocity", &VelocityPoint::Velocity, std::pair(0.0, kHighestVelocity)},
          {MakeParamsFilePath("default.vfn"), "Velocity Function Files (*.vfn)|*.vfn|All Files (*.*)|*.*|", "vfn",
           ReadVelocityFile, WriteVelocityFile},
          parent)
{
    // The points in use, and rows of 0 after them.
    VelocityFunction rows{};
    for (int row = 0; row < kVelocityPoints && function[row].Velocity > 0; ++row)
        rows[row] = function[row];
    for (VelocityPoint& point : rows)
        point.Velocity = std::max(point.Velocity, 0.0f);
    RowTable().Show(rows);

    AddButton("import", "Import", [this] { Import(); });
    AddButton("export", "Export", [this] { Export(); });
}
