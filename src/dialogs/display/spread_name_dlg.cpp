#include "dialogs/display/spread_name_dlg.h"

#include "platform/drives.h"
#include "widgets/message_dialog.h"

#include <fstream>

CSpreadNameDlg::CSpreadNameDlg(std::string folder, QWidget* parent, std::string proposed)
    : CZovDialog("Spread Name", parent), m_folder(std::move(folder)), m_name(std::move(proposed))
{
    auto& name = Body().Text("name", "Enter Spread Name", &m_name);
    OnCheck([this, &name] {
        const std::string path = PathOf(name.Value());
        if (!std::ifstream(ResolvePath(path)).is_open())
            return true;
        const BoxAnswer answer = ShowMessage(this, path + "\n" + "This file already exists\n\nReplace existing file?",
                                             {BoxButtons::YesNo, BoxIcon::Question, BoxDefault::Second});
        if (answer != BoxAnswer::Yes) {
            name.Focus();
            return false;
        }
        return true;
    });
}
