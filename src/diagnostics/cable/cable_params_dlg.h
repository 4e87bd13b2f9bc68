#pragma once

// The editor of a geophone and cable parameter set: the parameters with their limits, the set's name and the share of
// failing channels that a line test accepts. It works on its own copy, which a Load or a Save makes the one to keep.

#include "model/params/records/cable_params.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <optional>

class CMyListCtrl2;

class CGeophoneAndCableParamsDlg : public CZovDialog {
public:
    // `folder` is the stored path of the folder CableParams, which a Load or Save creates when it is missing.
    CGeophoneAndCableParamsDlg(const CGeophoneAndCable& set, std::string folder, QWidget* parent = nullptr);

    const CGeophoneAndCable& Set() const { return m_set; }
    // Only then does the set replace the live one.
    bool LoadedOrSaved() const { return m_loadedOrSaved; }

    // What the buttons do, without their file dialogs. False, after telling the operator, when the file could not be
    // read or written; nothing changes then.
    bool LoadFile(const std::string& path);
    bool SaveFile(const std::string& path, bool builtInTemplate);

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    void FillList();
    void ShowWholeDescriptions();
    // The entries as the rows now read, and the name from its edit.
    void ReadBack();
    void Load();
    void Save();
    // True when cells were edited since the last save and the operator chose to save them: the dialog then stays.
    bool SavedUnsavedEdits();
    // The file that the operator picks in CableParams, which is made when it is missing.
    std::optional<std::string> AskForCableFile(FileRequest::Mode mode, const std::string& title);

    CGeophoneAndCable m_set;
    std::string m_folder;
    double m_acceptance = 0;
    std::string m_cableName;
    CMyListCtrl2* m_list = nullptr;
    TextField* m_name = nullptr;
    bool m_loadedOrSaved = false;
};

// The editor over the survey's live set, in its CableParams folder. Only a file loaded or saved in it makes its set the
// live one; `replaced` then writes the survey's parameters. True when it did.
bool OpenCableParametersDialog(CGeophoneAndCable& live, const std::function<void()>& replaced, QWidget* parent);
