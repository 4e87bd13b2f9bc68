#include "pelmor/settings_dialog.h"

#include "pelmor/views/buttons.h"
#include "platform/qt_text.h"
#include "widgets/message_dialog.h"

#include <fmt/format.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

QComboBox* NewChoice(const QStringList& items, int selected)
{
    auto* choice = new QComboBox;
    choice->addItems(items);
    choice->setCurrentIndex(selected);
    return choice;
}

} // namespace

SettingsDialog::SettingsDialog(CommonSettings settings, std::function<void(const CommonSettings&)> apply,
                               QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_apply(std::move(apply)), m_form(new QFormLayout)
{
    setWindowTitle("Pelmor Settings");
    m_form->setLabelAlignment(Qt::AlignRight);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(m_form);
    column->addLayout(buttons);
    BuildRows();
    AddButton(*buttons, "Ok", [this] { accept(); })->setDefault(true);
    AddButton(*buttons, "Cancel", [this] { reject(); });
}

void SettingsDialog::BuildRows()
{
    // Enter in one of the old fields may be what led here, so they go later.
    while (m_form->rowCount() > 0) {
        const auto [label, field] = m_form->takeRow(0);
        for (QLayoutItem* item : {label, field}) {
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
    }
    m_rows.clear();

    const bool noViews = m_settings.views.empty();
    m_locationChoice = NewChoice({"Local files", "Other"}, static_cast<int>(m_settings.location));
    m_numViewsField = new QLineEdit(noViews ? "" : QString::number(m_settings.views.size()));
    m_numViewsField->setObjectName("numViews");
    m_form->addRow(noViews ? "GA output location" : "File location", m_locationChoice);
    m_form->addRow("Number of views", m_numViewsField);

    for (const auto& [name, type] : m_settings.views) {
        const QString number = QString::number(m_rows.size());
        const Row row{new QLineEdit(QString::fromStdString(name)),
                      NewChoice({"Velocity Graph", "Model Graph"}, static_cast<int>(type))};
        row.name->setObjectName("location" + number);
        row.name->setMinimumWidth(30 * fontMetrics().averageCharWidth());
        m_form->addRow("Input Location " + number, row.name);
        m_form->addRow(" Type " + number, row.type);
        m_rows.push_back(row);
    }
    m_numViewsField->setFocus();
}

void SettingsDialog::accept()
{
    const auto count = ParseNumber<unsigned>(FromQString(m_numViewsField->text()));
    if (!count || *count > kMostViews) {
        ShowMessage(this, fmt::format("Please enter an integer between 0 and {}.", kMostViews));
        m_numViewsField->setFocus();
        return m_numViewsField->selectAll();
    }

    const bool countChanged = *count != m_rows.size();
    m_settings = {static_cast<LocationKind>(m_locationChoice->currentIndex()), std::vector<ViewSettings>(*count)};
    for (std::size_t i = 0; i < *count && !countChanged; ++i)
        m_settings.views[i] = {m_rows[i].name->text().toStdString(),
                               static_cast<ViewType>(m_rows[i].type->currentIndex())};
    m_apply(m_settings);

    if (countChanged)
        BuildRows();
    else
        QDialog::accept();
}
