#include "geometry/velocity/top_mute_function_dlg.h"

#include "core/folders.h"
#include "geometry/velocity/velocity_files.h"
#include "platform/drives.h"
#include "widgets/message_dialog.h"

#include <fmt/printf.h>

namespace {

constexpr double kLongestMuteMs = 20000;
constexpr int kLongestTaperMs = 20;
constexpr std::string_view kFilter = "Top Mute Function Files (*.tfn)|*.tfn|All Files (*.*)|*.*|";

} // namespace

CTopMuteFunctionDlg::CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent,
                                         QWidget* parent)
    : CZovDialog({}, parent), m_function(function),
      m_rows(Body(), {"Channel", "channel", &TopMutePoint::ChannelNdx},
             {"Time (ms)", "time", &TopMutePoint::TimeMs, std::pair(0.0, kLongestMuteMs)}),
      m_fileName(MakeParamsFilePath("default.tfn"))
{
    m_rows.Show(function);
    Form& form = Body();
    form.Number("taper", "Taper Time (ms)", &taperMs).Range(0, kLongestTaperMs);
    form.Number("stretchMute", "Stretch Mute", &stretchMutePercent).Range(0, 100).Unit("%");
    form.Label("stretchNote", "Enter as a percentage\n100 is no stretching\n0 is infinite stretching");

    AddButton("open", "Open", [this] { Open(); });
    AddButton("save", "&Save", [this] { Save(); });
    AddButton("saveAs", "Save &As", [this] { SaveAs(); });
    OnStore([this] { m_function = m_rows.Values(); });
}

bool CTopMuteFunctionDlg::WriteTo(const std::string& storedPath)
{
    if (WriteTopMuteFile(ResolvePath(storedPath), m_rows.Values()))
        return true;
    ShowMessage(this, fmt::sprintf("%s could not be written.", storedPath));
    return false;
}

void CTopMuteFunctionDlg::Open()
{
    const auto chosen = AskForFunctionFile(this, FileRequest::Mode::Open, m_fileName, kFilter, "tfn");
    if (!chosen)
        return;
    const auto function = ReadTopMuteFile(ResolvePath(*chosen));
    if (!function) {
        ShowMessage(this, fmt::sprintf("%s could not be opened.", *chosen));
        return;
    }
    m_fileName = *chosen;
    m_rows.Show(*function);
    SetCaption(fmt::sprintf("Top Mute Function - %s", FunctionFileName(m_fileName)));
}

void CTopMuteFunctionDlg::Save()
{
    if (Validate())
        WriteTo(m_fileName);
}

void CTopMuteFunctionDlg::SaveAs()
{
    if (!Validate())
        return;
    const auto chosen = AskForFunctionFile(this, FileRequest::Mode::Save, m_fileName, kFilter, "tfn");
    if (!chosen || !WriteTo(*chosen))
        return;
    m_fileName = *chosen;
    SetCaption(fmt::sprintf("Top Mute Function - %s", FunctionFileName(m_fileName)));
}
