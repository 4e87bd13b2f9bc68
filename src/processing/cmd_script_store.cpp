// A script in the configuration store: "P.m_sName", "P<Size>", and for command i its keys under "P<i>" and its class
// in "P<i><Object>".

#include "core/settings/ini_store.h"
#include "processing/cmd_script.h"

#include <fmt/printf.h>

bool CCmdScript::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    store.RemoveKeysWithPrefix(section, prefix);
    store.SetString(section, prefix + ".m_sName", GetName());
    store.SetInt(section, prefix + ".m_iLastObjectAddedNdx", GetCurrentIndex());
    store.SetInt(section, prefix + ".m_iSelectedObjectNdx", GetPosition());
    store.SetInt(section, prefix + ".m_bEnable", GetUserValue());
    store.SetInt(section, prefix + "<Size>", GetCount());

    const auto classes = CGenericCmd::ArchiveClasses();
    for (int index = 0; index < GetCount(); ++index) {
        const CGenericCmd* command = GetAt(index);
        const auto entry =
            std::ranges::find_if(classes, [&](auto& c) { return command && *c.type == typeid(*command); });
        if (entry == classes.end())
            return false;
        const std::string key = fmt::sprintf("%s<%d>", prefix, index);
        command->SaveParams(store, section, key);
        store.SetString(section, key + "<Object>", entry->name);
    }
    return true;
}

bool CCmdScript::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    const auto number = [&](const char* key, int value) {
        store.GetInt(section, prefix + key, value);
        return value;
    };
    if (std::string name; store.GetString(section, prefix + ".m_sName", name))
        SetName(name);
    SetUserValue(number(".m_bEnable", GetUserValue()));
    const int current = number(".m_iLastObjectAddedNdx", GetCurrentIndex());
    const int position = number(".m_iSelectedObjectNdx", GetPosition());
    const int count = number("<Size>", 0);
    if (count > 0)
        RemoveAll();

    const auto classes = CGenericCmd::ArchiveClasses();
    for (int index = 0; index < count; ++index) {
        const std::string key = fmt::sprintf("%s<%d>", prefix, index);
        std::string className;
        if (!store.GetString(section, key + "<Object>", className))
            return false;
        if (const auto entry = std::ranges::find(classes, className, &ArchiveClass<CGenericCmd>::name);
            entry != classes.end())
            Add(entry->create())->LoadParams(store, section, key);
    }
    SetCurrentIndex(current);
    SeekTo(position);
    return count > 0;
}
