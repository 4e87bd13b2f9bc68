#include "tape/document/tape_doc.h"

#include "platform/drives.h"
#include "storage/formats/record_files.h"
#include "tape/drives/tape_manager.h"

CTapeDoc::CTapeDoc()
{
    // Short of memory, Create tells the operator and leaves the record empty.
    static_cast<void>(m_record.Create(kInitialSamples, kInitialChannels));
}

std::function<void()> CTapeDoc::Ended(const Listener& listener, std::shared_ptr<const ReadOutcome> outcome)
{
    if (!listener.ended)
        return {};
    return [ended = listener.ended, outcome = std::move(outcome)] { ended(*outcome); };
}

ReadOptions CTapeDoc::OptionsFor(std::function<void(int perMille)> progress, std::shared_ptr<ReadOutcome> outcome)
{
    return TapeReadOptions([progress = std::move(progress), outcome](ReadEvent event, int value) {
        outcome->last = event;
        if (event == ReadEvent::Progress && progress)
            progress(value);
    });
}

bool CTapeDoc::StartDiskRead(CTapeManager& drives, const std::string& path, FileType type, Listener listener)
{
    {
        const auto lock = m_record.Lock();
        m_record.m_fileType = type;
        m_record.m_SegY.headersFollow = true;
        m_record.m_SegY.readPosition = kSegYFirstRecordOffset;
    }
    m_path = path;
    m_segYDiskFile = type == FileType::SegY;
    return StartSegYRecordRead(drives, true, std::move(listener));
}

bool CTapeDoc::StartSegYRecordRead(CTapeManager& drives, bool first, Listener listener)
{
    auto outcome = std::make_shared<ReadOutcome>();
    return drives.Worker().Start(
        [this, first, outcome, progress = listener.progress] {
            const auto lock = m_record.Lock();
            if (first) {
                m_record.m_SegY.headersFollow = true;
                m_record.m_SegY.readPosition = kSegYFirstRecordOffset;
            }
            outcome->status = ReadFromDisk(m_record, m_path, OptionsFor(progress, outcome));
            m_filled = m_filled || outcome->Ok();
            if (outcome->Ok())
                m_shownFolder = ResolvePath(m_path).parent_path();
        },
        Ended(listener, outcome));
}

bool CTapeDoc::StartTapeRead(CTapeManager& drives, int drive, const TapeReadRequest& request, Listener listener)
{
    CTapeDrv* tape = drives.Drive(drive);
    if (!tape || request.mode == TapeReadRequest::Mode::None)
        return false;
    m_segYDiskFile = false;
    auto outcome = std::make_shared<ReadOutcome>();
    return tape->Worker().Start(
        [this, tape, request, outcome, progress = listener.progress] {
            const auto lock = m_record.Lock();
            const ReadOptions options = OptionsFor(progress, outcome);
            outcome->status =
                request.mode == TapeReadRequest::Mode::Relative
                    ? ReadTapeFileRelative(m_record, tape->Device(), request.count, options)
                    : ReadTapeFileByNumber(m_record, tape->Device(), request.fileNumber, request.rewindFirst, options);
            m_filled = m_filled || outcome->Ok();
            if (outcome->Ok())
                m_shownFolder.clear();
        },
        Ended(listener, outcome));
}

bool CTapeDoc::StartRewind(CTapeManager& drives, int drive, Listener listener)
{
    CTapeDrv* tape = drives.Drive(drive);
    if (!tape)
        return false;
    auto outcome = std::make_shared<ReadOutcome>();
    return tape->Worker().Start(
        [tape, outcome] {
            outcome->status = tape->Device().Rewind();
            outcome->last = ReadEvent::Rewound;
            tape->Device().ForgetTape();
        },
        Ended(listener, outcome));
}
