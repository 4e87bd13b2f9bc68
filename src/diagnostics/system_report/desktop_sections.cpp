#include "diagnostics/system_report/section.h"
#include "diagnostics/system_report/system_report.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>

namespace {

// The names of the kernel's input devices that have all of these handlers. Nothing where the kernel does not say.
std::optional<std::vector<std::string>> InputDevices(std::initializer_list<std::string_view> handlers)
{
    const auto lines = KernelLines("/proc/bus/input/devices");
    if (lines.empty())
        return std::nullopt;

    constexpr std::string_view kName = "N: Name=";
    std::vector<std::string> names;
    std::string name;
    for (const std::string_view line : lines) {
        const auto has = [line](std::string_view handler) { return line.find(handler) != line.npos; };
        if (line.starts_with(kName))
            name = FromUtf8(Trim(line.substr(kName.size()), "\""));
        else if (line.starts_with("H: ") && std::ranges::all_of(handlers, has))
            names.push_back(name);
    }
    return names;
}

} // namespace

// Screen saving is the desktop's affair, and there is no common way to ask about it. The console's time-out is known.
void PrintPowerInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "POWER INFO", 11);
    for (const std::string& seconds : KernelLines("/sys/module/kernel/parameters/consoleblank"))
        line("Time out value for Screen saving:                            %d Sec (text console)", LeadingInt(seconds));
    line.Blank();
}

void PrintMouseInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "MOUSE INFO", 11);
    if (const auto mice = InputDevices({"mouse"})) {
        line(mice->empty() ? "No mouse installed" : "Mouse installed");
        if (mice->empty())
            return;
    }
    const QStyleHints& hints = *QGuiApplication::styleHints();
    line("Width and height, in pixels, of the rectangle around the location of a first click in a double-click "
         "sequence:   (%d, %d)  ",
         2 * hints.mouseDoubleClickDistance(), 2 * hints.mouseDoubleClickDistance());
    line("Width and height, in pixels, of a rectangle centered on a drag point (for drag operation):   (%d, %d)  ",
         2 * hints.startDragDistance(), 2 * hints.startDragDistance());
    line.Blank();
}

void PrintKeyboardInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "KEYBOARD INFO", 14);
    const auto keyboards = InputDevices({"kbd", "sysrq"}).value_or(std::vector<std::string>());
    if (keyboards.empty())
        line("Could not determine keyboard type");
    for (const std::string& name : keyboards)
        line("keyboard type:          %s", name);
    line.Blank();
}

void PrintDisplayInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "DISPLAY INFO", 13);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        line("Could not determine number of monitors or found no monitor");
        line.Blank();
        return;
    }

    const auto screens = QGuiApplication::screens();
    line("Number of monitors:\t\t                    \t   %d", screens.size());
    const QRect work = primary->availableGeometry();
    line("Coordinates of the portion of the screen not obscured by the system taskbar or toolbars: (left=%d, right=%d, "
         "top=%d, bottom=%d)",
         work.x(), work.x() + work.width(), work.y(), work.y() + work.height());
    const bool alike =
        std::ranges::all_of(screens, [&](const QScreen* one) { return one->depth() == primary->depth(); });
    line(alike ? "All the display monitors have the same color format"
               : "All the display monitors do not have the same color format");

    const auto metric = [](QStyle::PixelMetric which) { return QApplication::style()->pixelMetric(which); };
    const auto square = [&](QStyle::PixelMetric which) { return QSize(metric(which), metric(which)); };
    const QRect all = primary->virtualGeometry();
    const std::pair<const char*, QSize> pairs[] = {
        {"Width and height of a window border:            ", square(QStyle::PM_MdiSubWindowFrameWidth)},
        {"Dimensions of a 3-D border:                     ", square(QStyle::PM_DefaultFrameWidth)},
        {"Width and height of the virtual screen:         ", all.size()},
        {"Recommended dimensions of a small icon:         ", square(QStyle::PM_SmallIconSize)},
        {"Coordinates for the left side and the top of the virtual screen:   ", {all.x(), all.y()}},
        {"Width and height of the screen of the primary display monitor:     ", primary->size()},
        {"Default dimensions of a maximized top-level window on the primary display monitor:               ",
         work.size()},
        {"Width of a vertical scroll bar and height of the arrow bitmap on a vertical scroll bar:          ",
         square(QStyle::PM_ScrollBarExtent)},
    };
    for (const auto& [label, size] : pairs)
        line("%s(%d, %d)  ", label, size.width(), size.height());
    line("Height of a normal caption area:   %d", metric(QStyle::PM_TitleBarHeight));
    line("Height of the thumb box in a vertical scroll bar:   %d", metric(QStyle::PM_ScrollBarSliderMin));
    line.Blank();
}
