// A save whose calls fail one at a time, as a full disk or a dying drive would: the operator hears of each, nothing
// torn stays under a record's name, and the next record is saved.

#include "storage/formats/disk_names.h"
#include "storage/formats/format_fixture.h"
#include "support/faults/failed_calls.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

struct FailedSaves : FormatFixture {
    FailedSaves() { EXPECT_TRUE(FailCallsHere({})) << "the call failer is not loaded"; }
    ~FailedSaves() override { FailCallsHere({}); }

    // The SEG-Y records that a file holds, each read to its end; 0 when the file does not read as a whole.
    static int WholeSegYRecords(const std::string& path)
    {
        const auto record = MakeUsedRecord(FileType::SegY);
        record->m_SegY.headersFollow = true;
        record->m_SegY.readPosition = 0;
        int records = 0;
        while (ReadFromDisk(*record, path) == kIoOk)
            ++records;
        return record->m_SegY.readPosition == static_cast<std::int64_t>(fs::file_size(ResolvePath(path))) ? records : 0;
    }

    // Each case begins with an empty folder, no SEG-Y file to append to, and nothing told.
    void StartAfresh()
    {
        fs::remove_all(ResolvePath(kFolder));
        fs::create_directories(ResolvePath(kFolder));
        segY = {};
        frame.Clear();
    }

    static std::string Folder() { return ResolvePath(kFolder).string(); }

    std::error_code unread; // by the leftover check
};

} // namespace

