#pragma once

#include "platform/text.h"

#include <limits>
#include <stdexcept>

namespace sim {

// Takes the words of a command line or of a control command one by one. What is missing or unfit throws
// std::invalid_argument with a text for the user.
class Words {
public:
    explicit Words(std::vector<std::string_view> words) : m_words(std::move(words)) {}

    bool AtEnd() const { return m_next == m_words.size(); }

    std::string_view Next()
    {
        if (AtEnd())
            throw std::invalid_argument(m_words.empty() ? "nothing was said"
                                                        : "more must follow '" + std::string(m_words.back()) + "'");
        return m_words[m_next++];
    }

    // Takes the next word if it is this one.
    bool Take(std::string_view word)
    {
        const bool found = !AtEnd() && m_words[m_next] == word;
        m_next += found;
        return found;
    }

    template <class T>
    T Number(T low = std::numeric_limits<T>::lowest(), T high = std::numeric_limits<T>::max())
    {
        const std::optional<T> number = ParseNumber<T>(Next());
        if (!number || !(*number >= low && *number <= high))
            Refuse();
        return *number;
    }

    // Objects to the word last taken.
    [[noreturn]] void Refuse() const
    {
        throw std::invalid_argument("'" + std::string(m_words[m_next - 1]) + "' does not fit here");
    }

private:
    std::vector<std::string_view> m_words;
    std::size_t m_next = 0;
};

} // namespace sim
