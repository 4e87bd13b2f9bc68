#pragma once

// The streamer of a marine survey. Channel numbers count from 1, lengths are in metres.
struct MarineGeometry {
    // Shares the system's channels out between hydrophones and aux channels. True when the layout is the one that the
    // marine geometry dialog last saw.
    [[nodiscard]] bool ComputeChannelLayout(int channels);

    bool operator==(const MarineGeometry&) const = default;

    int hydrophoneChoice = 1; // 0: 12, 1: 24, 2: the custom count
    int customHydrophones = 48;
    int hydrophones = 24;
    int auxChoice = 0; // 0 to 2 channels, 3: the custom count
    int customAuxChannels = 3;
    int auxChannels = 0;
    int firstAuxRequested = 0;
    int lastAuxRequested = -1;
    int groupSpacingChoice = 0; // 0: 1.5625, 1: 3.125, 2: 6.25, 3: the custom value
    float customGroupSpacing = 12.5f;
    float groupSpacing = 1.5625f;
    int shotIntervalChoice = 0; // as groupSpacingChoice
    float customShotInterval = 12.5f;
    float shotInterval = 1.5625f;
    float shotToReceiverOffset = 0;
    int showDeadChannelSelection = 0;

    int hydrophonesAvailable = 24;
    int hydrophonesInUse = 24;
    int auxAvailable = 0;
    int firstAuxAvailable = 0; // 0 and -1 when there is none
    int lastAuxAvailable = -1;

    int previousLastAux = -99;
    int previousFirstAux = -99;
    int previousHydrophones = -99;
};
