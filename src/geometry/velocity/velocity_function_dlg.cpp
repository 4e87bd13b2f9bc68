#include "geometry/velocity/velocity_function_dlg.h"

#include "core/folders.h"
#include "geometry/velocity/velocity_files.h"
#include "platform/drives.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

constexpr float kHighestVelocity = 10'000'000;
constexpr std::string_view kFilter = "Velocity Function Files (*.vfn)|*.vfn|All Files (*.*)|*.*|";

std::string FileNameOf(const std::string& storedPath)
{
    return ResolvePath(storedPath).filename().string();
}

} // namespace

CVelocityFunctionDlg::CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent)
    : CZovDialog("Velocity Function", parent), m_function(function), m_fileName(MakeParamsFilePath("default.vfn"))
{
    Form& table = Body().Grid(3);
    table.Skip();
    table.Label("Time (sec)");
    table.Label("Velocity (m/sec)");
    for (int row = 0; row < kVelocityPoints; ++row) {
        table.Label(fmt::format("row{}", row + 1), fmt::format("{}", row + 1));
        m_times[row] = &table.Number(fmt::format("time{}", row + 1), "", 0.0f);
        m_velocities[row] = &table.Number(fmt::format("velocity{}", row + 1), "", 0.0f).Range(0, kHighestVelocity);
    }
    VelocityFunction rows{};
    for (int row = 0; row < kVelocityPoints && function[row].Velocity > 0; ++row)
        rows[row] = function[row];
    for (VelocityPoint& point : rows)
        point.Velocity = std::max(point.Velocity, 0.0f);
    ShowRows(rows);

    AddButton("import", "Import", [this] { Import(); });
    AddButton("export", "Export", [this] { Export(); });
    OnStore([this] {
        for (int row = 0; row < kVelocityPoints; ++row)
            m_function[row] = {m_times[row]->Value(), m_velocities[row]->Value()};
    });
}

void CVelocityFunctionDlg::ShowRows(const VelocityFunction& rows)
{
    for (int row = 0; row < kVelocityPoints; ++row) {
        m_times[row]->Set(rows[row].VelocityTime);
        m_velocities[row]->Set(rows[row].Velocity);
    }
}

std::optional<VelocityFunction> CVelocityFunctionDlg::RowsOnScreen()
{
    if (!Validate())
        return std::nullopt;
    VelocityFunction rows;
    for (int row = 0; row < kVelocityPoints; ++row)
        rows[row] = {m_times[row]->Value(), m_velocities[row]->Value()};
    return rows;
}

void CVelocityFunctionDlg::Import()
{
    FileRequest request{
        .mode = FileRequest::Mode::Open, .filter = std::string(kFilter), .fileName = FileNameOf(m_fileName)};
    request.folder = StoredPath(ResolvePath(m_fileName).parent_path());
    const auto chosen = AskForFile(this, request);
    if (!chosen)
        return;
    const auto function = ReadVelocityFile(ResolvePath(*chosen));
    if (!function) {
        ShowMessage(this, fmt::sprintf("%s could not be opened.", *chosen));
        return;
    }
    m_fileName = *chosen;
    ShowRows(*function);
    SetCaption(fmt::sprintf("Velocity Function - %s", FileNameOf(m_fileName)));
}

void CVelocityFunctionDlg::Export()
{
    const auto rows = RowsOnScreen();
    if (!rows)
        return;
    FileRequest request{.mode = FileRequest::Mode::Save,
                        .filter = std::string(kFilter),
                        .defaultExtension = "vfn",
                        .fileName = FileNameOf(m_fileName)};
    request.folder = StoredPath(ResolvePath(m_fileName).parent_path());
    const auto chosen = AskForFile(this, request);
    if (!chosen)
        return;
    if (!WriteVelocityFile(ResolvePath(*chosen), *rows)) {
        ShowMessage(this, fmt::sprintf("%s could not be written.", *chosen));
        return;
    }
    m_fileName = *chosen;
    SetCaption(fmt::sprintf("Velocity Function - %s", FileNameOf(m_fileName)));
}
