#pragma once

// Runs real programs on a display of the test's own (library test_desktop):
//
//     Desktop desktop;
//     KeptProcess& program = desktop.Start({BuiltProgram("QV"), "MIN_UI"});
//     desktop.Activate("READ THIS");
//     desktop.Keys("Tab Return");
//     desktop.Screenshot("crash_question");
//     EXPECT_EQ(program.WaitForExit(), 0);
//
// The programs get the test's HALVORN_HOME. A step that fails saves a screenshot and throws, which fails the test.

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QRect;
class ChildProcess;

using Environment = std::map<std::string, std::string>;

// The path of one of the project's programs.
std::string BuiltProgram(const std::string& name);

// A program that ends, with all that it has started, when this object does or the test is killed.
class KeptProcess {
public:
    explicit KeptProcess(const std::vector<std::string>& command, const Environment& environment = {});
    ~KeptProcess();

    int Id() const { return m_id; }
    void Signal(int signal);

    // Nothing while it runs; 128 + the signal for a program that was killed.
    std::optional<int> ExitCode();
    // Nothing when it does not end in time.
    std::optional<int> WaitForExit();

    std::string Output() const;
    std::string Errors() const;

private:
    std::optional<int> ReadReport(int waitMs);

    std::string m_log;
    std::unique_ptr<ChildProcess> m_keeper;
    int m_toKeeper = -1;   // its standard input: closed, it ends the program
    int m_fromKeeper = -1; // its reports
    std::string m_reports; // read but not yet taken
    int m_id = 0;
    std::optional<int> m_exitCode;
};

// An X server with a window manager.
class Desktop {
public:
    explicit Desktop(int width = 1024, int height = 768);
    ~Desktop();

    KeptProcess& Start(const std::vector<std::string>& command, Environment environment = {});

    // A caption matches every visible window whose own contains it.
    bool HasWindow(const std::string& caption);
    // Gives the window's id.
    std::string WaitForWindow(const std::string& caption);
    void WaitUntilClosed(const std::string& caption);
    // Waits for the window and gives it the keyboard.
    void Activate(const std::string& caption);
    std::vector<std::string> Captions();

    // To the active window. Keys have X's names, with blanks between them: "alt+f Down Return".
    void Keys(const std::string& keys);
    // A line feed is Enter.
    void Type(const std::string& text);
    void Click(const std::string& caption, int x, int y, int button = 1);
    // Where the window's contents lie on the screen.
    QRect WindowRect(const std::string& caption);

    QImage Screen() const;
    // Saves screenshots/<name>.png in the build folder.
    std::filesystem::path Screenshot(const std::string& name) const;

    // What the programs started here wrote on their standard error, the sanitizers' reports among it.
    std::string Errors() const;

    // Runs xdotool on this display and gives what it printed.
    std::string Xdotool(std::vector<std::string> arguments);

    // The X server's process, whose work for the programs on this display can be measured.
    int ServerId() const { return m_processes.front().Id(); }

private:
    std::vector<std::string> FindWindows(const std::string& caption);
    [[noreturn]] void Fail(const std::string& what);

    std::filesystem::path m_folder;
    std::string m_display;
    std::list<KeptProcess> m_processes;
};
