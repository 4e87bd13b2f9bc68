#pragma once

// Break files (".BPK", one shot record's picks) and spread files (".lpk", a spread of up to seven shots): fixed-column
// text in the survey's distance unit, times in milliseconds. Paths are stored paths.

#include "geometry/refraction/pick_set.h"

#include <string>
#include <vector>

// What a read does with a file of more stations than a shot holds: it asks whether to go on with the first ones, or
// takes them and marks the set, for a caller that asks a question of its own.
enum class StationOverflow { Ask, TakeFirst };

// The question of a limit on the stations that are taken.
std::string TooManyPhonesQuestion(int limit);

// Adds the shots of one file to the set. False when the file was passed over: it could not be opened, it was cut
// short, or the operator chose to quit at one of its limits.
bool ReadRefractionFile(const std::string& path, RefractionPickSet& set, const RefractionPrompts& prompts,
                        StationOverflow overflow = StationOverflow::Ask);

// Empties the set and reads the files into it in turn, while it has room; a file that fails is passed over.
void LoadRefractionFiles(const std::vector<std::string>& paths, RefractionPickSet& set,
                         const RefractionPrompts& prompts, StationOverflow overflow = StationOverflow::Ask);

// The set's spread with its picks and layer codes. False, after telling the operator, when it cannot be written or
// a value would not fit its columns.
bool WriteSpreadFile(const std::string& path, const RefractionPickSet& set, const RefractionPrompts& prompts);

// A break file as the picking writes it for one record.
struct BreakRecord {
    struct Trace {
        int channel = 0; // 0: none
        float location = 0;
    };
    std::string lineId;
    bool metric = false;
    float sourceLocation = 0;
    std::vector<Trace> traces;
};

// No pick at a channel.
inline constexpr float kNoPick = -99999.0f;

// `picks` by channel number - 1. False, after telling the operator, when it cannot be written.
bool WriteBreakFile(const std::string& path, const BreakRecord& record, const std::vector<float>& picks,
                    const RefractionPrompts& prompts);
// Fills `picks` by channel number; numbers beyond it are passed over. False when the file is missing or cut short.
bool ReadBreakFile(const std::string& path, std::vector<float>& picks);
