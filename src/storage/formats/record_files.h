#pragma once

// Writes and reads records in the format that their m_fileType names. Folders and paths are stored paths ("C:\1000").
//
// The caller holds one of the record's in-use bits. A writer takes the record's lock only to copy its header and
// changes nothing, so the disk and two tapes can write one record at the same time. A reader keeps the lock, leaves the
// data state at Reading for the caller to set, and may leave the record partly filled when it fails. The operator has
// been told of a failure, except of a tape write's and where a ReadEvent says it all.

#include "model/record/seis_data.h"
#include "storage/formats/folder_repair.h"
#include "storage/formats/format_options.h"

#include <system_error>

// ".dat", ".sgd" or ".sgy".
std::string_view FileExtension(FileType type);

// The path that SaveToDisk would use now; nothing when the name and all its lettered variants are taken.
std::optional<std::string> GetFileName(const CSeisData& record, std::string_view folder, int fileNumber,
                                       const SegYDiskState& segY, const WriteOptions& options = {});

// Succeeds only when the record is whole and flushed under its name. Otherwise nothing of it stays on the disk, but
// for what the operator is told of: a whole file whose folder could not be flushed, and a SEG-Y file that can be
// neither cut back after a failed record nor given its name back, left under its temporary name with its records.
WriteResult SaveToDisk(const CSeisData& record, std::string_view folder, int fileNumber, SegYDiskState& segY,
                       const WriteOptions& options = {});

// A SEG-2 or SEG-D record ends with a file mark, a SEG-Y record does not.
WriteResult WriteToTape(const CSeisData& record, TapeDevice& tape, int fileNumber, const WriteOptions& options = {});

// SEG-Y: reads the record at m_SegY.readPosition, or the first one when m_SegY.headersFollow is set; then clears that
// flag and moves the position on.
[[nodiscard]] IoStatus ReadFromDisk(CSeisData& record, std::string_view path, const ReadOptions& options = {});

// `count` 0 reads the next record, 1 the one after it, -2 the one just read and -3 the one before that.
// SEG-Y: -1 moves to the next file; afterwards m_SegY.headersFollow tells whether the record ended its file.
[[nodiscard]] IoStatus ReadTapeFileRelative(CSeisData& record, TapeDevice& tape, int count,
                                            const ReadOptions& options = {});

[[nodiscard]] IoStatus ReadTapeFileByNumber(CSeisData& record, TapeDevice& tape, int fileNumber, bool rewindFirst,
                                            const ReadOptions& options = {});
