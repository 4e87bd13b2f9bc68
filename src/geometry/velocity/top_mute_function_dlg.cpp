#include "geometry/velocity/top_mute_function_dlg.h"

#include "core/files/folders.h"
#include "geometry/velocity/velocity_files.h"

namespace {

constexpr double kLongestMuteMs = 20000;
constexpr int kLongestTaperMs = 20;

} // namespace

CTopMuteFunctionDlg::CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent,
                                         QWidget* parent)
    : CFunctionTableDlg({}, "Top Mute Function", function, {"Channel", "channel", &TopMutePoint::ChannelNdx},
                        {"Time (ms)", "time", &TopMutePoint::TimeMs, std::pair(0.0, kLongestMuteMs)},
                        {MakeParamsFilePath("default.tfn"),
                         "Top Mute Function Files (*.tfn)|*.tfn|All Files (*.*)|*.*|", "tfn", ReadTopMuteFile,
                         WriteTopMuteFile},
                        parent)
{
    RowTable().Show(function);
    Form& form = Body();
    form.Number("taper", "Taper Time (ms)", &taperMs).Range(0, kLongestTaperMs);
    form.Number("stretchMute", "Stretch Mute", &stretchMutePercent).Range(0, 100).Unit("%");
    form.Label("stretchNote", "Enter as a percentage\n100 is no stretching\n0 is infinite stretching");

    AddButton("open", "Open", [this] { Open(); });
    AddButton("save", "&Save", [this] { Save(); });
    AddButton("saveAs", "Save &As", [this] { SaveAs(); });
}
