#pragma once

// The refraction pick set: up to seven shots on one spread, loaded from break and spread files, from which the
// tomography input and the spread file are written and on which the layers are assigned.
//
// A pseudo-station pair is two stations of one number with opposite signs, where two shots' spreads begin or end at
// different places: (p, -p) at the start, (-p, p) at the end. Each pair is one station more than the real ones.

#include "geometry/refraction/offset_order.h"

#include <array>
#include <functional>
#include <string>

inline constexpr int kMaxRefractionShots = 7;
// Real stations; pseudo-stations come on top.
inline constexpr int kMaxRefractionStations = 50;
// Slots 1 to n, or 0 to n-1 with a start pair: 50 stations and both pairs end in slot 52.
inline constexpr int kRefractionSlots = kMaxRefractionStations + 3;

struct RefractionStation {
    bool picked = false;
    int number = 0; // negative for a pseudo-station
    int layer = 0;  // 0: none
    float location = 0;
    float timeMs = 0; // 0: no pick
};

struct RefractionShot {
    // The slot of the first station.
    int FirstSlot() const { return startPseudo ? 0 : 1; }
    // Stations less the pseudo-station ends.
    int RealStations() const { return stationCount - (startPseudo ? 1 : 0) - (endPseudo ? 1 : 0); }
    RefractionStation& Slot(int slot) { return stations.at(static_cast<std::size_t>(slot)); }
    const RefractionStation& Slot(int slot) const { return stations.at(static_cast<std::size_t>(slot)); }

    void Reset() { *this = {}; }
    // Lays slots 1 to n out by increasing location and numbers them from 1, pseudo-stations kept.
    void NormalizeStations();
    // Sets the pseudo flags; a start pair moves the stations to slots 0 to n-1.
    void MarkPseudoStations();
    // The order of the shot's own slots from the shot outwards; false when it has no order.
    bool BuildOffsetOrder();

    float location = 0;
    int stationCount = 0;
    std::array<RefractionStation, kRefractionSlots> stations{};
    bool startPseudo = false;
    bool endPseudo = false;
    std::string path;  // the file it came from
    OffsetOrder order; // slot indices
    char letter = 'A';
};

struct RefractionSpread {
    int FirstSlot() const { return startPseudo ? 0 : 1; }
    RefractionStation& Slot(int slot) { return stations.at(static_cast<std::size_t>(slot)); }
    const RefractionStation& Slot(int slot) const { return stations.at(static_cast<std::size_t>(slot)); }

    bool MatchesShot(const RefractionShot& shot) const;
    // False, and nothing added, when the spread has its seven shots.
    bool AddShot(RefractionShot& shot);
    // Gives every shot the spread's stations and pairs, and orders the shots by location.
    void Finish();
    int HighestLayerCode() const;

    int stationCount = 0;
    int shotCount = 0;
    bool valid = false;
    bool startPseudo = false;
    bool endPseudo = false;
    std::array<RefractionShot*, kMaxRefractionShots> shots{};
    std::array<RefractionStation, kRefractionSlots> stations{}; // number and location only
    char letter = 'A';
};

// How the loading asks the operator and tells of failures; each question is a Yes or No.
struct RefractionPrompts {
    std::function<bool(const std::string& question)> ask;
    std::function<void(const std::string& message)> tell;
};

struct RefractionPickSet {
    // Empties the set before a load.
    void Clear();
    // Joins the loaded shots into the spread. False, after telling which file, when a shot's stations do not match.
    bool BuildSpread(const RefractionPrompts& prompts);

    bool metric = false;
    std::array<RefractionShot, kMaxRefractionShots> shots{};
    RefractionSpread spread;
    int spreadCount = 0;
    int shotCount = 0;
    int writtenPicks = 0;     // to the tomography input
    bool stationsCut = false; // a file held more stations than a shot, and only its first ones were taken
};
