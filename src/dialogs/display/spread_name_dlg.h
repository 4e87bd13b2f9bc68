#pragma once

#include "widgets/zov_dialog.h"

// The name of a spread file, kept in the given folder with the extension ".lpk". A name whose file exists is taken
// only once the operator agrees to replace it.
class CSpreadNameDlg : public CZovDialog {
public:
    // The folder is a stored path that ends in a folder separator, such as "C:\1000\".
    // The name is proposed to the operator.
    explicit CSpreadNameDlg(std::string folder, QWidget* parent = nullptr, std::string name = {});

    // After OK.
    const std::string& Name() const { return m_name; }
    // The stored path of the spread file of a name.
    std::string PathOf(const std::string& name) const { return m_folder + name + ".lpk"; }

private:
    const std::string m_folder;
    std::string m_name;
};
