#include "dialogs/storage/tape_status_bar.h"

#include "platform/qt_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <fmt/format.h>

namespace {

QLineEdit* ReadOnlyField(QWidget* parent, const std::string& name, const char* text, int characters)
{
    auto* field = new QLineEdit(QString::fromLatin1(text), parent);
    field->setObjectName(QString::fromStdString(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('W')) * characters);
    return field;
}

QProgressBar* Bar(QWidget* parent, const std::string& name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromStdString(name));
    bar->setRange(0, CTapeStatus::kProgressEnd);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMinimumWidth(120);
    return bar;
}

} // namespace

CTapeStatus::CTapeStatus(QWidget* parent) : QWidget(parent)
{
    setObjectName("tapeStatus");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel("Label", this), 0, 2);
    grid->addWidget(new QLabel("Files Left", this), 0, 4);
    for (int row = 0; row < kDriveRows; ++row) {
        const std::string prefix = fmt::format("drive{}.", row);
        DriveRow& drive = m_drives[static_cast<std::size_t>(row)];
        drive.name = new QLabel("Vacant", this);
        drive.name->setObjectName(QString::fromStdString(prefix + "name"));
        drive.state = ReadOnlyField(this, prefix + "state", "VACANT", 9);
        drive.label = ReadOnlyField(this, prefix + "label", "", 6);
        drive.usage = Bar(this, prefix + "usage");
        drive.filesLeft = ReadOnlyField(this, prefix + "filesLeft", "0", 6);
        grid->addWidget(drive.name, row + 1, 0);
        grid->addWidget(drive.state, row + 1, 1);
        grid->addWidget(drive.label, row + 1, 2);
        grid->addWidget(drive.usage, row + 1, 3);
        grid->addWidget(drive.filesLeft, row + 1, 4);
    }
    for (int row = 0; row < kWritingRows; ++row) {
        const std::string prefix = fmt::format("write{}.", row);
        WritingRow& writing = m_writing[static_cast<std::size_t>(row)];
        writing.file = ReadOnlyField(this, prefix + "file", "", 9);
        writing.progress = Bar(this, prefix + "progress");
        grid->addWidget(new QLabel("Writing File", this), kDriveRows + 1 + row, 0);
        grid->addWidget(writing.file, kDriveRows + 1 + row, 1);
        grid->addWidget(writing.progress, kDriveRows + 1 + row, 2, 1, 3);
    }
    grid->setColumnStretch(3, 1);
}

CTapeStatus::DriveRow* CTapeStatus::Drive(int row)
{
    return row >= 0 && row < kDriveRows ? &m_drives[static_cast<std::size_t>(row)] : nullptr;
}

CTapeStatus::WritingRow* CTapeStatus::Writing(int row)
{
    return row >= 0 && row < kWritingRows ? &m_writing[static_cast<std::size_t>(row)] : nullptr;
}

void CTapeStatus::Apply(const FrameMsg::TapeStatus& status)
{
    switch (status.field) {
    case TapeStatusField::DriveName: SetDriveName(status.row, status.text); break;
    case TapeStatusField::DriveState: SetDriveState(status.row, status.text); break;
    case TapeStatusField::DriveLabel: SetDriveFileText(status.row, status.text); break;
    case TapeStatusField::DriveUsage: SetDriveUsage(status.row, status.number); break;
    case TapeStatusField::WriteFile: SetWriteFileText(status.row, status.text); break;
    case TapeStatusField::WriteProgress: SetWriteProgress(status.row, status.number); break;
    case TapeStatusField::FilesLeft: SetFilesLeft(status.row, status.number); break;
    }
}

void CTapeStatus::SetDriveName(int row, const std::string& text)
{
    if (DriveRow* drive = Drive(row))
        drive->name->setText(ToQString(text));
}

void CTapeStatus::SetDriveState(int row, const std::string& text)
{
    if (DriveRow* drive = Drive(row))
        drive->state->setText(ToQString(text));
}

void CTapeStatus::SetDriveFileText(int row, const std::string& text)
{
    if (DriveRow* drive = Drive(row))
        drive->label->setText(ToQString(text));
}

// A tape of no known capacity counts as full, which shows as a full bar.
void CTapeStatus::SetDriveUsage(int row, int perMille)
{
    if (DriveRow* drive = Drive(row))
        drive->usage->setValue(std::clamp(perMille, 0, kProgressEnd));
}

void CTapeStatus::SetFilesLeft(int row, int files)
{
    if (DriveRow* drive = Drive(row))
        drive->filesLeft->setText(QString::number(files));
}

void CTapeStatus::SetWriteFileText(int row, const std::string& text)
{
    if (WritingRow* writing = Writing(row))
        writing->file->setText(ToQString(text));
}

void CTapeStatus::SetWriteProgress(int row, int perMille)
{
    if (WritingRow* writing = Writing(row))
        writing->progress->setValue(std::clamp(perMille, 0, kProgressEnd));
}
