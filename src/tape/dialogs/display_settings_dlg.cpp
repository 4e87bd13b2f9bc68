#include "tape/dialogs/display_settings_dlg.h"

CDispSettings::CDispSettings(ViewWindow& window, QWidget* parent) : CZovDialog("Display Settings", parent)
{
    Form& form = Body();
    auto& start = form.Number("startTime", "Start Time (in sec):", &window.startTime);
    auto& end = form.Number("endTime", "End Time (in sec):", &window.endTime);
    auto& first = form.Number("minChannel", "Minimum Channel:", &window.firstChannel).Range(1, 65535);
    auto& last = form.Number("maxChannel", "Maximum Channel:", &window.lastChannel).Range(1, 65535);
    OnCheck([&] {
        if (last.Value() < first.Value()) {
            first.Refuse("Minimum channel cannot be greater than maximum channel");
            return false;
        }
        return end.Value() >= start.Value() || start.Refuse("Starting time cannot be greater than maximum time!");
    });
}
