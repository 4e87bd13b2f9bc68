#pragma once

// What a power cut between any two file calls of a program could leave on the disk. The call failer (fail_calls.cpp)
// records every call that writes data or makes or names a file or folder under a tree; the replay builds, after each
// call, the state that a cut there would leave under the strict model: a name lasts only once its folder is flushed,
// data only once its file is, and what was not flushed is each kept or dropped.
//
//   const auto records = TestHome() / "calls.rec";
//   desktop.Start({BuiltProgram("QV")}, RecordingCalls("QV", TestHome(), records));
//   ... MarkFlushed(records) once what came before is on the disk, then the save ...
//   ForEachCut(records, base, TestHome(), {"C/1000"}, [](const CutState& state) { ... });

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The environment that makes `program`, started with it, record its calls on `tree` into `records`.
std::map<std::string, std::string> RecordingCalls(const std::string& program, const std::filesystem::path& tree,
                                                  const std::filesystem::path& records);

// In a test binary built with FAIL_CALLS, records this process's calls on `tree` from now on; an empty tree stops.
// False where the failer is not loaded.
bool RecordCallsHere(const std::filesystem::path& tree, const std::filesystem::path& records = {});

// Tells the replay that every call recorded so far is on the disk, as after a sync: cuts are looked at from here on.
void MarkFlushed(const std::filesystem::path& records);

// What a cut does with what was written or named and not yet flushed.
struct CutModel {
    const char* name;
    bool keepsData;
    bool keepsNames;
};

// Files by their path under the tree ("C/1000/1.dat"), with their contents.
using TreeFiles = std::map<std::string, std::shared_ptr<const std::string>>;

struct CutState {
    int call = 0;             // calls made since the mark; 0 is the state at the mark
    std::string lastCall;     // the call after which the cut came, as recorded
    bool halfWritten = false; // the cut came during that call, a write, with half of its bytes written
    const CutModel* model = nullptr;
    TreeFiles files; // what the disk holds after the cut, in the watched folders
    // What the program had written at that moment, what a kill leaves; but a write that the next call on its file
    // flushes is told of only once flushed, as the words that follow a save are.
    TreeFiles told;
    // Each file's whole versions so far, by a hash of their contents: as it was at the mark, as given its name by a
    // rename, or as closed after writing it under its name.
    const std::map<std::string, std::set<std::size_t>>* versions = nullptr;

    // "after call 12 (rename C/1000/2.dat.partial C/1000/2.dat), unflushed data kept and names dropped"
    std::string Describe() const;
    bool IsWholeVersion(const std::string& path, const std::string& contents) const;
};

// The four models, the kill first: everything kept.
extern const CutModel kCutModels[4];

// Replays the recorded calls on a copy of the tree as it was when the recording began (`base`), and calls `check`
// with each state that a cut could leave: at the mark, after each later call and in the middle of each write, under
// each model. `watched` names
// the folders and files under the tree whose contents the states hold. Gives the number of calls after the mark.
int ForEachCut(const std::filesystem::path& records, const std::filesystem::path& base,
               const std::filesystem::path& tree, const std::vector<std::string>& watched,
               const std::function<void(const CutState&)>& check);
