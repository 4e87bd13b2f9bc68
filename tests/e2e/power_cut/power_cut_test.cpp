// The power goes at any moment of a save. Every file call of the controller's save of a record, and of the tape
// program's transfer, is recorded, and each state that a cut between two of them could leave is built: a name lasts
// only once its folder is flushed, data only once its file is, and whatever was not flushed is kept or dropped. On
// every state, what was told stands: a record told SAVED, or counted by a transfer, is whole under its name, no file
// under a final name is torn, the parameter file and the settings are each one whole version, the survey log holds
// every SAVED line told, and the controller started on it numbers its next shot past every record there.

#include "app/run_history.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/settings.h"
#include "storage/formats/record_files.h"
#include "support/controller/controller_session.h"
#include "support/faults/recorded_calls.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/file_transfer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <regex>

using namespace std::chrono_literals;

namespace {

const std::string kDataFolder = "C/1000";
const std::string kSurveyFolder = "C/HalvornSurveysAndSettings/QV/Survey Parameters";
const std::string kTransferFolder = "C/out";
const std::vector<int> kLines{3};

enum class Saver { Controller, Transfer };

struct Save {
    const char* name;
    Saver saver;
    FileType format;
    int before = 0;        // records saved before the one looked at, in the same run: a SEG-Y file is begun by a run
    bool firstDay = false; // recorded from the first start in a new home on, the survey's folders made too
    // Records saved after the one looked at, before the run closes: the survey log's next call after its SAVED line is
    // then the next shot's line, where the close's flush would otherwise come and hold the line told only once flushed.
    int after = 0;
};

const Save kSaves[] = {
    {"SEG-2 on a first day", Saver::Controller, FileType::Seg2, 0, true},
    {"SEG-D", Saver::Controller, FileType::SegD, 0, false, 1},
    {"a new SEG-Y file", Saver::Controller, FileType::SegY},
    {"a SEG-Y append", Saver::Controller, FileType::SegY, 1},
    {"a transfer to SEG-Y with its navigation list", Saver::Transfer, FileType::SegY},
};

void PrintTo(const Save& save, std::ostream* out)
{
    *out << save.name;
}

std::string Lower(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Extension(const std::string& path)
{
    return Lower(std::filesystem::path(path).extension().string());
}

bool IsRecordFile(const std::string& path)
{
    const std::string extension = Extension(path);
    return extension == ".dat" || extension == ".sgd" || extension == ".sgy";
}

// What a record file's contents hold, read with the programs' own readers.
struct Judged {
    int wholeRecords = 0; // from the start of the file
    bool torn = true;     // something follows them, or there are none
};

class RecordJudge {
public:
    explicit RecordJudge(const FormatProfile& profile) : m_profile(profile) {}

    // A SEG-Y file under its temporary name is judged as the one that it is named after.
    Judged Judge(const std::string& path, const std::string& contents)
    {
        std::string extension = Extension(path);
        if (extension == ".partial")
            extension = Extension(std::filesystem::path(path).stem().string());
        const auto key = std::make_pair(extension, std::hash<std::string>{}(contents));
        if (const auto known = m_known.find(key); known != m_known.end())
            return known->second;
        const auto file = TestHome() / ("judged" + extension);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
        return m_known[key] = Read(file, extension, contents.size());
    }

    // None when the file is torn.
    int WholeRecords(const std::string& path, const std::string& contents)
    {
        const Judged judged = Judge(path, contents);
        return judged.torn ? 0 : judged.wholeRecords;
    }

private:
    Judged Read(const std::filesystem::path& file, const std::string& extension, std::size_t size) const
    {
        CSeisData record;
        if (!record.Create(1024, 8))
            return {};
        record.m_fileType = extension == ".sgd"   ? FileType::SegD
                            : extension == ".sgy" ? FileType::SegY
                                                  : FileType::Seg2;
        if (record.m_fileType != FileType::SegY) {
            const bool whole =
                ReadFromDisk(record, file.string(), {.profile = m_profile}) == kIoOk && record.m_nChannels > 0;
            return {whole ? 1 : 0, !whole};
        }
        record.m_SegY.headersFollow = true;
        record.m_SegY.readPosition = kSegYFirstRecordOffset;
        Judged judged;
        std::int64_t end = kSegYFirstRecordOffset;
        while (static_cast<std::size_t>(end) < size &&
               ReadFromDisk(record, file.string(), {.profile = m_profile}) == kIoOk && record.m_nChannels > 0) {
            ++judged.wholeRecords;
            end = record.m_SegY.readPosition;
        }
        judged.torn = judged.wholeRecords == 0 || static_cast<std::size_t>(end) != size;
        return judged;
    }

    FormatProfile m_profile;
    std::map<std::pair<std::string, std::size_t>, Judged> m_known;
};

// The faults found, each told once with the first state that shows it and the number of states that do.
class Findings {
public:
    void Add(const CutState& state, const std::string& what) { Add(what, state.Describe()); }

    void Add(const std::string& what, const std::string& where)
    {
        auto& [count, first] = m_found[what];
        if (count++ == 0)
            first = where;
    }

    std::string Text() const
    {
        std::string text;
        for (const auto& [what, found] : m_found)
            text += fmt::format("{}\n    in {} states, first {}\n", what, found.first, found.second);
        return text;
    }

    bool Empty() const { return m_found.empty(); }

private:
    std::map<std::string, std::pair<int, std::string>> m_found;
};

const std::string* FileOf(const TreeFiles& files, const std::string& path)
{
    for (const auto& [name, contents] : files)
        if (Lower(name) == Lower(path))
            return contents.get();
    return nullptr;
}

std::vector<std::pair<std::string, const std::string*>> FilesIn(const TreeFiles& files, const std::string& folder)
{
    std::vector<std::pair<std::string, const std::string*>> found;
    for (const auto& [name, contents] : files)
        if (std::filesystem::path(name).parent_path() == folder)
            found.emplace_back(name, contents.get());
    return found;
}

// "File      12 (Stack  1 ...)   96 KBytes SAVED", or " FFID      12 ... SAVED IN 11.SGY": the record and its file.
struct SavedLine {
    std::string line;
    int file;
    std::string path;
};

std::vector<SavedLine> SavedLinesOf(const std::string& log, FileType format)
{
    static const std::regex saved(R"((?:File|FFID) +([0-9]+) [^\n]*KBytes SAVED( IN ([^ \n]+))? *\n)");
    std::vector<SavedLine> lines;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), saved); match != std::sregex_iterator(); ++match) {
        const int file = std::stoi((*match)[1]);
        const std::string name =
            (*match)[3].matched ? Lower((*match)[3]) : std::to_string(file) + std::string(FileExtension(format));
        lines.push_back({(*match)[0], file, kDataFolder + "/" + name});
    }
    return lines;
}

