#include "dialogs/survey/survey_dialogs.h"

#include "model/params/params.h"
#include "platform/clock.h"
#include "platform/process.h"

#include <QAbstractButton>
#include <QDate>

CSurveyModeDlg::CSurveyModeDlg(SurveyMode& mode, QWidget* parent) : CZovDialog("Survey Mode", parent)
{
    // Downhole and Tomography are not offered; a survey that has one from its parameter file keeps it on OK.
    auto& modes = Body().Radios("mode", &mode, {"Other", "Refraction", "Downhole", "Tomography"});
    for (const SurveyMode hidden : {SurveyMode::Downhole, SurveyMode::Tomography}) {
        QAbstractButton* button = modes.Button(static_cast<int>(hidden));
        button->setEnabled(false);
        button->hide();
    }
}

CSetDateTimeUnitsDlg::CSetDateTimeUnitsDlg(QWidget* parent) : CZovDialog("Set Date/Time", parent)
{
    const std::tm now = Clock::Local().fields;
    Form& groups = Body().Row();
    Form& date = groups.Group("Date");
    auto& month = date.Number("month", "Month", now.tm_mon + 1).Range(1, 12);
    auto& day = date.Number("day", "Day", now.tm_mday).Range(1, 31);
    auto& year = date.Number("year", "Year", now.tm_year + 1900).Range(1900, 2100);
    Form& time = groups.Group("Time");
    auto& hour = time.Number("hour", "Hour", now.tm_hour).Range(0, 23);
    auto& minute = time.Number("minute", "Minute", now.tm_min).Range(0, 59);
    auto& second = time.Number("second", "Second", now.tm_sec).Range(0, 59);

    OnCheck([&] {
        return QDate::isValid(year.Value(), month.Value(), day.Value()) ||
               day.Refuse("There is no such date. The clock has not been set.");
    });
    OnCheck([&] {
        const std::string moment = fmt::sprintf("%04d-%02d-%02d %02d:%02d:%02d", year.Value(), month.Value(),
                                                day.Value(), hour.Value(), minute.Value(), second.Value());
        return RunHostCommand(HostCommand::SetClock, {moment}) ||
               Refuse("The system refused the date and time. The clock has not been set.");
    });
}

CNewLineNumDlg::CNewLineNumDlg(int& lineNumber, int& startingFileNumber, bool fan, QWidget* parent)
    : CZovDialog("New Line Number", parent)
{
    Body().Number("lineNumber", fan ? "Enter new fan number" : "Enter new line number", &lineNumber).Range(0, 9999);
    Body().Number("startingFileNumber", "Starting file number", &startingFileNumber).Range(1, 99'999'999);
}

CNoiseMonitorOptionsDlg::CNoiseMonitorOptionsDlg(CParams& params, QWidget* parent)
    : CZovDialog("Noise Monitor Options", parent)
{
    Form& form = Body();
    form.Number("interval", "Noise Update Interval (ms)", &params.m_iNoiseUpdateIntervalMs)
        .Range(0, std::numeric_limits<int>::max());
    form.Label("Range 0 to 2147483647\n Default 100ms\n0=  no noise data will be read and no packet will be send");
    form.Number("maxSamples", "Max Number Of Samples Before Sending Noise", &params.m_iNoiseMaxSamples).Range(0, 40);
    form.Label("Range 0-40\nDefault 40 samples\n"
               "0=  40 samples will be send but noise_read will not be done only garbage noise will be send");
}

CNoBrenloFound::CNoBrenloFound(QWidget* parent) : CZovDialog("No Seismograph Found", parent)
{
    Form& form = Body();
    form.Label("Controller Did Not Find Any Seismographs (Brenlos,TR7100 or Acquisition Boards).\n"
               "Make Sure Ethernet Cables are Plugged Correctly and Seismograph Have Power.  \n\n\n"
               "Select One Of The Following Options:");
    const auto add = [&](const char* name, const char* text, Outcome outcome) -> ButtonField& {
        return form.Button(name, text, [this, outcome] { done(static_cast<int>(outcome)); });
    };
    add("retry", "RETRY", Outcome::Retry).MakeDefault();
    add("runWithout", "RUN CONTROLLER WITHOUT SEISMOGRAPHS", Outcome::RunWithoutSeismographs);
    add("exit", "EXIT CONTROLLER", Outcome::Exit);
    OkButton().Show(false);
    CancelButton().Show(false);
}

CNoBrenloFound::Outcome CNoBrenloFound::Ask()
{
    DoModal();
    return static_cast<Outcome>(result());
}
