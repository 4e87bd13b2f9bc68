#pragma once

#include <QBoxLayout>
#include <QPushButton>

#include <functional>

// The button keeps its first label as its object name.
inline QPushButton* AddButton(QBoxLayout& row, const char* label, std::function<void()> action)
{
    auto* button = new QPushButton(label);
    button->setObjectName(label);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    row.addWidget(button);
    return button;
}
