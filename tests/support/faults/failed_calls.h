#pragma once

// Fails a program's system calls one at a time, as a full disk, a pulled stick or a dying drive would, through a
// small library preloaded into the program (fail_calls.cpp). It wraps the C library's own entry points alone: the
// opens of fopen and std::ofstream, copy_file_range, sendfile and fallocate are never failed.
//
//   const auto log = TestHome() / "failed.txt";
//   desktop.Start({BuiltProgram("QV")}, FailingCalls({{.kind = "fdatasync", .path = ".partial"}}, log));
//   ...
//   EXPECT_THAT(FailuresMade(log), ElementsAre(HasSubstr("fdatasync")));  // the fault was met

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FailedCall {
    // open (for writing), write, shortwrite, fdatasync, fsync, close, rename, truncate, unlink (unlink, unlinkat and
    // remove), opendir (a folder opened to be listed), readdir (the nth read of a listed folder's entries fails, so
    // that the listing ends partway), mkdir (mkdir and mkdirat), sync_file_range
    std::string kind;
    std::string path; // a part of the file's path; for rename, of either name. No commas
    long nth = 1;     // the first matching call that fails
    // ENOSPC, EIO, EDQUOT, EACCES, EROFS, ENOENT; or HOLD, in a test binary built with FAIL_CALLS: the call is held
    // until the calls that fail next are set (FailCallsHere), and then made, as a disk that stalls would make it
    std::string error = "EIO";
    long count = 1; // how many matching calls fail from the nth on; 0 is every one
};

// The environment that makes a program started with it fail these calls and note each failure in `log`.
std::map<std::string, std::string> FailingCalls(const std::vector<FailedCall>& calls, const std::filesystem::path& log);

// The failures noted in `log`, "kind path" each.
std::vector<std::string> FailuresMade(const std::filesystem::path& log);

// In a test binary built with FAIL_CALLS (see qv_tests), sets the calls that fail from now on in this process, and
// where they are noted; no calls clears them. Other threads may be writing meanwhile: each of their calls meets the
// old calls or these, and the nth is counted over every thread from the change on. False where the failer is not
// loaded.
bool FailCallsHere(const std::vector<FailedCall>& calls, const std::filesystem::path& log = {});

// Fails these calls in this process while `act` runs, and gives the failures that were made. Empty where the failer is
// not loaded.
std::vector<std::string> FailuresWhile(const std::vector<FailedCall>& calls, const std::function<void()>& act);
