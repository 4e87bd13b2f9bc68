#include "support/controller/controller_session.h"

#include "model/record/seis_data.h"
#include "sim/boards/physics/signals.h"
#include "storage/formats/record_files.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;

const std::filesystem::path kSurveyLog = "C/HalvornSurveysAndSettings/QV/Survey Parameters/QV_Survey.0000.log";

namespace {

std::string Trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// "File      12 (Stack  1 ...)   96 KBytes SAVED", or for SEG-Y " FFID      12 ... SAVED IN 11.SGY": the file
// number of each line that tells a record saved on disk.
const std::regex kSavedLine(R"((?:File|FFID) +([0-9]+) [^\n]*KBytes SAVED)");

// The survey log's line for a trigger that found the boards still busy.
constexpr const char* kBusyRefusal = "THE BOARDS ARE STILL BUSY WITH THE LAST SHOT";

} // namespace

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string SurveyLog()
{
    return ReadFile(TestHome() / kSurveyLog);
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

int SavedLines(const std::string& log)
{
    return Count(log, "KBytes SAVED");
}

std::vector<int> SavedFiles(const std::string& log)
{
    std::vector<int> files;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), kSavedLine); match != std::sregex_iterator();
         ++match)
        files.push_back(std::stoi((*match)[1]));
    return files;
}

std::filesystem::path RecordFile(int number, const std::string& extension)
{
    return TestHome() / "C/1000" / (std::to_string(number) + "." + extension);
}

bool ReadRecordFile(CSeisData& record, const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    // The record grows to what the file holds.
    if (!record.Create(1024, 8))
        return false;
    record.m_fileType = extension == ".sgd" ? FileType::SegD : extension == ".sgy" ? FileType::SegY : FileType::Seg2;
    return ReadFromDisk(record, file.string()) == kIoOk && record.m_nChannels > 0;
}

void ExpectRecordOfShot(const std::filesystem::path& file, int shot, const std::vector<int>& boardsOnLines)
{
    constexpr int kBoardChannels = 8;
    const int boards = std::accumulate(boardsOnLines.begin(), boardsOnLines.end(), 0);
    CSeisData record;
    ASSERT_TRUE(ReadRecordFile(record, file)) << file;
    ASSERT_EQ(record.m_nChannels, boards * kBoardChannels) << file;
    int trace = 0;
    for (int line = 1; line <= std::ssize(boardsOnLines); ++line) {
        for (int board = 1; board <= boardsOnLines[line - 1]; ++board) {
            for (int channel = 1; channel <= kBoardChannels; ++channel, ++trace) {
                const std::span<const float> samples = record.GetTraceData(trace);
                ASSERT_GT(samples.size(), 100u) << file;
                // The first sample is the line's number, in the record's units.
                const float unit = samples[0] / static_cast<float>(line);
                ASSERT_NE(unit, 0.0f) << file << ", trace " << trace;
                for (std::size_t index = 0; index < samples.size(); ++index) {
                    const float sent = sim::EncodedSample(line, board, channel, shot, static_cast<int>(index));
                    // The boards send whole counts: the nearest whole count is exactly what was sent. A count
                    // of 2^16 is within a few units of the float's last place of it after the format's conversion.
                    const float counts = samples[index] / unit;
                    ASSERT_EQ(std::lround(counts), std::lround(sent))
                        << file << ", trace " << trace << ", sample " << index << ": " << counts << " for " << sent;
                }
            }
        }
    }
}

void StoreSetting(const std::string& key, const std::string& name, const Settings::Value& value)
{
    // What the controller has stored since this process last read the file stays.
    ASSERT_TRUE(TheSettings().Load(SettingsFile()));
    ASSERT_TRUE(TheSettings().Set(key, name, value));
}

void ConnectGpsOnCom2(Desktop& desktop)
{
    StoreSetting("", "SerialInEnable", 1);
    StoreSetting("", "SerialInPort", 1);
    KeptProcess& gps = desktop.Start({BuiltProgram("serialsim"), "--gps", "2"});
    ASSERT_TRUE(Eventually([&] { return gps.Output().find("COM2") != std::string::npos; }, kWaitLimit));
}

