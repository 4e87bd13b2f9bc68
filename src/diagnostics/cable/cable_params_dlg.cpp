#include "diagnostics/cable/cable_params_dlg.h"

#include "core/files/folders.h"
#include "platform/drives.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/controls/editable_list.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kValueColumn = 1;

std::string WithoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

QColor ToColor(const CableParamEntry::Colour& colour)
{
    return QColor(colour[0], colour[1], colour[2]);
}

std::string TitleOf(const std::string& path)
{
    // A stored path has backslashes; take what follows the last separator of either kind.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

CGeophoneAndCableParamsDlg::CGeophoneAndCableParamsDlg(const CGeophoneAndCable& set, std::string folder,
                                                       QWidget* parent)
    : CZovDialog("Geophone and cable parameters", parent), m_set(set), m_folder(std::move(folder)),
      m_acceptance(set.m_AcceptancePercent), m_cableName(set.m_CableName)
{
    Form& form = Body();
    form.Number("acceptance", "Acceptance % of failing channels:", &m_acceptance)
        .Range(0, 100, "The acceptance must lie between 0 and 100 %")
        .EnabledWhen([this] { return !m_set.m_bLocked; });
    m_list = new CMyListCtrl2({"Parameter", "Value (1)", "Min (2)", "Max (3)"});
    m_list->setObjectName("parameters");
    m_list->setMinimumSize(460, 360);
    m_list->header()->resizeSection(0, 250);
    for (int column = 1; column <= 3; ++column) {
        m_list->header()->resizeSection(column, 60);
        m_list->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    form.Add("parameters", m_list);
    form.Label("keys", "Keyboard:  1 - edit value      2 - edit min     3 -  edit max");
    m_name = &form.Text("cableName", "Geophone spec:", m_cableName);
    AddButton("save", "Save...", [this] { Save(); });
    AddButton("load", "Load...", [this] { Load(); });
    FillList();
}

void CGeophoneAndCableParamsDlg::FillList()
{
    m_list->clear();
    m_list->ClearRowColors();
    m_list->ClearReadOnlyCells();
    std::vector<CMyListCtrl2::Cell> readOnly;
    for (const CableParamEntry& entry : m_set.m_Entries) {
        m_list->AddRowColors(ToColor(entry.textColour), ToColor(entry.background));
        QTreeWidgetItem* item = m_list->AddRow({entry.comment, entry.value, entry.minimum, entry.maximum});
        for (int column = kValueColumn; column <= 3; ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
        const int row = m_list->topLevelItemCount() - 1;
        // A row uses as many of its value cells as its kind says, and a locked set lets none be changed.
        for (int column = kValueColumn; column <= 3; ++column)
            if (m_set.m_bLocked || entry.kind == 0 || column > entry.kind)
                readOnly.push_back({row, column});
    }
    m_list->SetReadOnlyColumns({0});
    m_list->AddReadOnlyCells(readOnly);
    ShowWholeDescriptions();
    m_list->SetModified(false);
    m_name->Set(m_set.m_CableName);
}

void CGeophoneAndCableParamsDlg::ShowWholeDescriptions()
{
    // The descriptions are read whole, in any font: their column grows past its 250 pixels to the widest of them, and
    // the list grows with it so that the value columns stay in view.
    QHeaderView& header = *m_list->header();
    m_list->resizeColumnToContents(0);
    header.resizeSection(0, std::max(250, header.sectionSize(0)));
    const int frame = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    m_list->setMinimumWidth(std::max(460, header.length() + frame));
}

void CGeophoneAndCableParamsDlg::ReadBack()
{
    for (std::size_t row = 0; row < m_set.m_Entries.size(); ++row) {
        CableParamEntry& entry = m_set.m_Entries[row];
        const int r = static_cast<int>(row);
        entry.value = WithoutBlanks(m_list->CellText(r, 1));
        entry.minimum = WithoutBlanks(m_list->CellText(r, 2));
        entry.maximum = WithoutBlanks(m_list->CellText(r, 3));
        // Parsed as a file line would be, so that the set reads the same when it is saved and read back.
        entry = CableParamEntry::ParseLine(entry.FormatLine());
    }
    m_set.m_CableName = m_name->Value();
    m_set.RebuildIndex();
}

bool CGeophoneAndCableParamsDlg::LoadFile(const std::string& path)
{
    CGeophoneAndCable loaded = m_set;
    if (!loaded.ReadCableFile(ResolvePath(path))) {
        ShowMessage(this, "Cannot read the cable parameters file " + path);
        return false;
    }
    loaded.m_FileName = TitleOf(path);
    loaded.RebuildIndex();
    m_set = std::move(loaded);
    m_acceptance = m_set.m_AcceptancePercent;
    SetControlText("acceptance", fmt::sprintf("%g", m_acceptance));
    FillList();
    m_loadedOrSaved = true;
    Refresh();
    return true;
}

bool CGeophoneAndCableParamsDlg::SaveFile(const std::string& path, bool builtInTemplate)
{
    ReadBack();
    CGeophoneAndCable saved = m_set;
    saved.m_AcceptancePercent = m_acceptance;
    const std::filesystem::path file = ResolvePath(path);
    if (!(builtInTemplate ? saved.WriteDefaultCableFile(file) : saved.WriteCableFile(file))) {
        ShowMessage(this, "Cannot write the cable parameters file " + path);
        return false;
    }
    saved.m_FileName = TitleOf(path);
    m_set = std::move(saved);
    m_loadedOrSaved = true;
    m_list->SetModified(false);
    return true;
}

std::optional<std::string> CGeophoneAndCableParamsDlg::AskForCableFile(FileRequest::Mode mode, const std::string& title)
{
    if (!Validate())
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(ResolvePath(m_folder), ignored);
    CFileFixedDirDlg dialog({.mode = mode,
                             .title = title,
                             .folder = m_folder,
                             .filter = "Cable parameters (*.cbl)|*.cbl|",
                             .defaultExtension = "cbl",
                             .fileName = m_set.m_FileName},
                            this);
    if (!dialog.DoModal())
        return std::nullopt;
    return dialog.GetPathName();
}

void CGeophoneAndCableParamsDlg::Load()
{
    if (const auto path = AskForCableFile(FileRequest::Mode::Open, "Open Cable Parameters File"))
        LoadFile(*path);
}

void CGeophoneAndCableParamsDlg::Save()
{
    // Shift at the moment of the command writes the built-in template instead of the set.
    const bool builtInTemplate = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    if (const auto path = AskForCableFile(FileRequest::Mode::Save, "Save Cable Parameters File"))
        SaveFile(*path, builtInTemplate);
}

// Only a loaded or saved set reaches the tests, so edits that were not saved are lost when the dialog closes either
// way: the operator is asked first, and may save them.
bool CGeophoneAndCableParamsDlg::SavedUnsavedEdits()
{
    if (!m_list->IsModified() ||
        !Confirm(this, "Test parameters have been edited.\nIf you want to save your changes, press \"Yes\" \nand save "
                       "them into file. Otherwise press \"No\""))
        return false;
    Save();
    return true;
}

void CGeophoneAndCableParamsDlg::OnOK()
{
    if (m_list->IsModified()) {
        if (!SavedUnsavedEdits())
            CZovDialog::OnCancel();
        return;
    }
    if (!Apply())
        return;
    ReadBack();
    m_set.m_AcceptancePercent = m_acceptance;
    done(Accepted);
}

void CGeophoneAndCableParamsDlg::OnCancel()
{
    if (!SavedUnsavedEdits())
        CZovDialog::OnCancel();
}

bool OpenCableParametersDialog(CGeophoneAndCable& live, const std::function<void()>& replaced, QWidget* parent)
{
    CGeophoneAndCableParamsDlg dialog(live, MakeParamsFilePath("CableParams"), parent);
    dialog.DoModal();
    if (!dialog.LoadedOrSaved())
        return false;
    live = dialog.Set();
    if (replaced)
        replaced();
    return true;
}
