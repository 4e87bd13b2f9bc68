#pragma once

#include "model/params/groups/channel_params.h"
#include "model/params/records/marine_geometry.h"

#include <string>
#include <vector>

class QPainter;
class QRect;

// The channels of a towed streamer: hydrophones ahead of the shot, one group spacing apart from the offset on, the aux
// channels behind it, and the channels that are left over closely packed beyond either end. Positions are in metres.
class Streamer {
public:
    struct Channel {
        ChannelMode mode = ChannelMode::Inactive;
        int gain = kLowGainNdx;
        float position = 0;
    };

    // The range of channels that the drawing shows, and the nearest hydrophones on either side of the shot.
    struct Extent {
        float first = 0;
        float last = 0;
        int drawn = 0;
        float compressionAhead = 0;
        float compressionBehind = 0;
        std::optional<float> nearestAhead;
        std::optional<float> nearestBehind;
    };

    Streamer(const MarineGeometry& layout, std::vector<Channel> channels, float shot, GainStyle style, int radius);

    // Takes the choices of the layout and lays the channels out again. The dead marks stay unless the share-out of
    // channels among hydrophones and aux channels changed.
    void Apply(const MarineGeometry& layout);
    void SetDead(int channel, bool dead);

    const MarineGeometry& Layout() const { return m_layout; }
    const std::vector<Channel>& Channels() const { return m_channels; }
    int Size() const { return static_cast<int>(m_channels.size()); }
    bool IsAux(int channel) const;
    float Shot() const { return m_shot; }
    Extent GetExtent() const;
    // Where the drawing puts a position: the empty stretches beside the shot are shortened to two group spacings.
    float DisplayPosition(float position) const;

    std::string HydrophoneText() const;
    std::string AuxText() const;
    std::string TotalSpacingText() const;

private:
    void ResetChannelModes();
    void LayOut();
    void ApplyTaperGains();

    MarineGeometry m_layout;
    std::vector<Channel> m_channels;
    float m_shot;
    GainStyle m_style;
    int m_radius; // in group spacings
};

// The streamer along a line behind the shot: green hydrophones, magenta aux channels, black dead ones.
void DrawStreamer(QPainter& painter, const QRect& area, const Streamer& streamer);
