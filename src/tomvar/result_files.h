#pragma once

#include "platform/file.h"
#include "tomvar/survey.h"

// Writes a text with every line ended by CR LF.
bool WriteLines(const std::filesystem::path& path, File::Mode mode, std::string_view text);

// Velfile, Hitfile and Pickfile. Each is a line with the number of values in a record, a line with their names, and a
// line per record. A failed write throws a Refusal.
class ResultFiles {
public:
    ResultFiles(std::filesystem::path folder, const Survey& survey) : m_folder(std::move(folder)), m_survey(survey) {}

    // Leaves Velfile and Pickfile without records, and no Hitfile: to a viewer, a run in progress.
    void Begin() const;
    void WriteHits(const std::vector<std::vector<int>>& hitsPerSource) const;
    void AppendVelocities(const std::vector<float>& velocity) const;
    void AppendPicks(std::span<const float> calculatedTimes) const;

private:
    int Columns() const { return m_survey.lastColumn - m_survey.firstColumn + 1; }
    int MostPicks() const;
    std::string GridHeader(const char* recordName, const char* valueName) const;
    template <class Value>
    std::string GridRecord(std::size_t number, const char* format, const std::vector<Value>& cells) const;
    void Write(const char* name, File::Mode mode, std::string_view text) const;

    std::filesystem::path m_folder;
    const Survey& m_survey;
};