// The record numbers that a data folder holds: a SEG-Y file's records are numbered on from its name.
std::vector<int> RecordNumbers(const std::vector<std::pair<std::string, const std::string*>>& files, RecordJudge& judge)
{
    std::vector<int> numbers;
    for (const auto& [path, contents] : files) {
        if (!IsRecordFile(path))
            continue;
        const std::string stem = std::filesystem::path(path).stem().string();
        if (stem.empty() || !std::isdigit(static_cast<unsigned char>(stem[0])))
            continue;
        const int first = std::stoi(stem);
        const int records = std::max(1, Extension(path) == ".sgy" ? judge.WholeRecords(path, *contents) : 1);
        for (int record = 0; record < records; ++record)
            numbers.push_back(first + record);
    }
    return numbers;
}

void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const char* folder : {"C", "config"})
        if (std::filesystem::exists(from / folder))
            std::filesystem::copy(from / folder, to / folder, std::filesystem::copy_options::recursive);
}

// Puts a state's files in place of the home's drive C and settings.
void Restore(const TreeFiles& files)
{
    for (const char* folder : {"C", "config"})
        std::filesystem::remove_all(TestHome() / folder);
    for (const auto& [path, contents] : files) {
        const auto file = TestHome() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << *contents;
    }
}

class PowerCut : public testing::TestWithParam<Save> {
protected:
    void SetUp() override
    {
        m_records = TestHome() / "calls.rec";
        m_base = TestHome() / "base";
        m_survey = kSurveyFolder + "/QV_Survey.prm";
        m_settings = SettingsFile().lexically_relative(TestHome()).generic_string();
    }

