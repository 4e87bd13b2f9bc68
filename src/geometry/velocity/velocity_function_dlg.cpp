#include "geometry/velocity/velocity_function_dlg.h"

#include "core/folders.h"
#include "geometry/velocity/velocity_files.h"
#include "platform/drives.h"
#include "widgets/message_dialog.h"

#include <fmt/printf.h>

namespace {

constexpr double kHighestVelocity = 10'000'000;
constexpr std::string_view kFilter = "Velocity Function Files (*.vfn)|*.vfn|All Files (*.*)|*.*|";

} // namespace

CVelocityFunctionDlg::CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent)
    : CZovDialog("Velocity Function", parent), m_function(function),
      m_rows(Body(), {"Time (sec)", "time", &VelocityPoint::VelocityTime},
             {"Velocity (m/sec)", "velocity", &VelocityPoint::Velocity, std::pair(0.0, kHighestVelocity)}),
      m_fileName(MakeParamsFilePath("default.vfn"))
{
    // The points in use, and rows of 0 after them.
    VelocityFunction rows{};
    for (int row = 0; row < kVelocityPoints && function[row].Velocity > 0; ++row)
        rows[row] = function[row];
    for (VelocityPoint& point : rows)
        point.Velocity = std::max(point.Velocity, 0.0f);
    m_rows.Show(rows);

    AddButton("import", "Import", [this] { Import(); });
    AddButton("export", "Export", [this] { Export(); });
    OnStore([this] { m_function = m_rows.Values(); });
}

void CVelocityFunctionDlg::Import()
{
    const auto chosen = AskForFunctionFile(this, FileRequest::Mode::Open, m_fileName, kFilter, "vfn");
    if (!chosen)
        return;
    const auto function = ReadVelocityFile(ResolvePath(*chosen));
    if (!function) {
        ShowMessage(this, fmt::sprintf("%s could not be opened.", *chosen));
        return;
    }
    m_fileName = *chosen;
    m_rows.Show(*function);
    SetCaption(fmt::sprintf("Velocity Function - %s", FunctionFileName(m_fileName)));
}

void CVelocityFunctionDlg::Export()
{
    if (!Validate())
        return;
    const auto chosen = AskForFunctionFile(this, FileRequest::Mode::Save, m_fileName, kFilter, "vfn");
    if (!chosen)
        return;
    if (!WriteVelocityFile(ResolvePath(*chosen), m_rows.Values())) {
        ShowMessage(this, fmt::sprintf("%s could not be written.", *chosen));
        return;
    }
    m_fileName = *chosen;
    SetCaption(fmt::sprintf("Velocity Function - %s", FunctionFileName(m_fileName)));
}
