#pragma once

#include "model/limits.h"
#include "widgets/zov_dialog.h"

#include <bitset>

class CInitInfo;

// The boards of a line that only relay network traffic, by index.
using RepeaterFlags = std::bitset<kMaxBoards>;

// From a text such as "1-3,6". Nothing when the text is refused; `fault` then names a number that is no board.
std::optional<RepeaterFlags> ParseRepeaterList(std::string_view text, std::string& fault);
std::string FormatRepeaterList(const RepeaterFlags& flags);

// DoModal is true when the configuration changed.
class CRepeaterDlg : public CZovDialog {
public:
    explicit CRepeaterDlg(CInitInfo& system, QWidget* parent = nullptr);

private:
    void OnOK() override;

    CInitInfo& m_system;
    std::vector<TextField*> m_lists;
    CheckField* m_enable;
};