    // The checks that every state passes, whatever saved.
    void CheckFilesUnderFinalNames(const CutState& state, const std::string& folder)
    {
        for (const auto& [path, contents] : FilesIn(state.files, folder))
            if (IsRecordFile(path) && m_judge.WholeRecords(path, *contents) == 0)
                m_findings.Add(state,
                               fmt::format("{} is torn under its final name ({} bytes)", path, contents->size()));
    }

    // A file whose name has lasted, as one that a cut dropping everything unflushed kept, stays.
    void CheckWholeVersion(const CutState& state, const std::string& path)
    {
        const std::string* kept = FileOf(state.files, path);
        if (kept && !state.model->keepsData && !state.model->keepsNames)
            m_lasting.insert(path);
        if (!kept && m_lasting.contains(path))
            m_findings.Add(state, path + " is gone");
        else if (kept && !state.IsWholeVersion(path, *kept))
            m_findings.Add(state, fmt::format("{} is no whole version of itself ({} bytes)", path, kept->size()));
    }

    void CheckControllerState(const CutState& state)
    {
        const std::string* toldLog = FileOf(state.told, kSurveyFolder + "/QV_Survey.0000.log");
        const std::string* keptLog = FileOf(state.files, kSurveyFolder + "/QV_Survey.0000.log");
        std::map<std::string, int> toldInFile;
        for (const SavedLine& saved : SavedLinesOf(toldLog ? *toldLog : "", GetParam().format)) {
            ++toldInFile[saved.path];
            if (!keptLog || keptLog->find(saved.line) == std::string::npos)
                m_findings.Add(state, fmt::format("the survey log lost the line of record {} told SAVED", saved.file));
            // A SEG-Y file moved aside for an append keeps its whole records for the next start's check of the
            // folder, which cuts it back to them and gives it its name again.
            const std::string* aside = FileOf(state.files, saved.path + ".partial");
            const std::string* record = FileOf(state.files, saved.path);
            if (!record && aside) {
                if (m_judge.Judge(saved.path + ".partial", *aside).wholeRecords < toldInFile[saved.path])
                    m_findings.Add(state, fmt::format("record {} told SAVED is not whole in {}.partial ({} bytes)",
                                                      saved.file, saved.path, aside->size()));
            } else if (!record) {
                const std::string folder = std::filesystem::path(saved.path).parent_path().string();
                const bool folderGone = FilesIn(state.files, folder).empty();
                m_findings.Add(state, fmt::format("record {} told SAVED is gone from {}{}", saved.file, saved.path,
                                                  folderGone ? ", with every file of " + folder : ""));
            } else if (m_judge.WholeRecords(saved.path, *record) < toldInFile[saved.path])
                m_findings.Add(state, fmt::format("record {} told SAVED is not whole in {} ({} bytes)", saved.file,
                                                  saved.path, record->size()));
        }
        CheckFilesUnderFinalNames(state, kDataFolder);
        CheckWholeVersion(state, m_survey);
        CheckWholeVersion(state, m_settings);
        // A start is tried once on each state of the data folder and the parameter file that a cut can leave, where
        // the survey had begun and there are records to number past.
        const auto data = FilesIn(state.files, kDataFolder);
        const bool holdsRecords = std::ranges::any_of(
            data, [](const auto& file) { return IsRecordFile(file.first) || file.first.ends_with(".partial"); });
        if (!holdsRecords || !FileOf(state.files, m_settings) || !FileOf(state.files, m_survey) || !keptLog ||
            keptLog->find("Seismic System Running And Ready") == std::string::npos)
            return;
        std::string key;
        for (const auto& [path, contents] : data)
            key += path + ':' + std::to_string(std::hash<std::string>{}(*contents)) + ';';
        key += *FileOf(state.files, m_survey);
        if (m_starts.emplace(key, state.files).second)
            m_startStates.emplace(key, state.Describe());
    }

