#pragma once

// "Select Test Script": the script (by its title, among the MW\*.tst files that suit the run mode), its tests, the
// power line frequency that the analysis rejects, and whether only the last run's records are analysed again.

#include "diagnostics/instrument_tests/test_driver.h"
#include "widgets/zov_dialog.h"

#include <functional>

class QListWidget;

class CTestDlg : public CZovDialog {
public:
    // The geophone modes offer the cable parameter editor, the instrument tests the test box port.
    CTestDlg(TestRunMode mode, std::function<void(QWidget*)> configureTestBoxPort,
             std::function<void(QWidget*)> openCableParameters = {}, QWidget* parent = nullptr);

    // Shows the dialog; true when a run is to start with the choice below.
    bool Run();
    bool IsInternal() const { return m_tests.internal; }
    TestRunChoice Choice() const;

    // The line frequency choice 0 to 3: 16.67, 50 and 60 Hz, or none.
    int m_lineFrequency = 2;
    bool m_lastTestOnly = false;

protected:
    void OnOK() override;

private:
    struct Script {
        std::string title;
        std::filesystem::path path;
    };

    bool FindScripts();
    void BuildTestList();
    void OnLastTestOnly();

    const TestRunMode m_mode;
    std::vector<Script> m_scripts; // sorted by title
    ScriptTests m_tests;
    std::vector<ScriptTest> m_selected;
    std::filesystem::path m_scriptPath;
    QListWidget* m_scriptList;
    QListWidget* m_testList;
    LabelField* m_total = nullptr;
    CheckField* m_lastTestCheck = nullptr;
    ButtonField* m_cableParameters = nullptr;
};
