#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The words of a script line, separated by blanks, tabs and line ends.
class ScriptWords {
public:
    explicit ScriptWords(std::string_view line);

    int Count() const { return static_cast<int>(m_words.size()); }
    // Empty when the line has no such word.
    std::string_view Word(int index) const;
    // The line from the word after this one on, as it stands; empty when no word follows.
    std::string_view RestAfter(int index) const;

private:
    std::string_view m_line;
    std::vector<std::string_view> m_words;
};

// A limit this large means that the script sets none.
inline constexpr double kNoLimit = 1e30;

// A limit or setting of a script line. A word that is no number reads as 0, as every value of the language does;
// nothing when the word reads as NaN or as a value beyond the range of a float, against which every comparison of a
// channel's measure would say the same whatever the channel showed.
std::optional<double> LimitValue(std::string_view word);

// The values of an ANALYSIS line, after its first two words; nothing when fewer than `required`.
std::optional<std::vector<std::string_view>> AnalysisValues(std::string_view line, int required);
