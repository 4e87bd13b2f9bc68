#pragma once

#include "pelmor/common_settings.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;

// Edits the list of views. After a new number of views it stays open, with empty rows to fill in.
class SettingsDialog : public QDialog {
public:
    SettingsDialog(CommonSettings settings, std::function<void(const CommonSettings&)> apply, QWidget* parent);

    void accept() override;

private:
    struct Row {
        QLineEdit* name;
        QComboBox* type;
    };

    void BuildRows();

    CommonSettings m_settings;
    const std::function<void(const CommonSettings&)> m_apply;
    QFormLayout* m_form;
    QComboBox* m_locationChoice = nullptr;
    QLineEdit* m_numViewsField = nullptr;
    std::vector<Row> m_rows;
};