// A record whose folder could not be flushed after it got its name may lose the name at a power cut: the save has
// failed and the operator is told which file that is, and the next record is saved.
TEST_F(FailedSaves, AFolderThatCannotBeFlushedFailsTheSaveAndNamesTheFile)
{
    const struct {
        FileType type;
        bool appended;
        const char* path;
    } cases[] = {
        {FileType::Seg2, false, "C:\\1000\\12.dat"},
        {FileType::SegD, false, "C:\\1000\\12.sgd"},
        {FileType::SegY, false, "C:\\1000\\12.sgy"},
        {FileType::SegY, true, "C:\\1000\\12.sgy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + std::string(c.appended ? " appended" : ""));
        StartAfresh();
        const auto shot = MakeShot(c.type);
        if (c.appended) {
            ASSERT_TRUE(Save(*shot).Ok());
            shot->m_SegY.newFile = false;
        }
        // An append flushes the folder twice: after it sets the file aside, and after it gives it its name back.
        WriteResult saved;
        EXPECT_THAT(FailuresWhile({{.kind = "fsync", .path = Folder(), .nth = c.appended ? 2 : 1}},
                                  [&] { saved = Save(*shot); }),
                    ElementsAre("fsync " + Folder()));
        EXPECT_EQ(saved.status, IoStatus{EIO});
        EXPECT_EQ(saved.path, c.path);
        EXPECT_THAT(frame.Boxes(),
                    ElementsAre(std::string(c.path) +
                                " may not be on the disk: its folder could not be flushed\nInput/output error"));
        // What is there is whole, under its name.
        EXPECT_TRUE(fs::exists(ResolvePath(saved.path)));
        EXPECT_FALSE(fs::exists(RecordFolder::TemporaryPathOf(saved.path)));
        if (c.type == FileType::SegY) {
            EXPECT_EQ(WholeSegYRecords(saved.path), c.appended ? 2 : 1);
        }

        EXPECT_TRUE(Save(*shot, 13).Ok());
    }
}

// After a record that could not be written, a SEG-Y file is cut back to its whole records. When even that fails it
// keeps its temporary name, the operator is told where its records are, the next record starts a file of its own, and
// the next start gives the file its name back with its whole records.
TEST_F(FailedSaves, ASegYFileThatCannotBeCutBackStaysAsideAndIsNamed)
{
    for (const FormatProfile& profile : {kControllerProfile, kTapeProgramProfile}) {
        SCOPED_TRACE(profile.segYInstrument);
        StartAfresh();
        const auto shot = MakeShot(FileType::SegY);
        const WriteOptions options{.profile = profile};
        ASSERT_TRUE(Save(*shot, 12, options).Ok());
        const std::string title = profile.letterBeforeNumber ? "a12" : "12a";
        shot->m_SegY.newFile = false;

        // The record goes half into the file, and the cut back is the second truncate of the save.
        WriteResult saved;
        EXPECT_THAT(FailuresWhile({{.kind = "shortwrite", .path = "12.sgy", .nth = 2},
                                   {.kind = "write", .path = "12.sgy", .nth = 1, .count = 0},
                                   {.kind = "truncate", .path = "12.sgy", .nth = 2}},
                                  [&] { saved = Save(*shot, 13, options); }),
                    testing::Contains(HasSubstr("truncate")));
        EXPECT_FALSE(saved.Ok());
        EXPECT_FALSE(fs::exists(ResolvePath("C:\\1000\\12.sgy"))) << "no torn file under its name";
        EXPECT_THAT(frame.Boxes(),
                    testing::Contains(HasSubstr("C:\\1000\\12.sgy could not take the record (Input/output error), nor "
                                                "be cut back to its whole records (Input/output error).\nIts records "
                                                "are in C:\\1000\\12.sgy.partial; the next record starts a new file")))
            << testing::PrintToString(frame.Boxes());

        const WriteResult next = Save(*shot, 14, options);
        ASSERT_TRUE(next.Ok());
        EXPECT_EQ(next.title, title);
        EXPECT_EQ(WholeSegYRecords(next.path), 1);

        const std::vector<InterruptedWrite> found = RecoverInterruptedWrites(kFolder, profile, unread);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(DescribeInterruptedWrite(found[0]), "12.sgy.partial: cut back to 1 whole records, now 12.sgy");
        EXPECT_EQ(WholeSegYRecords("C:\\1000\\12.sgy"), 1);
    }
}

// The file gets its records but not its name back: the box says where they are, and the next record starts a file of
// its own.
TEST_F(FailedSaves, ASegYFileThatCannotGetItsNameBackIsNamedToTheOperator)
{
    for (const FormatProfile& profile : {kControllerProfile, kTapeProgramProfile}) {
        SCOPED_TRACE(profile.segYInstrument);
        StartAfresh();
        const auto shot = MakeShot(FileType::SegY);
        const WriteOptions options{.profile = profile};
        ASSERT_TRUE(Save(*shot, 12, options).Ok());
        shot->m_SegY.newFile = false;

        WriteResult saved;
        EXPECT_THAT(
            FailuresWhile({{.kind = "rename", .path = "12.sgy", .nth = 2}}, [&] { saved = Save(*shot, 13, options); }),
            ElementsAre(HasSubstr("rename")));
        EXPECT_FALSE(saved.Ok());
        EXPECT_THAT(frame.Boxes(), ElementsAre("C:\\1000\\12.sgy could not be given its name back (Input/output "
                                               "error).\nIts records are in C:\\1000\\12.sgy.partial; the next record "
                                               "starts a new file"));
        EXPECT_FALSE(fs::exists(ResolvePath("C:\\1000\\12.sgy")));
        EXPECT_EQ(WholeSegYRecords("C:\\1000\\12.sgy.partial"), 2);

        const WriteResult next = Save(*shot, 14, options);
        ASSERT_TRUE(next.Ok());
        EXPECT_NE(next.title, "12");
        const std::vector<InterruptedWrite> found = RecoverInterruptedWrites(kFolder, profile, unread);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].named, "12.sgy");
        EXPECT_EQ(found[0].wholeRecords, 2);
    }
}

