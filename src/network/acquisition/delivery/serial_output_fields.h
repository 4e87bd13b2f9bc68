#pragma once

#include "network/acquisition/delivery/shot_peripherals.h"

#include <string>

class CSeisData;

// The serial output header that describes a record, before its shot fields are filled in.
inline constexpr std::string_view kSerialOutputHeader =
    "HDR 0000 195LOG 01200075DATE01210011TIME01340008UNIT01460001REEL01510009FILE01610011SHOT01730005BUF "
    "01800001TAPE01830013\n";

// Writes the record's file number, channel count, time and shot number, and where the tape stands, into the string
// that describes it. Format 0 is a short line of its own; any other format fills the fields of the header above.
// `serialStringReceived` says whether the record's serial input string belongs to this shot.
void FillSerialOutputShotFields(std::string& buffer, int format, const CSeisData& record, TapePosition tape,
                                bool serialStringReceived);
