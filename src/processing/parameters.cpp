#include "processing/parameters.h"

#include "core/settings/ini_store.h"
#include "platform/archive.h"
#include "processing/channel_select.h"

#include <algorithm>
#include <string_view>

namespace {

struct Saver {
    CIniStore& store;
    const std::string& section;
    std::string key;

    bool operator()(const bool* value) const { return store.SetInt(section, key, *value ? 1 : 0); }
    bool operator()(const int* value) const { return store.SetInt(section, key, *value); }
    bool operator()(const float* value) const { return store.SetFloat(section, key, *value); }
    bool operator()(const double* value) const { return store.SetDouble(section, key, *value); }
    bool operator()(const std::string* value) const { return store.SetString(section, key, *value); }
    bool operator()(const CChannelSelect* value) const { return value->SaveParams(store, section, key); }
};

struct Loader {
    const CIniStore& store;
    const std::string& section;
    std::string key;

    bool operator()(bool* value) const
    {
        int number = *value ? 1 : 0;
        const bool found = (*this)(&number);
        *value = number != 0;
        return found;
    }
    bool operator()(int* value) const { return store.GetInt(section, key, *value); }
    bool operator()(float* value) const { return store.GetFloat(section, key, *value); }
    bool operator()(double* value) const { return store.GetDouble(section, key, *value); }
    bool operator()(std::string* value) const { return store.GetString(section, key, *value); }
    bool operator()(CChannelSelect* value) const { return value->LoadParams(store, section, key); }
};

template <class Visitor, class Store>
bool VisitAll(const ParameterList& parameters, Store& store, const std::string& section, const std::string& prefix)
{
    bool complete = true;
    for (const Parameter& parameter : parameters)
        complete &= std::visit(Visitor{store, section, prefix + "." + parameter.key}, parameter.member);
    return complete;
}

bool IsSameMember(const Parameter& a, const Parameter& b)
{
    return std::string_view(a.key) == b.key && a.member.index() == b.member.index();
}

} // namespace

bool SaveParameters(const ParameterList& parameters, CIniStore& store, const std::string& section,
                    const std::string& prefix)
{
    return VisitAll<Saver>(parameters, store, section, prefix);
}

bool LoadParameters(const ParameterList& parameters, const CIniStore& store, const std::string& section,
                    const std::string& prefix)
{
    return VisitAll<Loader>(parameters, store, section, prefix);
}

void SerializeParameters(const ParameterList& parameters, Archive& ar)
{
    const auto serialize = [&]<class T>(T* member) {
        if constexpr (std::is_same_v<T, CChannelSelect>)
            member->SerializeText(ar);
        else
            ar.Field(*member);
    };
    for (const Parameter& parameter : parameters)
        std::visit(serialize, parameter.member);
}

void CopyParameters(const ParameterList& from, const ParameterList& to)
{
    for (std::size_t i = 0; i < std::min(from.size(), to.size()) && IsSameMember(from[i], to[i]); ++i)
        std::visit([&]<class T>(T* member) { *member = *std::get<T*>(from[i].member); }, to[i].member);
}

bool AreParametersEqual(const ParameterList& a, const ParameterList& b)
{
    return std::ranges::equal(a, b, [](const Parameter& left, const Parameter& right) {
        return IsSameMember(left, right) &&
               std::visit([&]<class T>(T* member) { return *member == *std::get<T*>(right.member); }, left.member);
    });
}
