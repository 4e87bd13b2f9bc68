#pragma once

// A record never overwrites a file: when 12.dat is taken it becomes 12a.dat, and so on to 12x.dat.

#include "model/record/record_types.h"
#include "storage/formats/file_blocks.h"
#include "storage/formats/format_options.h"

// A folder of files of one type. A title is a file's name without folder and extension.
class RecordFolder {
public:
    RecordFolder(std::string_view folder, FileType type, const FormatProfile& profile);

    std::string PathOf(std::string_view title) const;
    bool Exists(std::string_view title) const;
    // A SEG-Y file that holds records under its temporary name keeps its title from a new file.
    bool IsSetAside(std::string_view title) const;
    // The title that a new file of `wanted` takes, as CreateFile chooses it.
    std::optional<std::string> FindFreeTitle(const std::string& wanted) const;
    // The title under which a file set aside takes its records back: only a file under that name keeps it.
    std::optional<std::string> FindTitleToGiveBack(const std::string& wanted) const;

    // Chooses the first free name and enters it into the result, and creates the file under its temporary name beside
    // it; a failure goes into the result too, and to the operator. Publish gives the whole file its name.
    FileBlocks CreateFile(const std::string& wanted, WriteResult& result) const;
    // False, with the error number in the result, when the name was taken meanwhile or cannot be given; the file then
    // stays under its temporary name for the caller to remove.
    [[nodiscard]] static bool Publish(WriteResult& result);
    // Where a file lives until it is whole: a name that no reader of records looks for.
    static std::filesystem::path TemporaryPathOf(const std::string& storedPath);

private:
    std::vector<std::string> Candidates(const std::string& wanted) const;

    std::string m_folder;
    FileType m_type;
    bool m_letterBeforeNumber;
};

void PostFileError(IoStatus errorNumber);
