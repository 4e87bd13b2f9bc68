#pragma once

#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>

#include <functional>

// Keeps its usual width where there is room, and gives way down to its label where there is not, so that a row of
// buttons does not hold the window wide.
class CompactButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize minimumSizeHint() const override
    {
        const int margins = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
        return {fontMetrics().horizontalAdvance(text()) + margins, QPushButton::minimumSizeHint().height()};
    }
};

// The button keeps its first label as its object name.
inline QPushButton* AddButton(QBoxLayout& row, const char* label, std::function<void()> action)
{
    auto* button = new CompactButton(label);
    button->setObjectName(label);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    row.addWidget(button);
    return button;
}
