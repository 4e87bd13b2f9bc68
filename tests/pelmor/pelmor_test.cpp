#include "pelmor/pelmor.h"

#include "pelmor/graphs/cell_graph.h"
#include "pelmor/pelmor_util.h"
#include "platform/file.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "tomvar/tomvar.h"

#include <QPrinter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Two rows of three cells, 2 m wide, from x = 10 and an elevation of 100.
constexpr std::string_view kCellHeader = "13\r\nNo R C Velocity D D D D D a1 b1 a2 b2\r\n";

std::string CellRecord(int number, const char* cells = "0 1 2 3 4 5")
{
    return std::to_string(number) + " 2 3 " + cells + " 2 10 -2 100\r\n";
}

class Viewer : public testing::Test {
protected:
    void SetUp() override { Clock::SetSpeed(100); }

    void Append(std::string_view text) { File(m_file, File::Mode::Append).Write(text); }

    void Open(const char* type = "CELLGRAPH", const char* kind = "FILE", const std::string& location = "")
    {
        m_viewer.emplace(HostParameters{{"ViewCount", "1"},
                                        {"LocationType", kind},
                                        {"Location0", location.empty() ? m_file.native() : location},
                                        {"Type0", type}});
        m_viewer->show();
    }

    template <class Control>
    Control& Find(const char* name)
    {
        return *m_viewer->findChild<Control*>(name);
    }

    void Press(char key) { QTest::keyClick(&Find<QComboBox>("viewChoice"), key); }
    ViewLoader& Loader() { return m_viewer->CurrentView().Loader(); }
    Graph& Plot() { return static_cast<Graph&>(Find<QWidget>("graph")); }
    bool Shows(int record)
    {
        return Eventually([&] { return Loader().Current() == record; });
    }
    QRgb CellColor(int row, int column)
    {
        return Plot().grab().toImage().pixel(Plot().translate(column + 0.5, row + 0.5)) & 0xFFFFFF;
    }

    std::vector<double> Axes()
    {
        const auto [left, right, bottom, top] = Plot().AxisValues();
        return {left, right, bottom, top};
    }

    // Runs the view until the reader has said the line.
    void ExpectMessage(const std::string& line)
    {
        const auto output = TestHome() / "stdout";
        const Descriptor console(dup(STDOUT_FILENO));
        std::fflush(stdout);
        dup2(File(output, File::Mode::Create).Handle(), STDOUT_FILENO);
        Press('g');
        Eventually([&] { return ReadTextFile(output)->ends_with('\n'); });
        dup2(console.Get(), STDOUT_FILENO);
        EXPECT_EQ(ReadTextFile(output), line + '\n');
    }

    std::filesystem::path m_file = TestHome() / "Velfile";
    std::optional<Pelmor> m_viewer;
};

} // namespace

TEST_F(Viewer, ShowsAndPrintsWhatTomvarWrote)
{
    std::filesystem::copy(SourceFolder() / "data/tomography", TestHome());
    RunTomvar(TestHome());
    Open();
    EXPECT_EQ(Find<QPushButton>("Start").text(), "Start");
    QTest::keyClick(&Find<QLineEdit>("maxRange"), 'G');
    EXPECT_EQ(Find<QPushButton>("Start").text(), "Stop");
    ASSERT_TRUE(Shows(0));
    EXPECT_THAT(Axes(), ElementsAre(-1, 24, -8, 0));
    EXPECT_EQ(CellColor(7, 0), 0xFFFFFFu);
    EXPECT_EQ(qBlue(CellColor(0, 12)), 255) << "the slow top lies between magenta and cyan";

    QPrinter printer;
    printer.setOutputFileName(QString::fromStdString(TestHome() / "view.pdf"));
    m_viewer->PrintOn(printer);
    EXPECT_THAT(RunProgram({"pdftotext", TestHome() / "view.pdf", "-"}).output, HasSubstr("Distance* 1.0"));

    m_file = TestHome() / "Pickfile";
    Open("MODELGRAPH");
    Press('g');
    ASSERT_TRUE(Shows(2));
    EXPECT_THAT(Axes(), ElementsAre(0, 22, testing::Gt(0), testing::Lt(0.025)));
}

