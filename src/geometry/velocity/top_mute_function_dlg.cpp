#include "geometry/velocity/top_mute_function_dlg.h"

#include "core/folders.h"
#include "geometry/velocity/velocity_files.h"
#include "platform/drives.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

constexpr int kLongestMuteMs = 20000;
constexpr int kLongestTaperMs = 20;
constexpr std::string_view kFilter = "Top Mute Function Files (*.tfn)|*.tfn|All Files (*.*)|*.*|";

std::string FileNameOf(const std::string& storedPath)
{
    return ResolvePath(storedPath).filename().string();
}

} // namespace

CTopMuteFunctionDlg::CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent,
                                         QWidget* parent)
    : CZovDialog({}, parent), m_function(function), m_fileName(MakeParamsFilePath("default.tfn"))
{
    Form& form = Body();
    Form& table = form.Grid(3);
    table.Skip();
    table.Label("Channel");
    table.Label("Time (ms)");
    for (int row = 0; row < kVelocityPoints; ++row) {
        table.Label(fmt::format("row{}", row + 1), fmt::format("{}", row + 1));
        m_channels[row] = &table.Number(fmt::format("channel{}", row + 1), "", 0);
        m_times[row] = &table.Number(fmt::format("time{}", row + 1), "", 0).Range(0, kLongestMuteMs);
    }
    ShowRows(function);
    form.Number("taper", "Taper Time (ms)", &taperMs).Range(0, kLongestTaperMs);
    form.Number("stretchMute", "Stretch Mute", &stretchMutePercent).Range(0, 100).Unit("%");
    form.Label("stretchNote", "Enter as a percentage\n100 is no stretching\n0 is infinite stretching");

    AddButton("open", "Open", [this] { Open(); });
    AddButton("save", "&Save", [this] { Save(); });
    AddButton("saveAs", "Save &As", [this] { SaveAs(); });
    OnStore([this] {
        for (int row = 0; row < kVelocityPoints; ++row)
            m_function[row] = {m_channels[row]->Value(), m_times[row]->Value()};
    });
}

void CTopMuteFunctionDlg::ShowRows(const TopMuteFunction& rows)
{
    for (int row = 0; row < kVelocityPoints; ++row) {
        m_channels[row]->Set(rows[row].ChannelNdx);
        m_times[row]->Set(rows[row].TimeMs);
    }
}

std::optional<TopMuteFunction> CTopMuteFunctionDlg::RowsOnScreen()
{
    if (!Validate())
        return std::nullopt;
    TopMuteFunction rows;
    for (int row = 0; row < kVelocityPoints; ++row)
        rows[row] = {m_channels[row]->Value(), m_times[row]->Value()};
    return rows;
}

bool CTopMuteFunctionDlg::WriteTo(const std::string& storedPath, const TopMuteFunction& rows)
{
    if (WriteTopMuteFile(ResolvePath(storedPath), rows))
        return true;
    ShowMessage(this, fmt::sprintf("%s could not be written.", storedPath));
    return false;
}

void CTopMuteFunctionDlg::Open()
{
    FileRequest request{
        .mode = FileRequest::Mode::Open, .filter = std::string(kFilter), .fileName = FileNameOf(m_fileName)};
    request.folder = StoredPath(ResolvePath(m_fileName).parent_path());
    const auto chosen = AskForFile(this, request);
    if (!chosen)
        return;
    const auto function = ReadTopMuteFile(ResolvePath(*chosen));
    if (!function) {
        ShowMessage(this, fmt::sprintf("%s could not be opened.", *chosen));
        return;
    }
    m_fileName = *chosen;
    ShowRows(*function);
    SetCaption(fmt::sprintf("Top Mute Function - %s", FileNameOf(m_fileName)));
}

void CTopMuteFunctionDlg::Save()
{
    if (const auto rows = RowsOnScreen())
        WriteTo(m_fileName, *rows);
}

void CTopMuteFunctionDlg::SaveAs()
{
    const auto rows = RowsOnScreen();
    if (!rows)
        return;
    FileRequest request{.mode = FileRequest::Mode::Save,
                        .filter = std::string(kFilter),
                        .defaultExtension = "tfn",
                        .fileName = FileNameOf(m_fileName)};
    request.folder = StoredPath(ResolvePath(m_fileName).parent_path());
    const auto chosen = AskForFile(this, request);
    if (!chosen || !WriteTo(*chosen, *rows))
        return;
    m_fileName = *chosen;
    SetCaption(fmt::sprintf("Top Mute Function - %s", FileNameOf(m_fileName)));
}
