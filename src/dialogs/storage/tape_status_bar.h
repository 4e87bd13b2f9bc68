#pragma once

// The bar of the main frame that shows the four tape drive slots and the files being written. The storage threads
// never touch it: they post FrameMsg::TapeStatus to the frame, which hands each message to Apply on the GUI thread.

#include "core/operator/frame_messages.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;

class CTapeStatus : public QWidget {
public:
    static constexpr int kDriveRows = 4;
    static constexpr int kWritingRows = 2;
    static constexpr int kProgressEnd = 999;

    explicit CTapeStatus(QWidget* parent = nullptr);

    // A row or a field that the bar does not have is ignored.
    void Apply(const FrameMsg::TapeStatus& status);

    void SetDriveName(int row, const std::string& text);
    void SetDriveState(int row, const std::string& text);
    void SetDriveFileText(int row, const std::string& text);
    // The used part of the tape in per mille.
    void SetDriveUsage(int row, int perMille);
    void SetFilesLeft(int row, int files);
    void SetWriteFileText(int row, const std::string& text);
    void SetWriteProgress(int row, int perMille);

private:
    struct DriveRow {
        QLabel* name;
        QLineEdit* state;
        QLineEdit* label;
        QProgressBar* usage;
        QLineEdit* filesLeft;
    };
    struct WritingRow {
        QLineEdit* file;
        QProgressBar* progress;
    };

    DriveRow* Drive(int row);
    WritingRow* Writing(int row);

    std::array<DriveRow, kDriveRows> m_drives{};
    std::array<WritingRow, kWritingRows> m_writing{};
};
