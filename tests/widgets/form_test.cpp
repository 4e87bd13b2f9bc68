#include "support/dialogs/dialog_driver.h"
#include "widgets/zov_dialog.h"

#include <QScreen>
#include <fmt/printf.h>
#include <gmock/gmock.h>

namespace {

enum class Parity { None = 0, Odd = 1, Even = 2 };

struct Sample {
    int window = 100;
    unsigned short channel = 1;
    float start = 0.1F;
    double end = 1.0 / 3;
    int agc = 1;
    Parity parity = Parity::Odd;
    int baud = 9600;
    int scale = 1;
    std::string line = "L\xe9 1";
    int applied = 0;

    bool operator==(const Sample&) const = default;
};

class SampleDlg : public CZovDialog {
public:
    explicit SampleDlg(Sample& sample) : CZovDialog("Sample")
    {
        Form& form = Body();
        form.Text("line", "Line name", &sample.line).MaxLength(8).Required("Please enter the line name");
        form.Number("channel", "Channel", &sample.channel);
        auto& agc = form.Check("agc", "AGC", &sample.agc);
        form.Number("window", "AGC window", &sample.window)
            .Unit("samples")
            .Range(2, 1000)
            .Spin(2, 1000)
            .EnabledWhen([&] { return agc.Value(); });

        Form& sides = form.Row();
        Form& port = sides.Group("Port");
        Form& print = sides.Group("Print Scale");
        auto& scale = print.Radios("scale", &sample.scale);
        print.Radio(scale, "Normal");
        Form& expand = print.Row();
        expand.Radio(scale, "Expand By");
        expand.Number("factor", "", 2).VisibleWhen([&] { return scale.Value() == 1; });
        port.Radios("parity", &sample.parity, {{"Even", Parity::Even}, {"Odd", Parity::Odd}, {"None", Parity::None}});
        port.Combo("baud", "Baud rate", &sample.baud, {{"4800", 4800}, {"9600", 9600}});

        Form& time = form.Group("Time").Grid(2);
        auto& start = time.Number("start", "Start", &sample.start).Range(0.0001, 100);
        auto& end = time.Number("end", "End", &sample.end).Format("%.2f").Range(0, 100, "Too late").Unit("Sec");
        form.Label("span", "").Shows([&] { return fmt::sprintf("%.1f s", end.Value() - start.Value()); });

        AddApplyButton();
        OnCheck([&] { return start.Value() <= end.Value() || end.Refuse("End before start"); });
        OnStore([&] { ++sample.applied; });
    }
};

struct FormTest : testing::Test {
    Sample sample;
    SampleDlg dialog{sample};
    DialogDriver ui{dialog};
};

TEST_F(FormTest, UntouchedFieldsKeepTheirExactValues)
{
    EXPECT_EQ(ui.Text("start"), "0.1");
    EXPECT_EQ(ui.Text("end"), "0.33");
    EXPECT_EQ(ui.Text("parity"), "Odd");
    EXPECT_EQ(ui.Text("scale"), "Expand By");
    ui.Screenshot("form");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(sample, Sample{.applied = 1});
}

TEST_F(FormTest, EnterStoresEveryKindOfField)
{
    ui.Type("line", "much too long");
    ui.Type("channel", "65535");
    ui.Type("start", "0.0001");
    ui.Type("end", " 2.5e0 ");
    ui.Choose("parity", "Even");
    ui.Choose("baud", "4800");
    ui.Choose("scale", "Normal");
    ui.Type("window", "999");
    ui.Press(Qt::Key_Up);
    ui.Press(Qt::Key_Up);
    EXPECT_EQ(ui.Text("span"), "2.5 s");
    ui.Press(Qt::Key_Return);

    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(sample, (Sample{1000, 65535, 0.0001F, 2.5, 1, Parity::Even, 4800, 0, "much too", 1}));
}

TEST_F(FormTest, ARefusalNamesTheFaultFocusesTheFieldAndStoresNothing)
{
    const struct {
        const char *name, *text, *message;
    } cases[] = {
        {"window", "1001", "Please enter an integer between 2 and 1000."},
        {"window", "2.5", "Please enter an integer."},
        {"window", "", "Please enter an integer."},
        {"channel", "-1", "Please enter an integer between 0 and 65535."},
        {"start", "0", "Please enter a number between 0.0001 and 100."},
        {"start", "0,5", "Please enter a number."},
        {"start", "nan", "Please enter a number."},
        {"end", "101", "Too late"},
        {"end", "0.05", "End before start"},
        {"line", " ", "Please enter the line name"},
    };
    ui.Choose("parity", "None");
    for (const auto& [name, text, message] : cases) {
        const std::string good = ui.Text(name);
        ui.Type(name, text);
        ui.Find("ok").setFocus();
        EXPECT_EQ(ui.Refusal(), message);
        EXPECT_EQ(ui.Focused(), name);
        ui.Type(name, good);
    }
    ui.Press(Qt::Key_Escape);
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(sample, Sample{});
}

// A number shows the digits that mean something, and a limit that only the type sets is no limit to name.
TEST(FormNumbers, ShowTheDigitsThatMeanSomethingAndReadableLimits)
{
    float gain = std::nextafter(0.0448f, 1.0f); // as arithmetic leaves it
    double ratio = 0.0448f;
    float big = 12'500'000.0f;
    double third = 1.0 / 3;
    struct NumbersDlg : CZovDialog {
        NumbersDlg(float& gain, double& ratio, float& big, double& third) : CZovDialog("Numbers")
        {
            Form& form = Body();
            form.Number("gain", "Gain", &gain).Range(0, std::numeric_limits<float>::max());
            form.Number("ratio", "Ratio", &ratio).Range(std::numeric_limits<double>::lowest(), 1e6);
            form.Number("big", "Big", &big);
            form.Number("third", "Third", &third);
        }
    } dialog(gain, ratio, big, third);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("gain"), "0.0448");
    EXPECT_EQ(ui.Text("ratio"), "0.0448");
    EXPECT_EQ(ui.Text("big"), "12500000");
    EXPECT_EQ(ui.Text("third"), "0.3333333333333333");