KeptProcess& Controller::Start()
{
    return Start(BuildFolder() / "standin");
}

KeptProcess& Controller::Start(const std::filesystem::path& programFolder, Environment environment)
{
    environment["HALVORN_PROGRAM_DIR"] = programFolder.string();
    return m_desktop.Start(m_network.Inside({BuiltProgram("QV")}), std::move(environment));
}

void Controller::CreateSurvey(std::chrono::seconds limit)
{
    m_desktop.Activate("New Survey Log File");
    m_desktop.Keys("Return");
    m_desktop.Activate("geophone interval");
    m_desktop.Keys("Return");
    // The interval offered is the one the survey has; its geophones are placed by it all the same.
    ActivateExactly(m_desktop, "QV");
    m_desktop.Keys("Return");
    m_desktop.Activate("Operator Log");
    m_desktop.Keys("Return");
    WaitUntilReady(1, limit);
}

void Controller::WaitUntilReady(int starts, std::chrono::seconds limit)
{
    ASSERT_TRUE(Eventually([&] { return Count(SurveyLog(), "Seismic System Running And Ready") == starts; }, limit))
        << SurveyLog();
    m_desktop.Activate("QV_Survey.0000.log");
}

void Controller::Shoot(int saved, std::chrono::seconds limit)
{
    // One press fires one shot: the boards are ready for it once the last record is saved, so a press that the
    // controller refuses as busy is a fault and is never pressed again.
    const std::string before = m_network.Command("shots");
    const int refusals = Count(SurveyLog(), kBusyRefusal);
    m_desktop.Keys("t");
    const bool fired = Eventually(
        [&] { return m_network.Command("shots") != before || Count(SurveyLog(), kBusyRefusal) > refusals; }, limit);
    if (Count(SurveyLog(), kBusyRefusal) > refusals) {
        FAIL() << "the trigger for record " << saved << " was refused as busy\n" << SurveyLog();
    }
    if (!fired || !Eventually([&] { return SavedLines(SurveyLog()) == saved; }, limit)) {
        const auto screenshot = m_desktop.Screenshot("failed_shot_" + std::to_string(saved));
        FAIL() << "no record " << saved << " saved; see " << screenshot << "\n" << SurveyLog() << m_desktop.Errors();
    }
}

void Controller::CancelStart(KeptProcess& controller)
{
    m_desktop.Activate("System Starting");
    m_desktop.Keys("Escape");
    ActivateExactly(m_desktop, "QV");
    m_desktop.Keys("Return");
    EXPECT_EQ(controller.WaitForExit(), 0);
}

void Controller::Close(KeptProcess& controller)
{
    KeptProcess& closer = m_desktop.Start(m_network.Inside({BuiltProgram("QV"), "/EXIT"}));
    EXPECT_EQ(closer.WaitForExit(), 0);
    ActivateExactly(m_desktop, "QV");
    m_desktop.Keys("Return");
    EXPECT_EQ(controller.WaitForExit(), 0);
    ExpectNoSanitizerReport(controller);
}

void ExpectNoSanitizerReport(const KeptProcess& program)
{
    const std::string errors = program.Errors();
    for (const char* report :
         {"runtime error:", "WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "after multi-threaded fork"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
}

void ActivateExactly(Desktop& desktop, const std::string& caption, std::chrono::seconds limit)
{
    ActivateNextExactly(desktop, caption, {}, limit);
}

std::string ActivateNextExactly(Desktop& desktop, const std::string& caption, const std::string& previous,
                                std::chrono::seconds limit)
{
    std::string window;
    const auto found = [&] {
        window = Trim(desktop.Xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"}));
        return !window.empty() && window != previous && window.find('\n') == std::string::npos;
    };
    if (!Eventually(found, limit))
        throw std::runtime_error("no single window \"" + caption + "\" appeared; see " +
                                 desktop.Screenshot("no_window").string());
    const auto focused = [&] { return Trim(desktop.Xdotool({"windowactivate", window, "getwindowfocus"})) == window; };
    if (!Eventually(focused, kWaitLimit))
        throw std::runtime_error("the window \"" + caption + "\" did not take the keyboard; see " +
                                 desktop.Screenshot("no_keyboard").string());
    return window;
}