// On a screen of 1024 pixels it leaves room beside it for the controller.
TEST_F(Viewer, NeedsNoWideWindow)
{
    const Pelmor viewer;
    EXPECT_LE(viewer.minimumSizeHint().width(), 500);
    EXPECT_LE(viewer.minimumSizeHint().height(), 375);
}

TEST_F(Viewer, ColoursCellsByRangeAndMode)
{
    Append(std::string(kCellHeader) + CellRecord(1));
    Open();
    Press('f');
    ASSERT_TRUE(Shows(0));
    EXPECT_THAT(Axes(), ElementsAre(8, 16, 96, 100));
    EXPECT_THAT((std::array{CellColor(0, 0), CellColor(0, 1), CellColor(1, 2)}),
                ElementsAre(0xFFFFFF, 0x0000FF, 0xFF0000));

    Find<QLineEdit>("minRange").setText("0");
    QTest::keyClicks(&Find<QLineEdit>("maxRange"), "10\r");
    EXPECT_EQ(CellColor(1, 2), 0x00FF7Fu);

    // 257 layers are more than there are greys.
    Find<QComboBox>("density").setCurrentIndex(1);
    Find<QCheckBox>("useColor").click();
    EXPECT_THAT((std::array{CellColor(0, 1), CellColor(1, 2)}), ElementsAre(0xD8D8D8, 0x787878));
}

TEST_F(Viewer, ZoomsByClickAndByBox)
{
    Append("8\nSource N D P F D P F\n1 6 10 0.1 0.12 30 0.3 0.32\n2 6 40 0.1 0.1 50 0.2 0.2\n");
    Open("MODELGRAPH");
    Press('f');
    ASSERT_TRUE(Shows(0));
    EXPECT_THAT(Axes(), ElementsAre(10, 30, 0.089, 0.331));

    Find<QPushButton>("Zoom In").click();
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, Plot().translate(20, 0.2));
    EXPECT_NEAR(Axes()[1] - Axes()[0], 20 / 1.414, 0.001);

    Find<QPushButton>("Zoom Box").click();
    EXPECT_EQ(Find<QPushButton>("Zoom In").text(), "Zoom In");
    QTest::mousePress(&Plot(), Qt::LeftButton, {}, Plot().translate(18, 0.25));
    QTest::mouseRelease(&Plot(), Qt::LeftButton, {}, Plot().translate(22, 0.15));
    EXPECT_THAT(Axes(), testing::Pointwise(testing::DoubleNear(0.03), {18.0, 22.0, 0.145, 0.255}));

    Find<QPushButton>("Zoom 1:1").click();
    Find<QCheckBox>("allPicks").click();
    Press('g');
    ASSERT_TRUE(Shows(1));
    EXPECT_THAT(Axes(), ElementsAre(10, 50, 0.089, 0.331));
}

TEST_F(Viewer, LosesNothingOfAWriterThatPausesInMidLine)
{
    Append("1");
    Open();
    Press('g');
    const std::string rest = std::string(kCellHeader.substr(1)) + CellRecord(1) + CellRecord(2) + CellRecord(3);
    for (std::size_t at = 0; at < rest.size(); at += 8) {
        QTest::qWait(5);
        Append(rest.substr(at, 8));
    }
    ASSERT_TRUE(Shows(2));
    for (int record = 0; record < 3; ++record)
        EXPECT_THAT((std::array{Loader().Data(0, record), Loader().Data(12, record)}), ElementsAre(record + 1, 100));
}

TEST_F(Viewer, StepsWrapAndResetRetries)
{
    Open();
    ExpectMessage("Unable to open file");
    Append(std::string(kCellHeader) + CellRecord(1) + CellRecord(2) + CellRecord(3));
    Press('r');
    EXPECT_EQ(Find<QPushButton>("Start").text(), " Go ");
    Press('s');
    ASSERT_TRUE(Shows(2));
    EXPECT_EQ(Find<QPushButton>("Start").text(), "Stop");

    // The first step stops the running view.
    for (const auto& [key, record] : {std::pair{'f', -1}, {'f', 0}, {'b', 2}, {'B', 1}}) {
        Press(key);
        EXPECT_EQ(Find<QPushButton>("Start").text(), " Go ");
        EXPECT_TRUE(Shows(record)) << key;
    }
    Press('G');
    Press('g');
    EXPECT_EQ(Loader().GetState(), ViewLoader::State::STOPPED);
    EXPECT_EQ(Loader().Data(0, 2), 0) << "a record beyond the current one";
}