// What a cut off save left, when it cannot be cut back, stays as it is: its records are not thrown away with it.
TEST_F(FailedSaves, ALeftoverThatCannotBeCutBackIsKept)
{
    const auto shot = MakeShot(FileType::SegY);
    const WriteResult first = Save(*shot);
    const auto partial = RecordFolder::TemporaryPathOf(first.path);
    fs::rename(ResolvePath(first.path), partial);
    fs::resize_file(partial, first.bytes + 100);

    std::vector<InterruptedWrite> found;
    EXPECT_THAT(FailuresWhile({{.kind = "truncate", .path = ".partial"}},
                              [&] { found = RecoverInterruptedWrites(kFolder, kControllerProfile, unread); }),
                ElementsAre(HasSubstr("truncate")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(DescribeInterruptedWrite(found[0]), "12.sgy.partial: could not be set right, kept under that name");
    EXPECT_EQ(fs::file_size(partial), first.bytes + 100);
    EXPECT_THAT(RecoverInterruptedWrites(kFolder, kControllerProfile, unread),
                ElementsAre(testing::Field(&InterruptedWrite::named, "12.sgy")));
}

// A save that fails, and whose unfinished file then cannot be removed either, tells both: the record is not saved,
// and the leftover is named until the next start sets it right. Neither failure ends the saving thread.
TEST_F(FailedSaves, AnUnfinishedFileThatCannotBeRemovedIsNamedAndClearedAtTheNextStart)
{
    const struct {
        FileType type;
        const char* failing; // the call of the save that fails first
    } cases[] = {
        {FileType::Seg2, "write"}, {FileType::Seg2, "rename"}, {FileType::SegD, "rename"}, {FileType::SegY, "rename"}};
    for (const auto& c : cases) {
        const auto shot = MakeShot(c.type);
        const std::string path = std::string(kFolder) + "\\12" + std::string(FileExtension(c.type));
        SCOPED_TRACE(path + " " + c.failing);
        StartAfresh();

        WriteResult saved;
        EXPECT_THAT(FailuresWhile({{.kind = c.failing, .path = "12."}, {.kind = "unlink", .path = ".partial"}},
                                  [&] { saved = Save(*shot); }),
                    ElementsAre(HasSubstr(c.failing), "unlink " + RecordFolder::TemporaryPathOf(path).string()));
        EXPECT_EQ(saved.status, IoStatus{EIO});
        const std::string leftover = path + ".partial, what the failed save wrote, could not be removed "
                                            "(Input/output error); the next start sets it right";
        EXPECT_THAT(frame.Boxes(), ElementsAre("Input/output error", leftover));
        EXPECT_THAT(frame.LogLines(), ElementsAre("*** " + leftover + "\n"));
        EXPECT_FALSE(fs::exists(ResolvePath(path)));

        EXPECT_THAT(RecoverInterruptedWrites(kFolder, kControllerProfile, unread),
                    ElementsAre(testing::Field(&InterruptedWrite::found,
                                               "12" + std::string(FileExtension(c.type)) + ".partial")));
        EXPECT_FALSE(fs::exists(RecordFolder::TemporaryPathOf(path)));
        EXPECT_TRUE(Save(*shot).Ok());
    }
}

// An append sets the file aside and has that reach the disk before it writes the record: otherwise a power cut could
// keep the record's bytes and lose the rename, and leave a torn record under the file's name. When the folder cannot
// be flushed, nothing is written and the file keeps its name and its records.
TEST_F(FailedSaves, AnAppendWritesNothingUntilTheFileIsSetAsideOnTheDisk)
{
    const auto shot = MakeShot(FileType::SegY);
    ASSERT_TRUE(Save(*shot).Ok());
    shot->m_SegY.newFile = false;

    WriteResult saved;
    EXPECT_THAT(FailuresWhile({{.kind = "fsync", .path = Folder()}, {.kind = "write", .path = ".partial", .count = 0}},
                              [&] { saved = Save(*shot, 13); }),
                ElementsAre("fsync " + Folder()));
    EXPECT_EQ(saved.status, IoStatus{EIO});
    EXPECT_THAT(frame.Boxes(), ElementsAre("Input/output error"));
    EXPECT_EQ(WholeSegYRecords("C:\\1000\\12.sgy"), 1);
    EXPECT_FALSE(fs::exists(RecordFolder::TemporaryPathOf("C:\\1000\\12.sgy")));
}

// A leftover SEG-Y file that cannot be opened or read may hold whole records: the check keeps it, says why, and sets
// it right at a start that can read it.
TEST_F(FailedSaves, ALeftoverThatCannotBeReadIsKeptAndNamed)
{
    for (const char* error : {"EACCES", "EIO"}) {
        SCOPED_TRACE(error);
        StartAfresh();
        const auto shot = MakeShot(FileType::SegY);
        const WriteResult first = Save(*shot);
        const auto partial = RecordFolder::TemporaryPathOf(first.path);
        fs::rename(ResolvePath(first.path), partial);

        std::vector<InterruptedWrite> found;
        EXPECT_THAT(FailuresWhile({{.kind = "open", .path = ".partial", .error = error}},
                                  [&] { found = RecoverInterruptedWrites(kFolder, kControllerProfile, unread); }),
                    ElementsAre(HasSubstr("open")));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(DescribeInterruptedWrite(found[0]),
                  "12.sgy.partial: cannot be read (" +
                      std::generic_category().message(error == std::string("EIO") ? EIO : EACCES) +
                      "), kept under that name");
        EXPECT_EQ(fs::file_size(partial), static_cast<std::uintmax_t>(first.bytes));

        EXPECT_THAT(RecoverInterruptedWrites(kFolder, kControllerProfile, unread),
                    ElementsAre(testing::Field(&InterruptedWrite::named, "12.sgy")));
        EXPECT_EQ(WholeSegYRecords(first.path), 1);
    }
}

// A run that was cut off may have saved records without keeping the number after them. The next one goes past every
// number that a record file of the folder holds, or may hold where the start could not read it, and is refused where
// no number past them leaves room for the one after it in a field record number.
TEST_F(FailedSaves, AfterACutOffRunTheNextNumberIsPastItsRecords)
{
    const auto reel = [this](const char* name, std::initializer_list<int> numbers) {
        const auto shot = MakeShot(FileType::SegY);
        shot->m_SegY.reelName = name;
        for (const int number : numbers) {
            ASSERT_TRUE(Save(*shot, number).Ok());
            shot->m_SegY.newFile = false;
        }
    };
    // Room for five of the smallest records, one trace of one sample, after the reel's headers.
    const auto fiveRecordsAside = [](const char* name) {
        const fs::path file = ResolvePath(std::string("C:\\1000\\") + name + ".sgy.partial");
        ASSERT_TRUE(WriteWholeFile(file, Bytes(3600 + 5 * 244)));
    };
    constexpr int kLast = std::numeric_limits<std::int32_t>::max();
    const std::string denied = std::generic_category().message(EACCES);
    const struct {
        const char* name;
        std::function<void()> leave; // what the cut off run left in the folder
        int kept;                    // the number that the parameter file holds
        int increment;
        int next;
        std::string failedOpen = {}; // the error with which the start's open of a file set aside fails
        std::vector<std::string> notes = {};
        bool refused = false;
    } cases[] = {
        {"killed in an append, the record whole aside",
         [&] {
             reel("50", {50, 51});
             fs::rename(ResolvePath("C:\\1000\\50.sgy"), RecordFolder::TemporaryPathOf("C:\\1000\\50.sgy"));
         },
         51, 1, 52},
        {"cut after a SEG-2 file got its name", [&] { ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 2).Ok()); }, 2, 1, 3},
        {"the same, numbering in steps of 2", [&] { ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 2).Ok()); }, 2, 2, 4},
        {"cut after an append got its name back",
         [&] {
             reel("54", {54, 55});
         },
         55, 1, 56},
        {"nothing saved past the kept number", [&] { ASSERT_TRUE(Save(*MakeShot(FileType::SegD), 6).Ok()); }, 7, 1, 7},
        // The parameter file kept no number for a while, as when its folder refused every write, before the cut.
        {"two SEG-2 files past the kept number",
         [&] {
             ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 2).Ok());
             ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 3).Ok());
         },
         2, 1, 4},
        // A reel's records are read a few to a block: the last block holds the one record after them.
        {"a reel holding the kept number, its last record in a block of its own",
         [&] {
             reel("50", {50, 51, 52, 53});
         },
         52, 1, 54},
        {"a reel holding the kept number before its last record",
         [&] {
             reel("54", {54, 55, 56});
         },
         55, 1, 57},
        {"a second file of a number, with its letter",
         [&] {
             ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 8).Ok());
             ASSERT_TRUE(Save(*MakeShot(FileType::Seg2), 8).Ok());
             fs::remove(ResolvePath("C:\\1000\\8.dat"));
         },
         8, 1, 9},
        // Each reel counts, the newest and those before it.
        {"two reels past the kept number",
         [&] {
             reel("50", {50, 51, 52, 53});
             reel("56", {56, 57});
         },
         52, 1, 58},
        {"the older reel holding the higher numbers",
         [&] {
             reel("56", {56, 57});
             reel("50", {50, 51, 52, 53});
         },
         52, 1, 58},
        {"an append's file that the start could not open",
         [&] { fiveRecordsAside("116"); },
         117,
         1,
         121,
         "EACCES",
         {"116.sgy.partial cannot be read (" + denied + "): it may hold records 116 to 120"}},
        {"the same, with no descriptor left",
         [&] { fiveRecordsAside("116"); },
         117,
         1,
         121,
         std::to_string(EMFILE),
         {"116.sgy.partial cannot be read (" + std::generic_category().message(EMFILE) +
          "): it may hold records 116 to 120"}},
        {"the same, numbering in steps of 2",
         [&] { fiveRecordsAside("116"); },
         118,
         2,
         126,
         "EACCES",
         {"116.sgy.partial cannot be read (" + denied + "): it may hold records 116 to 124"}},
        {"a file set aside whose name holds no number",
         [&] { fiveRecordsAside("line"); },
         3,
         1,
         3,
         "EACCES",
         {"line.sgy.partial cannot be read (" + denied + "): the numbers of its records are not known"}},
        // A field record number is 32 bits, and so is the Next File Number.
        {"a reel with a number near the last",
         [&] {
             reel("5", {5, kLast - 647});
         },
         6, 1, kLast - 646},
        {"the last number that leaves room for the next",
         [&] {
             reel("5", {5, kLast - 3});
         },
         7, 2, kLast - 2},
        {"a reel holding the last number",
         [&] {
             reel("5", {5, kLast});
         },
         6,
         1,
         6,
         {},
         {},
         true},
        {"past the last number less the increment",
         [&] {
             reel("5", {5, kLast - 2});
         },
         7,
         2,
         7,
         {},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        c.leave();
        std::vector<InterruptedWrite> found;
        const auto recover = [&] { found = RecoverInterruptedWrites(kFolder, kControllerProfile, unread); };
        if (c.failedOpen.empty())
            recover();
        else
            EXPECT_THAT(FailuresWhile({{.kind = "open", .path = ".partial", .error = c.failedOpen}}, recover),
                        ElementsAre(HasSubstr(".partial")));
        const NextRecordNumber number = NumberPastRecords(kFolder, c.kept, c.increment, found);
        EXPECT_EQ(number.next, c.next);
        EXPECT_EQ(number.refused, c.refused);
        EXPECT_EQ(number.notes, c.notes);
    }
}

// A listing of the folder that fails leaves the numbers of its records unknown: the operator hears of it, where the
// next records would otherwise take theirs without a word.
TEST_F(FailedSaves, AfterACutOffRunAFolderThatCannotBeListedIsTold)
{
    const auto shot = MakeShot(FileType::SegY);
    shot->m_SegY.reelName = "50";
    for (const int number : {50, 51, 52, 53}) {
        ASSERT_TRUE(Save(*shot, number).Ok());
        shot->m_SegY.newFile = false;
    }
    NextRecordNumber number;
    EXPECT_THAT(
        FailuresWhile({{.kind = "opendir", .path = "C/1000"}}, [&] { number = NumberPastRecords(kFolder, 52, 1, {}); }),
        ElementsAre(HasSubstr("C/1000")));
    EXPECT_EQ(number.next, 52);
    EXPECT_THAT(number.notes,
                ElementsAre("the folder cannot be read to its end (" + std::generic_category().message(EIO) +
                            "): the numbers of the records past what was read are not known"));
}
