#pragma once

// What the controller's tape drive slots and the tape program do alike with a tape: the mode they set, the format they
// read from a tape's first block, and where they append. The drives of this machine are found here too.

#include "model/config/tape_settings.h"
#include "model/record/record_types.h"
#include "storage/formats/block_io.h"

#include <array>
#include <optional>
#include <vector>

enum class TapeFormat : int { New = 0, Seg2 = 1, SegD = 2, SegY = 3 };
TapeFormat TapeFormatOf(FileType type);
// The file type of a tape's data; none for a new tape.
std::optional<FileType> FileTypeOf(TapeFormat format);
// "SEG-2", "SEG-D", "SEG-Y" or "NEW".
const char* TapeFormatName(TapeFormat format);

// MODE SELECT's parameter list: buffered mode and variable-length blocks (mode data length 0, medium type 0,
// device-specific parameter 0x10, block descriptor length 8, then a descriptor of zeros).
inline constexpr std::array<std::uint8_t, 12> kTapeModeParameters{0, 0, 0x10, 8, 0, 0, 0, 0, 0, 0, 0, 0};

inline constexpr std::size_t kSegYReelHeaderBytes = 3200;
inline constexpr std::size_t kSeg2TapeHeaderBytes = 144;

// Reads one block where the tape stands and tells the format by its length: a SEG-Y reel starts with its 3200-byte
// text header, a SEG-2 file with its 144-byte tape header or a longer block, a SEG-D file with anything else. Nothing
// when the read fails otherwise; `status` is its status.
std::optional<TapeFormat> ClassifyFirstBlock(TapeDevice& tape, IoStatus& status);

// Stands just behind the mark that ends the last file. SEG-Y records carry no marks of their own, so a SEG-Y tape
// stands behind its last record, before the marks that close the data: a continued reel goes on there, and a new one
// begins with its separating mark. The operator is told when the end cannot be found.
[[nodiscard]] IoStatus FindEndOfData(TapeDevice& tape, TapeFormat format);

// The sequential-access devices that this machine can reach, in the order of adapter and target.
std::vector<TapeDriveSlot> FindScsiTapeDrives();