    void CheckTransferState(const CutState& state, bool ended, int counted)
    {
        CheckFilesUnderFinalNames(state, kTransferFolder);
        // A SEG-Y file cut back to its whole records by the next transfer's check of the folder keeps them.
        int whole = 0;
        for (const auto& [path, contents] : FilesIn(state.files, kTransferFolder))
            if (path.ends_with(".sgy") || path.ends_with(".sgy.partial"))
                whole += m_judge.Judge(path, *contents).wholeRecords;
        for (const auto& [path, contents] : FilesIn(state.files, kTransferFolder)) {
            if (Extension(path) != ".txt")
                continue;
            // A list gets its name only once whole: under it, it holds every line that it was named with.
            CheckWholeVersion(state, path);
            if (!contents->empty() && contents->back() != '\n')
                m_findings.Add(state, fmt::format("the navigation list {} ends in a torn line", path));
            const auto lines = std::ranges::count(*contents, '\n');
            if (lines > whole)
                m_findings.Add(state, fmt::format("the navigation list {} names {} records beside {} whole ones", path,
                                                  lines, whole));
        }
        if (ended && whole < counted)
            m_findings.Add(state, fmt::format("{} records were counted transferred, {} are whole", counted, whole));
    }

    // The controller started on a state that a cut left, as a real cut leaves it: its run not closed.
    void StartOnState(Controller& controller, Desktop& desktop, const TreeFiles& files, const std::string& state)
    {
        SCOPED_TRACE("a start on the state " + state);
        Restore(files);
        StoreSetting(kProgramSection, "Crash", static_cast<int>(RunEnd::NotClosed));
        const std::string log = SurveyLog();
        const int starts = Count(log, "Seismic System Running And Ready");
        const int saved = SavedLines(log);
        KeptProcess& running = controller.Start();
        desktop.Activate("READ THIS");
        desktop.Keys("Escape");
        controller.WaitUntilReady(starts + 1);
        // What the start's own check of the folder kept is there before the shot.
        TreeFiles present;
        for (const auto& entry : std::filesystem::directory_iterator(TestHome() / kDataFolder))
            present[kDataFolder + "/" + entry.path().filename().string()] =
                std::make_shared<const std::string>(ReadFile(entry.path()));
        const std::vector<int> numbers = RecordNumbers(FilesIn(present, kDataFolder), m_judge);
        controller.Shoot(saved + 1);
        const std::vector<int> told = SavedFiles(SurveyLog());
        if (!HasFatalFailure() && !told.empty()) {
            const int next = told.back();
            for (const int number : numbers)
                if (number >= next)
                    m_findings.Add(fmt::format("a start after a cut numbered its next shot {} beside the record {} "
                                               "that the folder holds",
                                               next, number),
                                   state);
        }
        running.Signal(SIGKILL);
        running.WaitForExit();
    }

    void RecordControllerSave()
    {
        SimulatedNetwork network("--boards 3 --instant --signal encoded");
        Desktop desktop;
        Controller controller(desktop, network);
        if (GetParam().firstDay) {
            CopyTree(TestHome(), m_base);
            KeptProcess& recorded =
                controller.Start(BuildFolder() / "standin", RecordingCalls("QV", TestHome(), m_records));
            controller.CreateSurvey();
            controller.Shoot(1);
            ASSERT_FALSE(HasFatalFailure());
            controller.Close(recorded);
        } else {
            RecordASaveOfADayBegun(controller, desktop);
            ASSERT_FALSE(HasFatalFailure());
        }
        const int calls = ForEachCut(m_records, m_base, TestHome(), {"C", "config"},
                                     [&](const CutState& state) { CheckControllerState(state); });
        ASSERT_GT(calls, 0) << "no calls recorded";
        m_summary = fmt::format("{} calls recorded; {} starts on what they left", calls, m_starts.size());
        for (const auto& [key, files] : m_starts) {
            StartOnState(controller, desktop, files, m_startStates[key]);
            if (HasFatalFailure())
                return;
        }
    }

