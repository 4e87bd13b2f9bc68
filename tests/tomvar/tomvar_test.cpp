#include "platform/file.h"
#include "platform/text.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <numeric>

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using Record = std::vector<double>;

class Tomvar : public testing::Test {
protected:
    void SetUp() override { CopyExample(); }

    void CopyExample()
    {
        fs::remove_all(m_folder);
        fs::copy(SourceFolder() / "data/tomography", m_folder);
    }

    std::string Read(const char* name) const { return ReadTextFile(m_folder / name).value_or("(missing)"); }
    void Write(const char* name, std::string_view text) const { WriteWholeFile(m_folder / name, AsBytes(text)); }

    std::string Run() const
    {
        EXPECT_EQ(RunProgram({BuildFolder() / "bin/tomvar"}, m_folder).exitCode, 0);
        return Read("tomvar.msg");
    }

    // Also holds the file to its count line.
    std::vector<Record> Records(const char* name) const
    {
        const std::string text = Read(name);
        const auto lines = Split(text, '\n');
        std::vector<Record> records;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].ends_with('\r'));
            EXPECT_EQ(std::ssize(Tokens(lines[i])), LeadingInt(lines[0])) << name << " line " << i + 1;
            if (i > 1)
                std::ranges::transform(Tokens(lines[i]), std::back_inserter(records.emplace_back()), LeadingDouble);
        }
        return records;
    }

    static double Cell(const Record& record, int row, int column) { return record.at(3 + row * record[2] + column); }

    // Of the cells that the rays reached.
    static double MeanVelocity(const Record& record, int firstRow, int lastRow)
    {
        double sum = 0, count = 0;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < record[2]; ++column) {
                sum += Cell(record, row, column);
                count += Cell(record, row, column) > 0;
            }
        }
        return sum / count;
    }

    const fs::path m_folder = TestHome() / "survey";
};

} // namespace

TEST_F(Tomvar, FindsTheTwoLayersOfTheExampleAndRepeatsItself)
{
    ASSERT_EQ(Run(), "Done \r\n");

    double squares = 0;
    for (const Record& source : Records("Pickfile"))
        for (std::size_t i = 2; i < source.size(); i += 3)
            squares += std::pow(source[i + 1] - source[i + 2], 2);
    EXPECT_LT(std::sqrt(squares / 36), 0.002);

    const Record model = Records("Velfile").at(0);
    EXPECT_THAT(std::span(model).first(3), testing::ElementsAre(1, 8, 24));
    EXPECT_THAT(std::span(model).last(4), testing::ElementsAre(1, 0, -1, 0));
    EXPECT_LT(MeanVelocity(model, 0, 0), 900);
    EXPECT_THAT(MeanVelocity(model, 3, 7), testing::AllOf(testing::Gt(1400), testing::Lt(3500)));

    const std::string first = Read("Velfile") + Read("Hitfile") + Read("Pickfile");
    Write("tomvarinput", ReplaceAll(Read("tomvarinput"), "\n", "\r\n"));
    Run();
    EXPECT_TRUE(Read("Velfile") + Read("Hitfile") + Read("Pickfile") == first);
}

TEST_F(Tomvar, LeavesTheAirAboveASlopeEmptyAndAccumulatesHits)
{
    // The ground falls by one cell in four, and the second source has fewer picks.
    Write("tomvarinput", "units=2\nautocal=1\nnx=16\nnz=8\nh=1\nnReceivers=5\nnSources=2\n"
                         "obfil=example.obs\nsrcfil=example.src\nrecfil=example.rec\n");
    Write("example.src", "100 50 3\n112 47 2\n");
    Write("example.rec", "104 49\n108 48\n112 47\n100 50\n106 48.5\n");
    Write("example.obs", "0.004 0.008 0.012 0.012 0.006");
    ASSERT_EQ(Run(), "Done \r\n");

    const Record model = Records("Velfile").at(0);
    const auto hits = Records("Hitfile");
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& [column, airRows] : {std::pair{2, 0}, {6, 1}, {10, 2}}) {
        for (int row = 0; row < airRows; ++row)
            EXPECT_EQ(Cell(model, row, column) + Cell(hits[1], row, column), 0);
        EXPECT_GT(Cell(model, airRows, column), 0);
    }
    EXPECT_THAT(hits[1], testing::Pointwise(testing::Ge(), hits[0]));
    EXPECT_GT(std::reduce(hits[1].begin() + 1, hits[1].end()), std::reduce(hits[0].begin() + 1, hits[0].end()));

    const Record shorter = Records("Pickfile").at(1);
    EXPECT_THAT(std::span(shorter).last(3), testing::ElementsAre(106, 0.006, shorter[7]));
}

