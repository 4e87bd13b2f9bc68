#pragma once

#include "widgets/zov_dialog.h"

// What a file dialog is to ask. Paths are stored paths, such as "C:\1000".
struct FileRequest {
    enum class Mode { Open, Save };

    Mode mode = Mode::Open;
    std::string title;
    std::string folder;
    // Descriptions and patterns in turn: "Text file (*.txt)|*.txt|All files (*.*)|*.*|".
    std::string filter;
    // Without its dot; given to a name that has none.
    std::string defaultExtension;
    std::string fileName;
    bool askBeforeOverwriting = true;
};

// Lets the operator choose a file anywhere. Nothing after Cancel.
std::optional<std::string> AskForFile(QWidget* parent, const FileRequest& request);
// Lets the operator choose several files that exist, in the order the dialog gives them. None after Cancel.
std::vector<std::string> AskForExistingFiles(QWidget* parent, const FileRequest& request);

// Lets the operator pick or name a file, but not leave the folder.
class CFileFixedDirDlg : public CZovDialog {
public:
    explicit CFileFixedDirDlg(FileRequest request, QWidget* parent = nullptr);

    // After OK: the name, and the name with its folder.
    std::string GetFileName() const;
    std::string GetPathName() const;

private:
    bool CheckName();

    FileRequest m_request;
    TextField* m_name;
};
