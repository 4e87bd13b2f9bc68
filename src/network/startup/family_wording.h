#pragma once

#include "model/config/init_info.h"

// How the start-up texts name the instruments.
struct FamilyWording {
    const char* lineOf;       // "FOUND A LINE Of %s"
    const char* checkingIf;   // "Checking If %s Line"
    const char* poweredOn;    // "If You Believe %s Is Connected ..., Make Sure It Is Powered On."
    const char* believed;     // "If You Believe %s Is Connected"
    const char* connection;   // "The %s Network Connection"
    const char* cableEnd;     // "To %s And PC"
    const char* unitsOnLine;  // "Line 1 Has 2 %s"
    const char* unitsInTotal; // "%s=2"
};

inline const FamilyWording& WordingOf(const CInitInfo& config)
{
    // In the order of InstrumentFamily.
    static constexpr FamilyWording kWordings[] = {
        {"Brenlos", "Brenlos", "A Brenlo", "A Brenlo", "Brenlo", "Brenlo", "Brenlo(s)", "Brenlos"},
        {"TR7100", "TR7100", "An TR7100", "An TR7100", "TR7100", "TR7100", "TR7100", "TR7100"},
        {"Tovrisk KW", "Tovrisk KW", "A Tovrisk KW", "A Tovrisk KW", "Tovrisk KW", "Brenlo", "KW System", "KW"},
        {"Palivant PQ or Brenlos", "Palivant PQ Or Brenlos", "A Brenlo or Palivant PQ", "A Palivant PQ or Brenlo",
         "Palivant PQ or Brenlo", "Brenlo", "Brenlo(s) or PQ System", "Brenlos or PQ"},
    };
    return kWordings[static_cast<int>(config.GetInstrumentFamily())];
}