TEST_F(Tomvar, SizesItsGridForTheLowestPoint)
{
    // Ten metres of relief over offsets of two: the offsets alone would call for a single row.
    Write("example.src", "0 10 2\n");
    Write("example.rec", "1 0\n2 0\n");
    Write("example.obs", "0.004 0.006\n");
    Write("tomvarinput", ReplaceAll(ReplaceAll(Read("tomvarinput"), "=36", "=2"), "=3\n", "=1\n"));
    ASSERT_EQ(Run(), "Done \r\n");
    EXPECT_EQ(Records("Velfile").at(0)[1], 22);
}

TEST_F(Tomvar, RefusesBadInputAndKeepsEarlierResults)
{
    const auto manual = [](const char* grid) { return std::string("autocal=1\n") + grid; };
    const struct {
        const char* file;
        std::string from, to, message;
    } cases[] = {
        {"tomvarinput", "units", "unit", "Check units parameter"},
        {"tomvarinput", "=36", "=433", "more than 432 total receivers"},
        {"tomvarinput", "=36", "=0", "Check nReceivers parameter"},
        {"tomvarinput", "nSources=3", "nSources=-1", "Check nSources parameter"},
        {"tomvarinput", "nSources=3", "nSources=8", "more than 7 sources"},
        {"tomvarinput", "autocal=0\nres=3\nnReceivers=36\nnSources=3",
         manual("nx=40\nnz=8\nh=1\nnReceivers=36\nnSources=7"), "more than 6 sources"},
        {"tomvarinput", "autocal=0\nres=3", manual("nx=40\nnz=2\nh=1"), "Check nz parameter"},
        {"tomvarinput", "autocal=0\nres=3", manual("nx=40\nnz=8\nh=0"), "Check h parameter"},
        {"tomvarinput", "autocal=0\nres=3", manual("nx=26\nnz=8\nh=1"), "Receiver number 12 close to edge"},
        {"tomvarinput", "autocal=0\nres=3", manual("nx=27\nnz=8\nh=1"), "Source number 3 close to edge"},
        {"tomvarinput", "autocal=0\nres=3", manual("nx=2000000000\nnz=8\nh=1"), "too many cells"},
        {"tomvarinput", "example.src", "none", "Source file not found"},
        {"example.src", "24.0 0.0 12", "24.0 0.0 49", "more than 48 receivers per source"},
        {"example.src", "24.0 0.0 12", "24.0 0.0 11", "do not add up"},
        {"example.rec", "22.0 0.0\n", "", "Receiver file: value number 67"},
        {"example.obs", "0.004000", "nan", "Pick file: value number 1"},
    };
    for (const auto& [file, from, to, message] : cases) {
        CopyExample();
        Write("Velfile", "earlier");
        Write(file, ReplaceAll(Read(file), from, to));
        EXPECT_THAT(Run(), HasSubstr(message));
        EXPECT_EQ(Read("Velfile"), "earlier");
    }

    Write("tomvarinput", "units=2\nautocal=0\nres=1\nnReceivers=1\nnSources=1\nobfil=one\nsrcfil=one\nrecfil=one\n");
    Write("one", "5 0 1");
    EXPECT_THAT(Run(), HasSubstr("the same x"));
    EXPECT_EQ(RunProgram({BuildFolder() / "bin/tomvar", "help"}, m_folder).exitCode, 0);
    EXPECT_THAT(Read("tomvar.msg"), HasSubstr("Need input file tomvarinput"));
    fs::remove(m_folder / "tomvarinput");
    EXPECT_THAT(Run(), HasSubstr("Need input file tomvarinput"));
}

TEST_F(Tomvar, AFullDiskIsNotDoneAndLeavesNoOldHits)
{
    Write("Hitfile", "earlier");
    fs::create_symlink("/dev/full", m_folder / "Velfile");
    EXPECT_THAT(Run(), HasSubstr("Cannot write Velfile"));
    EXPECT_FALSE(fs::exists(m_folder / "Hitfile"));
}
