#include "support/faults/failed_calls.h"

#include "support/harness/test_home.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace {

std::string Rules(const std::vector<FailedCall>& calls)
{
    std::string rules;
    for (const FailedCall& call : calls) {
        if (!rules.empty())
            rules += ';';
        rules += call.kind + ',' + std::to_string(call.nth) + ',' + call.error + ',' + call.path + ',' +
                 std::to_string(call.count);
    }
    return rules;
}

} // namespace

std::map<std::string, std::string> FailingCalls(const std::vector<FailedCall>& calls, const std::filesystem::path& log)
{
    // AddressSanitizer wants its runtime first among the libraries; the failer comes before it and only passes
    // the calls on.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    return {{"LD_PRELOAD", QV_FAIL_CALLS_LIBRARY},
            {"HALVORN_FAIL_CALLS", Rules(calls)},
            {"HALVORN_FAIL_CALLS_LOG", log.string()},
            {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + " verify_asan_link_order=0"}};
}

std::vector<std::string> FailuresMade(const std::filesystem::path& log)
{
    std::vector<std::string> failures;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        failures.push_back(line);
    return failures;
}

bool FailCallsHere(const std::vector<FailedCall>& calls, const std::filesystem::path& log)
{
    using SetRules = void (*)(const char*, const char*);
    const auto set = reinterpret_cast<SetRules>(dlsym(RTLD_DEFAULT, "halvorn_fail_calls"));
    if (!set)
        return false;
    set(calls.empty() ? nullptr : Rules(calls).c_str(), log.c_str());
    return true;
}

std::vector<std::string> FailuresWhile(const std::vector<FailedCall>& calls, const std::function<void()>& act)
{
    const auto log = TestHome() / "failed.txt";
    std::filesystem::remove(log);
    FailCallsHere(calls, log);
    act();
    FailCallsHere({});
    return FailuresMade(log);
}
