#pragma once

#include <filesystem>

// A fresh HALVORN_HOME, removed afterwards: empty settings whose host commands do nothing, and the clock at its real
// speed. Every test runs in one without asking for it.
class TemporaryHome {
public:
    TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    ~TemporaryHome();

private:
    std::filesystem::path m_folder;
};

// The running test's HALVORN_HOME, also the place for its scratch files.
std::filesystem::path TestHome();

// Runs the tests, each in a home of its own. KEEP_TEST_HOMES=1 keeps the folders for a look.
int RunTests(int& argc, char** argv);