    const struct {
        const char *name, *text, *message;
    } cases[] = {
        {"gain", "-1", "Please enter a number of at least 0."},
        {"ratio", "2e6", "Please enter a number of at most 1000000."},
    };
    for (const auto& [name, text, message] : cases) {
        const std::string good = ui.Text(name);
        ui.Type(name, text);
        ui.Find("ok").setFocus();
        EXPECT_EQ(ui.Refusal(), message);
        ui.Type(name, good);
    }
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(gain, std::nextafter(0.0448f, 1.0f)) << "an untouched field keeps its value";
}

TEST_F(FormTest, AFieldOutOfReachIsNeitherRefusedNorStoredWrong)
{
    ui.Type("window", "5000");
    ui.Click("agc");
    ui.Type("factor", "x");
    ui.Choose("scale", "Normal");
    EXPECT_FALSE(ui.IsEnabled("window.label"));
    EXPECT_FALSE(ui.IsVisible("factor"));

    ui.Click("apply");
    EXPECT_TRUE(ui.IsOpen());
    EXPECT_EQ(sample, (Sample{.agc = 0, .scale = 0, .applied = 1}));
}

TEST_F(FormTest, TabFollowsTheLayoutAndStopsOnTheChosenRadioButton)
{
    std::vector<std::string> stops;
    do {
        stops.push_back(ui.Focused());
        ui.Press(Qt::Key_Tab);
    } while (ui.Focused() != stops.front() && stops.size() < 20);
    EXPECT_THAT(stops, testing::ElementsAre("line", "channel", "agc", "window", "parity.1", "baud", "scale.1", "factor",
                                            "start", "end", "ok", "cancel", "apply"));

    dialog.FocusControl("parity");
    ui.Press(Qt::Key_Down);
    EXPECT_EQ(ui.Text("parity"), "None");
}

TEST_F(FormTest, ControlHelpersStopAtTheEndAndIgnoreUnknownNames)
{
    dialog.HideControl("nothing");
    dialog.HideControls("end", 99);
    dialog.SetControlText("start.label", "From");
    EXPECT_TRUE(ui.IsVisible("start"));
    EXPECT_FALSE(ui.IsVisible("end.unit"));
    EXPECT_FALSE(ui.IsVisible("span"));
    EXPECT_EQ(ui.Text("start.label"), "From");
}

TEST(DialogPlace, TheNextDialogOpensWhereTheLastWasClosedButOnTheScreen)
{
    const auto closeSmallDialogAt = [](QPoint place) {
        CZovDialog small;
        DialogDriver ui(small);
        small.move(place);
        ui.Cancel();
        return place + small.rect().center();
    };
    const auto openLargeDialog = [] {
        Sample sample;
        SampleDlg large(sample);
        large.show();
        return QRect(large.pos(), large.size());
    };
    const QPoint center = closeSmallDialogAt({250, 280});
    EXPECT_LE((openLargeDialog().center() - center).manhattanLength(), 2);
    closeSmallDialogAt({0, 0});
    EXPECT_EQ(openLargeDialog().topLeft(), QPoint(0, 0));
}

} // namespace
