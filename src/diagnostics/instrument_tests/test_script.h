#pragma once

// Test scripts as files: the lines of a run, and the tests that a script offers to the selection dialog.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The run modes of a test: instrument tests, and the basic and advanced scripted geophone and line tests.
enum class TestRunMode { Instrument = 0, GeophoneBasic = 1, GeophoneAdvanced = 2 };

// Reads a script line by line. A carriage return before the line end is dropped, so that scripts written with CR LF
// read as those written with LF; a line longer than the limit comes in pieces.
class ScriptReader {
public:
    static constexpr std::size_t kLineLimit = 1022;

    explicit ScriptReader(const std::filesystem::path& path) : m_in(path, std::ios::binary) {}

    bool IsOpen() const { return m_in.is_open(); }
    // The next line without its end; nothing at the end of the file or after a read error.
    std::optional<std::string> ReadLine();
    std::int64_t Position();
    bool Seek(std::int64_t position);

private:
    std::ifstream m_in;
};

// One TEST line of a script. The index counts the TEST lines from 0, hidden ones too.
struct ScriptTest {
    std::string name;
    std::int64_t position = 0;
    int index = 0;
};

struct ScriptTests {
    bool internal = false; // a line begins with INTERNAL: the oscillator boards give the signal
    int testLines = 0;     // TEST lines read, listed or not
    std::vector<ScriptTest> listed;
};

inline constexpr int kMaxScriptTests = 1024;

// The first line, without leading blanks; nothing when the file cannot be read.
std::optional<std::string> ReadScriptTitle(const std::filesystem::path& path);
// Nothing when the file cannot be opened. In the basic geophone mode a test with a sine signal is hidden.
std::optional<ScriptTests> ReadScriptTests(const std::filesystem::path& path, TestRunMode mode);
// Whether the mode offers the script: only the advanced geophone tests drive the boards' outputs, and the basic ones
// fit bounces.
bool ScriptSuitsMode(const std::filesystem::path& path, TestRunMode mode);

// The words of a script line, split at blanks and tabs.
std::vector<std::string> ScriptWords(std::string_view line);
// The leading decimal digits of a word as a number; 0 when there are none.
int LeadingNumber(std::string_view word);
// A step's line as the analysis script takes it: ending in a line end.
std::string WithLineEnd(std::string_view line);
