#pragma once

#include "core/operator/object_array.h"
#include "processing/generic_cmd.h"

struct ScriptResult {
    int applied = 0;     // commands that completed; disabled ones do not count
    bool failed = false; // the next command failed or could not start, which ended the script

    bool operator==(const ScriptResult&) const = default;
};

// A named sequence of commands. Its user value tells whether it is active: a display applies it only then.
class CCmdScript : public CMyObjectArray<CGenericCmd> {
public:
    CCmdScript() { SetUserValue(0); }

    // Copies the input to the output buffers and runs the commands there, one after the other.
    ScriptResult Apply(ProcessingBlock& block);

    int CountEnabled() const;
    // A negative number is left out.
    std::string GetSummaryText(int number = -1) const;

    // Saving first removes every key that begins with the prefix. Loading skips a command of an unknown class; from a
    // store without commands it keeps its own, and reports false.
    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);

    bool operator==(const CCmdScript& other) const { return IsEqual(other); }
    std::unique_ptr<CCmdScript> Clone() const { return std::make_unique<CCmdScript>(*this); }
    static ArchiveClassTable<CCmdScript> ArchiveClasses();
};

// The scripts that the operator chooses from; the chosen one is at the list's position. The user value tells whether
// it is to run on each shot.
class CCmdScriptArray : public CMyObjectArray<CCmdScript> {
public:
    std::string GetSummaryText(int number = -1) const;

    bool operator==(const CCmdScriptArray& other) const { return IsEqual(other); }
    std::unique_ptr<CCmdScriptArray> Clone() const { return std::make_unique<CCmdScriptArray>(*this); }
};
