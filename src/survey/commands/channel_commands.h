#pragma once

// What the operator can do to channels: their kind, freezing and gains, for one channel, a unit or a selection (see
// ChannelRange, RemappedChannelRange and FlaggedChannels), and the dialogs of the whole spread. Each gives true when a
// change was made; the boards are armed again afterwards when they were armed before.

#include "model/params/groups/channel_params.h"

class CLogDoc;

enum class ChannelKind {
    Data,
    Aux,
    Inactive,
    Enabled, // an inactive channel records data again
    Disabled // a data channel records nothing
};

bool SetChannelKind(CLogDoc& doc, ChannelKind kind, const ChannelIndexes& channels);
bool SetPilotChannel(CLogDoc& doc, int channel);
// Frozen channels keep their stack when the memory is cleared, so these ask nothing.
bool FreezeChannels(CLogDoc& doc, const ChannelIndexes& channels, bool freeze);
// Makes the gain style individual.
bool SetChannelGains(CLogDoc& doc, bool high, const ChannelIndexes& channels);

bool SpecifyChannels(CLogDoc& doc);
bool EditFrozenChannels(CLogDoc& doc);
bool EditPreampGains(CLogDoc& doc);
bool EditChannelRemapping(CLogDoc& doc);
// A changed configuration takes effect after a restart of the controller, which this then asks for.
bool SelectRepeaterBoards(CLogDoc& doc);
