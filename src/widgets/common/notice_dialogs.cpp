#include "widgets/common/notice_dialogs.h"

#include "platform/drives.h"
#include "platform/text.h"
#include "widgets/controls/status_controls.h"

#include <QListWidget>
#include <fstream>

namespace {

void Emphasize(QWidget* widget, int extraPoints)
{
    QFont font = widget->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + extraPoints);
    widget->setFont(font);
}

} // namespace

CWarningDlg::CWarningDlg(const std::string& message, const std::string& time, Warnings offered, QWidget* parent)
    : CZovDialog("Warning", parent)
{
    auto* text = new CWarningTxt(message);
    text->setMinimumWidth(420);
    Emphasize(text, 3);

    Form& form = Body();
    form.Add("message", text);
    form.Label("time", time).Centered();
    form.Check("disableVisual", "Disable future visual warnings", &m_disabled.visual).Show(offered.visual);
    form.Check("disableSound", "Disable future sound warnings ", &m_disabled.sound).Show(offered.sound);
    form.Check("disableAlarmBox", "Disable future external alarm box warnings", &m_disabled.alarmBox)
        .Show(offered.alarmBox);
    OkButton().MakeDefault();
}

CErrorDlg::CErrorDlg(const std::string& storedPath, QWidget* parent) : CZovDialog({}, parent)
{
    std::vector<std::string> lines;
    std::ifstream file(ResolvePath(storedPath));
    for (std::string line; std::getline(file, line);)
        lines.push_back(ReplaceAll(TrimRight(line, "\r"), "\t", "    "));

    auto* list = static_cast<QListWidget*>(Body().List("errors", 0, lines, 16).Widget());
    list->setMinimumWidth(560);
    SetListBoxHorizontalExtent(*list);
    CancelButton().Show(false);
}

CCrashDlg::CCrashDlg(QWidget* parent) : CZovDialog("READ THIS", parent)
{
    IgnoreRememberedCenter();
    Form& form = Body();
    form.Label("Program terminated unexpectedly previously.");
    Emphasize(form.Label("DO YOU WANT TO START A NEW SURVEY WITH NEW CONFIGURATION PARAMETERS ?").Widget(), 0);

    Form& tape = form.Group("");
    tape.Label("IF YOU GET A BLUE SCREEN or SYSTEM FREEZE when starting program\nThis is probably due to a conflict "
               "between tape driver that has been overwritten by third party software such as CD recorder, Media "
               "Player, INCD, basically software related to CD.")
        .Wrapped(80);
    tape.Label(
            "Try uninstalling those and reinstall Halvorn Seismic Software.\nIf you would rather use those softwares "
            "than Halvorn tape software please check the box \"Disable Tape Drivers\"")
        .Wrapped(80);
    m_disableTapeDrivers = &tape.Check("disableTapeDrivers", "Disable Tape Drivers", false);

    OkButton().SetText("YES");
    CancelButton().SetText("NO");
    CancelButton().MakeDefault();
}