TEST_F(Viewer, RefusesCountsThatTheFileCannotBack)
{
    const std::pair<const char*, std::string> cases[] = {
        {"CELLGRAPH", "2000000000\nA B\n"},
        {"CELLGRAPH", "-1\nA B\n"},
        {"CELLGRAPH", std::string(kCellHeader) + "1 2 3 4\n"},
        {"CELLGRAPH", std::string(kCellHeader) + "1 1e300 1e300 0 1 2 3 4 5 2 10 -2 100\n"},
        {"MODELGRAPH", "5\nSource N D P F\n1 2000000000 1 2 3\n"},
    };
    for (const auto& [type, text] : cases) {
        WriteWholeFile(m_file, AsBytes(text));
        Open(type);
        ExpectMessage("File format error");
        EXPECT_EQ(Loader().RecordsRead(), 0);
    }
}

TEST_F(Viewer, DrawsWildValuesAtAnySize)
{
    Append(std::string(kCellHeader) + "1 2 3 nan inf -inf 1e308 0 5 1e308 -1e308 nan 0\n" + CellRecord(2));
    Open();
    Press('f');
    ASSERT_TRUE(Shows(0));
    // A step beyond the records read so far would show nothing.
    ASSERT_TRUE(Eventually([&] { return Loader().RecordsRead() == 2; }));
    for (const int record : {0, 1}) {
        if (record > 0)
            Press('f');
        ASSERT_TRUE(Shows(record));
        for (const int width : {600, 85, 20}) {
            Plot().resize(width, width);
            EXPECT_EQ(Plot().grab().toImage().pixelColor(0, 0), Qt::black);
        }
    }
}

TEST_F(Viewer, FollowsAUrlAndClosesWhileItHangs)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::string body(kCellHeader);
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = server.nextPendingConnection();
        if (++requests > 2)
            return;
        body += CellRecord(requests);
        QObject::connect(client, &QTcpSocket::readyRead, [client, body] {
            client->write(("HTTP/1.0 200 OK\r\n\r\n" + body).c_str());
            client->disconnectFromHost();
        });
    });

    Open("CELLGRAPH", "URL", "no url");
    ExpectMessage("Invalid URL");
    Open("CELLGRAPH", "URL", "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/Velfile");
    Press('g');
    EXPECT_TRUE(Shows(1));
    EXPECT_TRUE(Eventually([&] { return requests == 3; }));
    m_viewer.reset();
}

TEST_F(Viewer, ANewNumberOfViewsKeepsTheSettingsOpenForTheirNames)
{
    Open();
    QTimer::singleShot(0, [&] {
        Find<QLineEdit>("numViews").setText("2");
        Find<QPushButton>("Ok").click();
        ASSERT_TRUE(QApplication::activeModalWidget());
        // Letters typed here are no commands of the viewer.
        QTest::keyClicks(&Find<QLineEdit>("location1"), "Pickfile");
        Find<QPushButton>("Ok").click();
    });
    Find<QPushButton>("Settings").click();

    const QComboBox& choice = Find<QComboBox>("viewChoice");
    EXPECT_EQ(choice.itemText(0) + ',' + choice.itemText(1), "Blank,Pickfile");
}

TEST_F(Viewer, AsksAgainForANumberOfViewsThatItCannotTake)
{
    Open();
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& settings) {
        for (const char* count : {"many", "17"}) {
            settings.Type("numViews", count);
            settings.Click("Ok");
            EXPECT_THAT(settings.TakeMessages(), ElementsAre("Please enter an integer between 0 and 16.")) << count;
            EXPECT_TRUE(settings.IsOpen());
            EXPECT_EQ(settings.Focused(), "numViews");
        }
    });
    Find<QPushButton>("Settings").click();
    EXPECT_EQ(Find<QComboBox>("viewChoice").count(), 1);
}

TEST(NumberText, IsShortAndRoundsTiesToEven)
{
    EXPECT_THAT(
        (std::array{StandardText(15), StandardText(0.0001), PU_DToS(0.125, 2), PU_DToS(0.375, 2), PU_DToS(-1e-9, 4)}),
        ElementsAre("15.0", "0.0001", "0.12", "0.38", "0.0"));
}
