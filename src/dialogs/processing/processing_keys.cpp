#include "dialogs/processing/processing_keys.h"

#include <QKeyEvent>

std::optional<ProcessingKey> ProcessingKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Asterisk:
    case Qt::Key_8: return ProcessingKey::TestScript;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return ProcessingKey::StepUp;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return ProcessingKey::StepDown;
    case Qt::Key_Slash:
    case Qt::Key_Question: return ProcessingKey::TestCommand;
    default: return std::nullopt;
    }
}

StepModifiers StepModifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    return {held.testFlag(Qt::ControlModifier), held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::AltModifier)};
}
