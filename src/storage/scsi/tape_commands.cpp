#include "storage/scsi/tape_commands.h"

#include "core/operator/messages.h"
#include "platform/scsi.h"
#include "storage/scsi/scsi_device.h"

#include <algorithm>

TapeFormat TapeFormatOf(FileType type)
{
    switch (type) {
    case FileType::Seg2: return TapeFormat::Seg2;
    case FileType::SegD: return TapeFormat::SegD;
    case FileType::SegY: return TapeFormat::SegY;
    }
    return TapeFormat::New;
}

std::optional<FileType> FileTypeOf(TapeFormat format)
{
    switch (format) {
    case TapeFormat::New: return std::nullopt;
    case TapeFormat::Seg2: return FileType::Seg2;
    case TapeFormat::SegD: return FileType::SegD;
    case TapeFormat::SegY: return FileType::SegY;
    }
    return std::nullopt;
}

const char* TapeFormatName(TapeFormat format)
{
    switch (format) {
    case TapeFormat::Seg2: return "SEG-2";
    case TapeFormat::SegD: return "SEG-D";
    case TapeFormat::SegY: return "SEG-Y";
    case TapeFormat::New: break;
    }
    return "NEW";
}

std::optional<TapeFormat> ClassifyFirstBlock(TapeDevice& tape, IoStatus& status)
{
    std::vector<std::uint8_t> first(kSegYReelHeaderBytes);
    std::size_t count = first.size();
    status = tape.ReadBlock(first, count);
    if (status == kIoOk && count == kSegYReelHeaderBytes)
        return TapeFormat::SegY;
    if ((status != kIoOk && IsIncorrectLength(status)) || (status == kIoOk && count == kSeg2TapeHeaderBytes))
        return TapeFormat::Seg2;
    if (status == kIoOk)
        return TapeFormat::SegD;
    return std::nullopt;
}

// The data ends with one mark, or with two where it was closed.
IoStatus FindEndOfData(TapeDevice& tape, TapeFormat format)
{
    using Code = TapeDevice::SpaceCode;
    const IoStatus end = tape.TapeSpace(Code::EndOfData, 0);
    if (end != kIoOk && !IsBlankCheck(end)) {
        PostMessageBox("CANNOT FIND PHYSICAL END OF DATA", BoxIcon::Error);
        return end;
    }
    if (!IsFileMark(tape.TapeSpace(Code::Blocks, -1))) {
        PostMessageBox("NO FILE MARK AT PHYSICAL END OF DATA", BoxIcon::Error);
        return kBadFormat;
    }
    // Before the last mark; is there one more before it?
    const IoStatus before = tape.TapeSpace(Code::Blocks, -1);
    const bool closed = IsFileMark(before);
    if (!closed && before != kIoOk && !IsEndOfMedium(before))
        return before;
    if (format == TapeFormat::SegY)
        return closed ? kIoOk : tape.TapeSpace(Code::Blocks, 1);
    return tape.TapeSpace(Code::FileMarks, 1);
}

std::vector<TapeDriveSlot> FindScsiTapeDrives()
{
    std::vector<TapeDriveSlot> drives;
    for (const ScsiDeviceEntry& entry : ListScsiDevices()) {
        if (entry.type != -1 && entry.type != 1)
            continue;
        auto transport = OpenScsiDevice(entry.path);
        if (!transport)
            continue;
        CScsiDevice device(std::move(transport), entry.host, entry.target);
        if (!device.Inquiry() || device.Kind() != ScsiDeviceKind::SequentialAccess)
            continue;
        const bool known = std::ranges::any_of(drives, [&](const TapeDriveSlot& slot) {
            return slot.m_nAdapter == entry.host && slot.m_nScsiId == entry.target;
        });
        if (!known)
            drives.push_back({entry.host, entry.target, 0, device.Vendor(), device.Product()});
    }
    return drives;
}
