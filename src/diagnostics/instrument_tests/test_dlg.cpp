#include "diagnostics/instrument_tests/test_dlg.h"

#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/qt_text.h"

#include <QListWidget>
#include <algorithm>

namespace {

constexpr std::string_view kNoTests = "NO TESTS FOUND IN SELECTED SCRIPT FILE";
constexpr std::array<float, 4> kLineFrequencies{16.67f, 50, 60, 0};

} // namespace

CTestDlg::CTestDlg(TestRunMode mode, std::function<void(QWidget*)> configureTestBoxPort,
                   std::function<void(QWidget*)> openCableParameters, QWidget* parent)
    : CZovDialog("Select Test Script", parent), m_mode(mode), m_scriptList(new QListWidget), m_testList(new QListWidget)
{
    Form& form = Body();
    Form& top = form.Row();
    Form& scripts = top.Column();
    scripts.Label("Test Script Files (select one)");
    m_scriptList->setMinimumSize(420, 110);
    scripts.Add("scripts", m_scriptList);

    Form& side = top.Column();
    side.Group("Line Frequency to Be Rejected")
        .Radios("lineFrequency", &m_lineFrequency, {"16.67 Hz", "50 Hz", "60 Hz", "None"});
    if (mode != TestRunMode::Instrument && openCableParameters)
        m_cableParameters = &side.Button("cableParameters", "Geophone and cable parameters...",
                                         [this, openCableParameters] { openCableParameters(this); });
    if (mode == TestRunMode::Instrument && configureTestBoxPort)
        side.Button("testSystemSetup", "&Test System Setup",
                    [this, configureTestBoxPort] { configureTestBoxPort(this); });

    Form& total = form.Row();
    total.Label("Total");
    m_total = &total.Label("total", "0");
    total.Label("Test(s) Found in Selected Script File");
    m_testList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_testList->setMinimumSize(640, 190);
    form.Add("tests", m_testList);
    m_lastTestCheck =
        &form.Check("lastTestOnly", "Analyzing Data from Last Test Only", &m_lastTestOnly).OnChange([this] {
            OnLastTestOnly();
        });

    QObject::connect(m_scriptList, &QListWidget::currentRowChanged, this, [this](int) { BuildTestList(); });
}

bool CTestDlg::FindScripts()
{
    const std::filesystem::path folder = ResolvePath(MakeProgramFilePath("MW"));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extension != ".tst" || !entry.is_regular_file() || m_scripts.size() == kMaxScriptTests)
            continue;
        if (!ScriptSuitsMode(entry.path(), m_mode))
            continue;
        if (const std::optional<std::string> title = ReadScriptTitle(entry.path()))
            m_scripts.push_back({*title, entry.path()});
    }
    std::ranges::sort(m_scripts, {}, &Script::title);
    return !m_scripts.empty();
}

bool CTestDlg::Run()
{
    if (!FindScripts()) {
        PostMessageBox("THERE ARE NO SCRIPT FILES AVAILABLE FOR THIS TEST.\nPLEASE CHECK YOUR INSTALLATION");
        return false;
    }
    for (const Script& script : m_scripts)
        m_scriptList->addItem(ToQString(script.title));
    m_scriptList->setCurrentRow(0);
    return DoModal();
}

void CTestDlg::BuildTestList()
{
    m_testList->clear();
    m_tests = {};
    const int row = m_scriptList->currentRow();
    if (row < 0 || row >= static_cast<int>(m_scripts.size()))
        return;
    m_scriptPath = m_scripts[row].path;
    const std::optional<ScriptTests> tests = ReadScriptTests(m_scriptPath, m_mode);
    if (!tests)
        PostMessageBox("CANNOT OPEN SCRIPT FILE TO BUILD TEST LIST");
    else
        m_tests = *tests;
    for (const ScriptTest& test : m_tests.listed) {
        m_testList->addItem(ToQString(test.name));
        m_testList->item(m_testList->count() - 1)->setSelected(true);
    }
    if (m_tests.listed.empty())
        m_testList->addItem(ToQString(kNoTests));
    m_total->Set(std::to_string(m_tests.listed.size()));
}

void CTestDlg::OnLastTestOnly()
{
    const bool changeable = !m_lastTestCheck->Value();
    m_scriptList->setEnabled(changeable);
    m_testList->setEnabled(changeable);
    if (m_cableParameters)
        m_cableParameters->Enable(changeable);
}

void CTestDlg::OnOK()
{
    m_selected.clear();
    for (std::size_t item = 0; item < m_tests.listed.size(); ++item)
        if (m_testList->item(static_cast<int>(item))->isSelected())
            m_selected.push_back(m_tests.listed[item]);
    if (m_selected.empty()) {
        PostMessageBox("NO TEST SELECTED");
        done(QDialog::Rejected);
        return;
    }
    CZovDialog::OnOK();
}

TestRunChoice CTestDlg::Choice() const
{
    return {
        .mode = m_mode,
        .lastTestOnly = m_lastTestOnly,
        .script = m_scriptPath,
        .testLines = m_tests.testLines,
        .selected = m_selected,
        .lineFrequency = kLineFrequencies[std::clamp(m_lineFrequency, 0, 3)],
    };
}