    // The survey is made and its format chosen by a run that ends before the recording, whose files are on the disk
    // when the recorded run starts. That run saves the records before the one looked at, and cuts are looked at
    // from the save of that one on.
    void RecordASaveOfADayBegun(Controller& controller, Desktop& desktop)
    {
        KeptProcess& creating = controller.Start();
        controller.CreateSurvey();
        if (GetParam().format != FileType::Seg2) {
            // The storage parameters' data type: the checked format has the focus, and each Down takes the next.
            desktop.Keys("alt+5 1");
            desktop.Activate("Storage Parameters");
            desktop.Keys(GetParam().format == FileType::SegD ? "Tab Tab Down Return" : "Tab Tab Down Down Return");
            desktop.WaitUntilClosed("Storage Parameters");
            desktop.Activate("QV_Survey.0000.log");
        }
        controller.Close(creating);
        ::sync();
        CopyTree(TestHome(), m_base);

        KeptProcess& recorded =
            controller.Start(BuildFolder() / "standin", RecordingCalls("QV", TestHome(), m_records));
        controller.WaitUntilReady(2);
        for (int shot = 1; shot <= GetParam().before; ++shot)
            controller.Shoot(shot);
        MarkFlushed(m_records);
        ::sync();
        for (int shot = GetParam().before + 1; shot <= GetParam().before + 1 + GetParam().after; ++shot)
            controller.Shoot(shot);
        ASSERT_FALSE(HasFatalFailure());
        controller.Close(recorded);
    }

    void RecordTransfer()
    {
        SegYDiskState segY;
        std::filesystem::create_directories(ResolvePath("C:\\shots"));
        for (int number = 1; number <= 3; ++number) {
            auto shot = MakeTestRecord(24, 1000, 500'000);
            shot->m_fileType = FileType::Seg2;
            shot->m_nFileNumber = number;
            ASSERT_TRUE(SaveToDisk(*shot, "C:\\shots", number, segY).Ok());
        }
        std::filesystem::create_directories(ResolvePath("C:\\out"));
        ::sync();
        CopyTree(TestHome(), m_base);

        CTapeManager drives(std::vector<std::unique_ptr<CScsiDevice>>{});
        Event stop{Event::Mode::Manual};
        MarkFlushed(m_records);
        ASSERT_TRUE(RecordCallsHere(TestHome(), m_records)) << "the call recorder is not loaded";
        const TransferEnd end = FileTransfer({.sourceFolder = "C:\\shots",
                                              .destinationFolder = "C:\\out",
                                              .input = FileType::Seg2,
                                              .output = FileType::SegY},
                                             drives, stop, {})
                                    .Run();
        RecordCallsHere({});
        ASSERT_EQ(end.kind, TransferEnd::Kind::Complete) << end.text;

        const int calls = ForEachCut(m_records, m_base, TestHome(), {kTransferFolder},
                                     [&](const CutState& state) { CheckTransferState(state, false, end.files); });
        ASSERT_GT(calls, 0) << "no calls recorded";
        m_summary = fmt::format("{} calls recorded", calls);
        // Once the end is told, every record that it counts is on the disk.
        ForEachCut(m_records, m_base, TestHome(), {kTransferFolder}, [&](const CutState& state) {
            if (state.call == calls)
                CheckTransferState(state, true, end.files);
        });
    }

    std::filesystem::path m_records, m_base;
    std::string m_survey, m_settings, m_summary;
    RecordJudge m_judge{GetParam().saver == Saver::Transfer ? kTapeProgramProfile : kControllerProfile};
    Findings m_findings;
    std::set<std::string> m_lasting;
    std::map<std::string, TreeFiles> m_starts;
    std::map<std::string, std::string> m_startStates;
};

TEST_P(PowerCut, WhatWasToldSurvivesACutBetweenAnyTwoCalls)
{
    if (GetParam().saver == Saver::Controller)
        RecordControllerSave();
    else
        RecordTransfer();
    EXPECT_TRUE(m_findings.Empty()) << "A cut during " << GetParam().name << " loses what was told (" << m_summary
                                    << "):\n"
                                    << m_findings.Text();
}

INSTANTIATE_TEST_SUITE_P(EachSave, PowerCut, testing::ValuesIn(kSaves), [](const auto& save) {
    std::string name;
    for (const char c : std::string(save.param.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
});

} // namespace
