#include "support/desktop/desktop.h"

#include "platform/text.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSaveFile>
#include <QtEndian>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kPatience = kWaitLimit;

std::string EscapeForPattern(const std::string& text)
{
    std::string pattern;
    for (const char character : text) {
        if (std::string_view(R"(\.[]()*+?{}|^$)").find(character) != std::string_view::npos)
            pattern += '\\';
        pattern += character;
    }
    return pattern;
}

// The server keeps its screen as an X window dump: big-endian header words, a colour table, then the pixels.
QImage ReadWindowDump(const fs::path& path)
{
    enum Word { kHeaderSize = 0, kWidth = 4, kHeight = 5, kBytesPerLine = 12, kColorCount = 19 };
    constexpr int kColorSize = 12;
    QFile file(path);
    if (!file.open(QFile::ReadOnly))
        return {};
    const QByteArray dump = file.readAll();
    const auto word = [&](Word index) { return qFromBigEndian<qint32>(dump.constData() + 4 * index); };
    const QByteArray pixels = dump.mid(word(kHeaderSize) + word(kColorCount) * kColorSize);
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), word(kWidth), word(kHeight), word(kBytesPerLine),
                  QImage::Format_RGB32)
        .convertToFormat(QImage::Format_RGB888);
}

} // namespace

Desktop::Desktop(int width, int height)
{
    static int made = 0;
    m_folder = TestHome() / fmt::format("desktop-{}", ++made);
    create_directories(m_folder);
    permissions(m_folder, fs::perms::owner_all);

    // The server picks a free display number itself, so tests that start together cannot collide.
    KeptProcess& server = m_processes.emplace_back(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", fmt::format("{}x{}x24", width, height),
                                 "-dpi", "96", "-nolisten", "tcp", "-noreset", "-fbdir", m_folder});
    if (!Eventually([&] { return server.Output().ends_with('\n') || server.ExitCode(); }, kPatience) ||
        server.ExitCode())
        throw std::runtime_error("Xvfb did not start: " + server.Errors());
    m_display = ':' + std::string(Trim(server.Output()));

    const fs::path ready = m_folder / "ready";
    const KeptProcess& manager =
        Start({"openbox", "--sm-disable", "--startup", fmt::format("touch '{}'", ready.string())});
    if (!Eventually([&] { return exists(ready); }, kPatience))
        throw std::runtime_error("openbox did not start: " + manager.Errors());
}

Desktop::~Desktop()
{
    while (!m_processes.empty())
        m_processes.pop_back();
}

KeptProcess& Desktop::Start(const std::vector<std::string>& command, Environment environment)
{
    environment.insert({{"DISPLAY", m_display}, {"QT_QPA_PLATFORM", "xcb"}, {"NO_AT_BRIDGE", "1"}});
    for (const char* folder : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.emplace(folder, m_folder);
    return m_processes.emplace_back(command, environment);
}

bool Desktop::HasWindow(const std::string& caption)
{
    return !FindWindows(caption).empty();
}

std::string Desktop::WaitForWindow(const std::string& caption)
{
    std::vector<std::string> windows;
    if (!Eventually([&] { return !(windows = FindWindows(caption)).empty(); }, kPatience))
        Fail("No window \"" + caption + "\" appeared");
    return windows.back();
}

void Desktop::WaitUntilClosed(const std::string& caption)
{
    if (!Eventually([&] { return !HasWindow(caption); }, kPatience))
        Fail("The window \"" + caption + "\" did not close");
}

void Desktop::Activate(const std::string& caption)
{
    const std::string window = WaitForWindow(caption);
    const auto hasKeyboard = [&] { return Trim(Xdotool({"windowactivate", window, "getwindowfocus"})) == window; };
    if (!Eventually(hasKeyboard, kPatience))
        Fail("The window \"" + caption + "\" did not take the keyboard");
}

std::vector<std::string> Desktop::Captions()
{
    std::vector<std::string> captions;
    const std::string lines = Xdotool({"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
    for (const std::string_view line : Tokens(lines, "\n"))
        captions.emplace_back(line);
    return captions;
}

void Desktop::Keys(const std::string& keys)
{
    std::vector<std::string> arguments{"key"};
    for (const std::string_view key : Tokens(keys))
        arguments.emplace_back(key);
    Xdotool(arguments);
}

void Desktop::Type(const std::string& text)
{
    Xdotool({"type", "--", ReplaceAll(text, "\n", "\r")});
}

void Desktop::Click(const std::string& caption, int x, int y, int button)
{
    using std::to_string;
    Xdotool({"mousemove", "--window", WaitForWindow(caption), to_string(x), to_string(y), "click", to_string(button)});
}

QRect Desktop::WindowRect(const std::string& caption)
{
    // Lines such as "X=120", "WIDTH=400".
    const std::string shell = Xdotool({"getwindowgeometry", "--shell", WaitForWindow(caption)});
    std::map<std::string, int, std::less<>> geometry;
    for (const std::string_view line : Tokens(shell, "\n"))
        if (const auto equals = line.find('='); equals != line.npos)
            geometry[std::string(line.substr(0, equals))] = std::atoi(std::string(line.substr(equals + 1)).c_str());
    return {geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]};
}

QImage Desktop::Screen() const
{
    return ReadWindowDump(m_folder / "Xvfb_screen0");
}

fs::path Desktop::Screenshot(const std::string& name) const
{
    const fs::path file = BuildFolder() / "screenshots" / (name + ".png");
    create_directories(file.parent_path());
    // Whole or not at all, so that a run of the same test beside this one reads no half-written picture.
    QSaveFile out(QString::fromStdString(file.string()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && Screen().save(&out, "PNG") && out.commit()) << file;
    return file;
}

std::string Desktop::Xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"env", "DISPLAY=" + m_display, "xdotool"});
    return RunProgram(arguments).output;
}

std::vector<std::string> Desktop::FindWindows(const std::string& caption)
{
    // A window that vanishes during the search cuts it short with an error.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ProgramRun search = RunProgram(
            {"env", "DISPLAY=" + m_display, "xdotool", "search", "--onlyvisible", "--name", EscapeForPattern(caption)});
        if (search.errors.find("X Error") == std::string::npos) {
            const std::vector<std::string_view> ids = Tokens(search.output);
            return {ids.begin(), ids.end()};
        }
    }
    return {};
}

void Desktop::Fail(const std::string& what)
{
    // A benchmark drives the desktop outside any test.
    const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = current ? ReplaceAll(current->name(), "/", "_") : "outside_a_test";
    std::string report = fmt::format("{}; see {}\nOpen: {}\n", what, Screenshot("failed_" + test).string(),
                                     testing::PrintToString(Captions()));
    throw std::runtime_error(report + Errors());
}

std::string Desktop::Errors() const
{
    std::string errors;
    for (const KeptProcess& process : m_processes)
        errors += process.Errors();
    return errors;
}
