#pragma once

// The real controller on simulated boards, driven from the keyboard on a display of its own, and what a run leaves
// on disk:
//
//     SimulatedNetwork network("--boards 3 --instant --signal encoded");
//     Desktop desktop;
//     Controller controller(desktop, network);
//     KeptProcess& running = controller.Start();
//     controller.CreateSurvey();
//     controller.Shoot(1);
//     ExpectRecordOfShot(RecordFile(1), 1, {3});
//     controller.Close(running);

#include "model/record/seis_data.h"
#include "platform/settings.h"
#include "support/boards/simulated_network.h"
#include "support/desktop/desktop.h"
#include "support/harness/tools.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern const std::filesystem::path kSurveyLog;

std::string ReadFile(const std::filesystem::path& path);
std::string SurveyLog();
int Count(const std::string& text, const std::string& part);
// The survey log's lines of records that are safe on disk.
int SavedLines(const std::string& log);
// File numbers that the survey log calls saved.
std::vector<int> SavedFiles(const std::string& log);

// A record file of drive C's data folder.
std::filesystem::path RecordFile(int number, const std::string& extension = "dat");

// Reads a record file (SEG-2, SEG-D or SEG-Y by its extension) to its end, as the tape program would. False when it
// cannot be read or holds no trace.
bool ReadRecordFile(CSeisData& record, const std::filesystem::path& file);

// Each trace of a record file holds what its board sent for that shot: the simulator's encoded samples, in the
// record's own units. Their first samples name the line, the board, the channel and the shot, so a trace in the wrong
// place or from another shot shows at once. `boardsOnLines` gives the boards of each line, in the record's order.
void ExpectRecordOfShot(const std::filesystem::path& file, int shot, const std::vector<int>& boardsOnLines);

// Sets a value of the stored settings while neither the controller nor the serial devices run. A first start of the
// controller stores the defaults of everything, so a setting of its own is made after that.
void StoreSetting(const std::string& key, const std::string& name, const Settings::Value& value);

// A simulated GPS on COM2, the survey's serial input, for the controller's next start.
void ConnectGpsOnCom2(Desktop& desktop);

// What the sanitizers said on the program's standard error, in the builds that have them.
void ExpectNoSanitizerReport(const KeptProcess& program);

// Gives the keyboard to the window of exactly that caption. A question has the program's name for its caption, which
// the main frame's contains too.
void ActivateExactly(Desktop& desktop, const std::string& caption, std::chrono::seconds limit = kWaitLimit);
// The same for the window that follows `previous` of the same caption, which may still be closing; gives its id. A step
// that fails saves a screenshot and throws, which fails the test.
std::string ActivateNextExactly(Desktop& desktop, const std::string& caption, const std::string& previous = {},
                                std::chrono::seconds limit = kWaitLimit);

// The controller on its simulated boards, on a display of its own.
class Controller {
public:
    Controller(Desktop& desktop, SimulatedNetwork& network) : m_desktop(desktop), m_network(network) {}

    KeptProcess& Start();
    // With the program's own files, such as its scripts, from this folder in place of the stand-in one, and more of
    // an environment.
    KeptProcess& Start(const std::filesystem::path& programFolder, Environment environment = {});

    // The first start: a new survey with the offered name, geophone interval and operator log.
    void CreateSurvey(std::chrono::seconds limit = kWaitLimit);
    // Until the survey log tells of so many starts that ended ready; then the main frame has the keyboard.
    void WaitUntilReady(int starts, std::chrono::seconds limit = kWaitLimit);

    // Fires the boards from the keyboard and waits for the survey log to tell so many records saved.
    void Shoot(int saved, std::chrono::seconds limit = kWaitLimit);

    // Cancel in the start-up dialog, confirmed.
    void CancelStart(KeptProcess& controller);
    // The exit option of a second start closes the running controller, which asks first.
    void Close(KeptProcess& controller);

private:
    Desktop& m_desktop;
    SimulatedNetwork& m_network;
};
