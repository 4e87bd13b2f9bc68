#pragma once

#include <string>
#include <variant>
#include <vector>

class Archive;
class CChannelSelect;
class CIniStore;

// A class lists its settings once. Both stored forms, copying and comparing all follow from that list.
struct Parameter {
    const char* key; // in the configuration store, after the owner's prefix and a point
    std::variant<bool*, int*, float*, double*, std::string*, CChannelSelect*> member;
};
using ParameterList = std::vector<Parameter>;

// True when every key was written or read. A missing or empty key leaves its member unchanged.
bool SaveParameters(const ParameterList& parameters, CIniStore& store, const std::string& section,
                    const std::string& prefix);
bool LoadParameters(const ParameterList& parameters, const CIniStore& store, const std::string& section,
                    const std::string& prefix);

// The members in the order of the list; a channel selection as its text alone.
void SerializeParameters(const ParameterList& parameters, Archive& ar);

// Copies the members that both lists have.
void CopyParameters(const ParameterList& from, const ParameterList& to);
bool AreParametersEqual(const ParameterList& a, const ParameterList& b);
