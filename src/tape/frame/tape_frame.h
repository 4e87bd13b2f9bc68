#pragma once

// The tape program's main window: the record's view, its menus and bars, the status line, and the end of every
// worker's read, write or transfer. Other threads reach the operator through FrameMailbox(), which the window serves
// while it lives.

#include "core/operator/frame_messages.h"
#include "tape/document/tape_doc.h"
#include "tape/export/text_export.h"
#include "tape/transfer/file_transfer.h"
#include "tape/view/tape_view.h"

#include <QMainWindow>
#include <QSize>
#include <map>
#include <memory>

class CTapeDrv;
class CTapeManager;
class QAction;
class QLabel;
class QPrintDialog;
class QPrinter;
class QSpinBox;
class QTableWidget;
class QToolBar;

class CTapeFrame : public QMainWindow {
public:
    static constexpr QSize kPreferredSize{1024, 740};

    explicit CTapeFrame(std::unique_ptr<CTapeManager> drives, QWidget* parent = nullptr);
    ~CTapeFrame() override;

    // At its preferred size where the screen has room for it, else over the whole screen.
    void ShowOnScreen();

    // While a read, a write or a transfer that the window started runs; it then draws nothing and refuses commands
    // that would touch the record.
    bool IsBusy() const { return m_busy; }
    CTapeDoc& Document() { return m_doc; }
    CTapeView& View() { return *m_view; }
    CTapeManager& Drives() { return *m_drives; }
    std::string StatusText() const;

    // The commands, as the menus and bars give them.
    void OpenFile();
    void OpenPath(const std::string& path, FileType type);
    void ReadSegYRecord(bool first);
    void ReadTape();
    void ReadTapeRelative(int count);
    void RewindTape();
    void ShowSettings();
    void ToggleAgc();
    void ToggleNormalize();
    void SetStyle(int style);
    void TransferFiles();
    // Starts a transfer that the checks and questions have let through, and waits for its end while the progress
    // window runs. Gives what the operator was told.
    TransferEnd RunTransfer(const TransferRequest& request);
    void ExportText();
    void Print();
    // The pages as Print would give them, on screen, with a button that prints them.
    void PrintPreview();
    // The printer and page that Print and Print Preview use.
    void PrintSetup();
    // Prints to a PDF file, as Print does on paper. False when nothing could be drawn.
    bool PrintToPdf(const std::string& path);
    void About();

    // The file type of a name by its extension; SEG-Y for any other.
    static FileType FileTypeOfName(const std::string& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildBars();
    void RefreshCommands();
    void RefreshParameterBar();
    void RefreshGainBar();
    int Handle(FrameMessage& message);

    // Marks the window busy and gives the listener whose end clears it.
    CTapeDoc::Listener StartRead();
    void ReadEnded(const ReadOutcome& outcome);
    void ShowStatus(const std::string& text);
    // Draws the record on the printer's page. False when nothing of it lies in the display window.
    bool PrintOn(QPrinter& printer);
    QPrinter& Printer();
    void OfferPrintFile(QPrintDialog& dialog);
    // The drive that the Read Tape dialog chose, when its tape is ready and no command of it runs; a busy one is
    // refused with a box.
    CTapeDrv* SelectedIdleDrive();
    // Runs a drive command on the drive's thread behind a progress window, and waits for it. False, after a box, when
    // the drive was busy.
    bool RunOnDrive(CTapeDrv& drive, const std::string& text, std::function<void()> command);
    bool NeedsRecord() const { return !m_busy && m_doc.HasData(); }

    CTapeDoc m_doc;
    ViewDefaults m_defaults;
    CTapeView* m_view;
    bool m_busy = false;
    QLabel* m_status = nullptr;
    QTableWidget* m_parameters = nullptr;
    QToolBar* m_gainBar = nullptr;
    QSpinBox* m_gainChannel = nullptr;
    QSpinBox* m_gain = nullptr;
    QSpinBox* m_agcWindow = nullptr;
    QSpinBox* m_overlap = nullptr;
    std::map<std::string, QAction*> m_commands; // the menus' commands that the bars carry too
    std::vector<std::pair<QAction*, std::function<bool()>>> m_enabledWhen;
    std::vector<std::pair<QAction*, std::function<bool()>>> m_checkedWhen;
    TransferRequest m_lastTransfer;
    ExportOptions m_export;
    std::unique_ptr<QPrinter> m_printer; // chosen in Print Setup, kept for the run
    // Last, so that its workers have ended before anything they report to goes.
    std::unique_ptr<CTapeManager> m_drives;
};
