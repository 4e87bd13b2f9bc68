#include "tape/transfer/destination_tape.h"

#include "core/operator/messages.h"
#include "tape/drives/tape_manager.h"

#include <fmt/printf.h>

namespace {

constexpr const char* kBlankQuestion =
    "Tape seems to be blank.\n\nIf you believe this is correct answer YES to continue data transfer\nIf you believe "
    "this is wrong answer NO to abort transfer.\n\n\nDo you want to continue data transfer?\n\n";
constexpr const char* kNotBlankQuestion = "Tape in drive %d is not blank.\n\nDo you wish to overwrite it?\n\n\nAnswer "
                                          "YES to OVERWRITE,\nNO to APPEND,\nCANCEL to UNLOAD tape";
constexpr const char* kOverwriteQuestion =
    "CURRENT TAPE DATA WILL BE OVERWRITTEN.\nDATA WILL BE LOST FOREVER.\nYou will not be able to read the current "
    "data on this tape.\n\n\nAre you sure you want to destroy existing data and continue transfer?\n\nAnswer YES to "
    "destroy existing data and continue transfer\nAnswer NO to abort transfer";

bool Append(CScsiDevice& tape, TapeFormat output)
{
    const int id = tape.Target();
    if (tape.Rewind() != kIoOk) {
        SendMessageBoxFmt(BoxIcon::Error, "Rewind Tape Failed: %x\n", tape.LastStatus());
        return false;
    }
    IoStatus status = kIoOk;
    const std::optional<TapeFormat> format = ClassifyFirstBlock(tape, status);
    if (!format) {
        const std::string text = tape.GetErrorText();
        // The operator is told of the tape's fault below; a tape that stays in is seen.
        static_cast<void>(tape.Unload());
        SendMessageBox(text, BoxIcon::Error);
        return false;
    }
    if (*format != output) {
        SendMessageBoxFmt(BoxIcon::Error, "UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE (Scid %d) CONTAINS %s DATA.",
                          id, TapeFormatName(*format));
        return false;
    }
    tape.Rewind();
    SendMessageBoxFmt(BoxIcon::Information, "APPEND TO %s TAPE (Scid %d)", TapeFormatName(*format), id);
    if (FindEndOfData(tape, *format) != kIoOk) {
        SendMessageBoxFmt(BoxIcon::Error, "UNABLE TO FIND END OF DATA, USE ANOTHER TAPE (Scid %d)", id);
        // The operator has been told of the tape's fault; a tape that stays in is seen.
        static_cast<void>(tape.Unload());
        return false;
    }
    return true;
}

} // namespace

bool PrepareDestinationTape(CTapeDrv& drive, TapeFormat output)
{
    CScsiDevice& tape = drive.Device();
    const int id = tape.Target();
    if (!drive.Prepare())
        return false;
    tape.ForgetTape();
    if (tape.Rewind() != kIoOk) {
        SendMessageBoxFmt(BoxIcon::Error, "CANNOT REWIND TAPE (Scid %d) FOR BLANK TAPE CHECK", id);
        return false;
    }
    const IoStatus probe = tape.TapeSpace(TapeDevice::SpaceCode::Blocks, 1);
    if (IsBlankCheck(probe)) {
        const BoxAnswer answer =
            SendMessageBox(kBlankQuestion, {BoxButtons::YesNo, BoxIcon::Question, BoxDefault::Second});
        // The probe moved nothing on a blank tape; the rewind makes sure that the first file starts at the beginning.
        return answer == BoxAnswer::Yes && tape.Rewind() == kIoOk;
    }
    const BoxAnswer answer =
        SendMessageBoxFmt({BoxButtons::YesNoCancel, BoxIcon::Question, BoxDefault::Second}, kNotBlankQuestion, id);
    if (answer == BoxAnswer::Yes) {
        if (SendMessageBox(kOverwriteQuestion, {BoxButtons::YesNo, BoxIcon::Warning, BoxDefault::Second}) !=
            BoxAnswer::Yes)
            return false;
        if (tape.Rewind() != kIoOk) {
            SendMessageBoxFmt(BoxIcon::Error, "Rewind Tape Failed: %x\n", tape.LastStatus());
            return false;
        }
        return true;
    }
    if (answer == BoxAnswer::No)
        return Append(tape, output);
    if (answer == BoxAnswer::Cancel)
        // A tape that stays in is seen, and nothing is written to it.
        static_cast<void>(tape.Unload());
    return false;
}
