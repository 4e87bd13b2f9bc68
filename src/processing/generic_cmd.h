#pragma once

#include "core/util/set_if_changed.h"
#include "platform/archive.h"
#include "processing/parameters.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LineWriter;
struct ProcessingBlock;

enum class ApplyResult {
    Failed = -1,    // while working
    NotStarted = 0, // the block or the parameters are not valid
    Applied = 1,
    Disabled = 2,
};

// One step of trace processing. Commands are values and have no lock: each thread applies a copy of its own.
class CGenericCmd {
public:
    CGenericCmd() = default;
    CGenericCmd(const CGenericCmd&) = default;
    CGenericCmd& operator=(const CGenericCmd&) = default;
    virtual ~CGenericCmd() = default;

    const std::string& GetName() const { return m_sName; }
    bool GetEnable() const { return m_bCmdEnable; }
    // As every setter of a command, tells whether the value changed.
    bool SetEnable(bool enable) { return Change(m_bCmdEnable, enable); }

    virtual ApplyResult Apply(ProcessingBlock& block);

    // These copy and compare the settings, and nothing that a command has computed.
    std::unique_ptr<CGenericCmd> Clone() const;
    CGenericCmd& CopyFrom(const CGenericCmd& other);
    void CopyFromCmd(const CGenericCmd& other) { CopyFrom(other); }
    bool IsEqual(const CGenericCmd& other) const;
    bool IsDifferent(const CGenericCmd& other) const { return !IsEqual(other); }
    bool operator==(const CGenericCmd& other) const { return IsEqual(other); }

    virtual std::string GetDisplayName() const { return {}; }
    virtual std::string GetDescription() const { return {}; }
    void Dump(std::string_view prefix, const LineWriter& write, std::string_view suffix) const;

    // The hot keys step up to two parameters of a command.
    bool IncreaseParam1(int steps) { return StepParam1(steps); }
    bool DecreaseParam1(int steps) { return StepParam1(-steps); }
    bool IncreaseParam2(int steps) { return StepParam2(steps); }
    bool DecreaseParam2(int steps) { return StepParam2(-steps); }
    virtual std::optional<std::string> GetParam1Text() const { return std::nullopt; }
    virtual std::optional<std::string> GetParam2Text() const { return std::nullopt; }

    static ArchiveClassTable<CGenericCmd> ArchiveClasses();
    void Serialize(Archive& ar);
    // A missing or empty key leaves its member as it is and makes the load report false.
    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);

    std::string m_sName;
    bool m_bCmdEnable = true;

protected:
    // The steps of Apply.
    virtual bool IsValidBlock(const ProcessingBlock&) const { return true; }
    virtual bool CheckBlock(const ProcessingBlock& block) { return IsValidBlock(block); } // and prepare for it
    virtual bool ProcessBlock(ProcessingBlock&) { return true; }
    virtual bool EndApply(ProcessingBlock&) { return true; }

    // In archive order: the base's, then the class's own.
    virtual ParameterList Parameters();
    // The class and each of its bases store a version word ahead of the parameters.
    virtual int ClassLevels() const { return 1; }
    virtual std::vector<std::string> DumpLines() const;
    // Downwards for a negative count.
    virtual bool StepParam1(int) { return false; }
    virtual bool StepParam2(int) { return false; }

    // `text` behind "Enable  -" or "Disable -".
    std::string Described(const std::string& text) const;

    template <class T>
    static bool Change(T& member, T value)
    {
        return SetIfChanged(member, std::move(value));
    }
    template <class T>
    static std::vector<T> Joined(std::vector<T> inherited, const std::vector<T>& own)
    {
        inherited.insert(inherited.end(), own.begin(), own.end());
        return inherited;
    }

private:
    ParameterList ParametersToRead() const;
};

// Saves the record at this point of a script.
class CSaveCmd : public CGenericCmd {
public:
    std::string GetDisplayName() const override { return "Save Cmd"; }
    std::string GetDescription() const override { return Described(GetDisplayName()); }

protected:
    bool IsValidBlock(const ProcessingBlock& block) const override;
    bool ProcessBlock(ProcessingBlock& block) override;
    int ClassLevels() const override { return 2; }
};
