#pragma once

#include "network/acquisition/delivery/record_sink.h"
#include "storage/media/media_manager.h"

// Saving through the media manager's queue.
class MediaRecordSink : public RecordSink {
public:
    explicit MediaRecordSink(CMediaManager& media) : m_media(media) {}

    bool SaveRecord(RecordHold record, int fileNumber) override
    {
        return m_media.SaveRecord(std::move(record), fileNumber) == CMediaManager::kStarted;
    }

private:
    CMediaManager& m_media;
};
