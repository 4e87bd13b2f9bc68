#include "storage/formats/disk_names.h"

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"

#include <fcntl.h>
#include <stdio.h>

namespace {

const char* NoNameText(FileType type)
{
    switch (type) {
    case FileType::Seg2: return "FILE NOT SAVED - UNABLE MAKE NEW SEG2 FILE NAME";
    case FileType::SegD: return "FILE NOT SAVED - UNABLE MAKE NEW FILE NAME";
    default: return "FILE NOT SAVED - UNABLE MAKE NEW SegY FILE NAME";
    }
}

} // namespace

std::string_view FileExtension(FileType type)
{
    return type == FileType::Seg2 ? ".dat" : type == FileType::SegD ? ".sgd" : ".sgy";
}

RecordFolder::RecordFolder(std::string_view folder, FileType type, const FormatProfile& profile)
    : m_folder(folder), m_type(type), m_letterBeforeNumber(profile.letterBeforeNumber)
{
    if (!m_folder.ends_with('\\'))
        m_folder += '\\';
}

std::string RecordFolder::PathOf(std::string_view title) const
{
    return m_folder + std::string(title) + std::string(FileExtension(m_type));
}

bool RecordFolder::Exists(std::string_view title) const
{
    return FileExists(PathOf(title));
}

bool RecordFolder::IsSetAside(std::string_view title) const
{
    // A SEG-2 or SEG-D file under its temporary name is what a write that was cut off left: it was never a record. A
    // SEG-Y one may hold the records of a file that could not be given its name back.
    std::error_code unknown;
    return FileExtension(m_type) == FileExtension(FileType::SegY) && exists(TemporaryPathOf(PathOf(title)), unknown);
}

std::vector<std::string> RecordFolder::Candidates(const std::string& wanted) const
{
    const bool hasLetter = !wanted.empty() && wanted.find_first_of("-0123456789") != 0;
    const std::string number = std::to_string(LeadingInt(wanted.substr(hasLetter ? 1 : 0)));
    std::vector<std::string> titles{wanted};
    for (char letter = 'a'; letter <= 'x'; ++letter)
        titles.push_back(m_letterBeforeNumber ? letter + number : number + letter);
    return titles;
}

std::optional<std::string> RecordFolder::FindFreeTitle(const std::string& wanted) const
{
    for (const std::string& title : Candidates(wanted))
        if (!Exists(title) && !IsSetAside(title))
            return title;
    return std::nullopt;
}

std::optional<std::string> RecordFolder::FindTitleToGiveBack(const std::string& wanted) const
{
    for (const std::string& title : Candidates(wanted))
        if (!Exists(title))
            return title;
    return std::nullopt;
}

std::filesystem::path RecordFolder::TemporaryPathOf(const std::string& storedPath)
{
    std::filesystem::path path = ResolvePath(storedPath);
    path += ".partial";
    return path;
}

bool RecordFolder::Publish(WriteResult& result)
{
    const std::filesystem::path temporary = TemporaryPathOf(result.path);
    const std::filesystem::path final = ResolvePath(result.path);
    // Never over another file: the name is given only while it is free.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    result.status = static_cast<IoStatus>(errno);
    return false;
}

FileBlocks RecordFolder::CreateFile(const std::string& wanted, WriteResult& result) const
{
    const std::optional<std::string> title = FindFreeTitle(wanted);
    if (!title) {
        result.status = EEXIST;
        PostMessageBox(NoNameText(m_type));
        return {};
    }
    FileBlocks file(TemporaryPathOf(PathOf(*title)), File::Mode::Create);
    if (!file) {
        result.status = file.Failure();
        PostFileError(result.status);
        return {};
    }
    const std::string chosen = *title + std::string(FileExtension(m_type));
    if (Exists(wanted))
        FormatLogMessage("%s already exists!!! - make new file name %s\n", PathOf(wanted), chosen);
    else if (*title != wanted)
        FormatLogMessage("%s.partial holds the records of an unfinished save - make new file name %s\n", PathOf(wanted),
                         chosen);
    result.title = *title;
    result.path = PathOf(*title);
    return file;
}

void PostFileError(IoStatus errorNumber)
{
    PostMessageBox(std::generic_category().message(static_cast<int>(errorNumber)));
}
