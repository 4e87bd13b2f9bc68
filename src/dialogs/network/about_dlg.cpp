#include "dialogs/network/about_dlg.h"

#include "core/system/program_version.h"
#include "dialogs/network/screen_text.h"
#include "network/slave_driver.h"
#include "platform/qt_text.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <algorithm>
#include <string_view>

namespace {

// The update counts came with loader 3.5.
constexpr FirmwareVersion kLastLoaderWithoutCounts{3, 4};

// The version texts pad their labels with blanks and tabs for another font, in which their values lined up. On screen
// each label is followed by one tab, and the box's tab stop lies past the widest label.
std::string ValuesAtOneTab(const std::string& text)
{
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
            const std::string_view label = line.substr(0, line.find_last_not_of(' ', tab - 1) + 1);
            const std::string_view value = line.substr(std::min(line.find_first_not_of("\t ", tab), line.size()));
            shown.append(label).append(1, '\t').append(value);
        } else {
            shown.append(line);
        }
        if (end < text.size())
            shown += '\n';
        start = end + 1;
    }
    return shown;
}

} // namespace

std::string ProgramVersionText()
{
    return fmt::sprintf("Version %s     %s", kVersionText, fmt::sprintf("(Build %s)", GetBuildTimeText()));
}

std::string BoardVersionText(const FirmwareInfo& firmware)
{
    // A name of which the first four bytes are zero is no name.
    if (firmware.programName.substr(0, 4).find_first_not_of('\0') == std::string::npos)
        return "Version undefined";
    std::string text;
    text += fmt::sprintf("Acquisition Board Software Name:   \t\t %s\r\n", firmware.programName);
    text += fmt::sprintf("Acquisition Board Software Version:\t\t %u.%u\r\n", firmware.programVersion.major,
                         firmware.programVersion.minor);
    text += fmt::sprintf("Loader Software Name:              \t\t\t %s\r\n", firmware.loaderName);
    text += fmt::sprintf("Loader Software Version:           \t\t %u.%u\r\n", firmware.loaderVersion.major,
                         firmware.loaderVersion.minor);
    text += fmt::sprintf("Hardware Version:                  \t\t\t %u\r\n", firmware.hardwareVersion);
    if (firmware.loaderVersion > kLastLoaderWithoutCounts) {
        text += fmt::sprintf("Veduv Loader Update Count:                  \t\t %u\r\n", firmware.flashLoaderUpdates);
        text += fmt::sprintf("Veduv Table Update Count:                  \t\t %u\r\n", firmware.flashTableUpdates);
    }
    return text;
}

CAboutQuarvelDlg::CAboutQuarvelDlg(const CInitInfo& config, CSlaveDriver* driver, QWidget* parent)
    : CZovDialog({}, parent), m_config(config), m_driver(driver), m_worker(*this, "board versions", [this] {
          // The versions show what the boards answered, and nothing for those that did not.
          static_cast<void>(m_driver->Status().GetVersion());
          return [this] { ShowBoardVersion(); };
      })
{
    Form& form = Body();
    form.Label("productName", std::string(kApplicationName)).Centered();
    form.Label("version", ProgramVersionText()).Centered();
    Form& top = form.Row();
    top.Button("previous", "<<", [this] { Select(PreviousBoard(m_config, m_selection)); });
    m_title = &top.Label("title", "").Centered();
    top.Button("next", ">>", [this] { Select(NextBoard(m_config, m_selection)); });
    m_versions = &form.Memo("boardVersions", "", 8).ReadOnly();
    auto* box = static_cast<QPlainTextEdit*>(m_versions->Widget());
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(72, 'x')));
    // The stop for the values: past the widest label that a board's text can have, with the update counts.
    double widest = 0;
    for (const QString& line :
         ToQString(BoardVersionText({"ACQUIRE ", {9, 9}, "LOADER  ", {9, 9}, 9, 9, 9})).split('\n'))
        widest =
            std::max(widest, QFontMetricsF(box->font()).horizontalAdvance(line.left(line.indexOf('\t')).trimmed()));
    box->setTabStopDistance(widest + 2 * box->fontMetrics().averageCharWidth());
    CancelButton().Show(false);
}

CAboutQuarvelDlg::~CAboutQuarvelDlg()
{
    m_worker.Stop();
}

void CAboutQuarvelDlg::OnInitDialog()
{
    Select(m_selection);
    if (m_driver)
        m_worker.Start();
    m_worker.Wake();
}

void CAboutQuarvelDlg::Select(BoardSelection board)
{
    m_selection = ClampBoard(m_config, board);
    m_title->Set(BoardLabel(m_config, m_selection));
    ShowBoardVersion();
    m_worker.Wake();
}

void CAboutQuarvelDlg::ShowBoardVersion()
{
    const FirmwareInfo firmware =
        m_driver ? m_driver->Status().Records().Firmware(m_selection.line, m_selection.board) : FirmwareInfo{};
    m_versions->Set(ForScreen(ValuesAtOneTab(BoardVersionText(firmware))));
}
