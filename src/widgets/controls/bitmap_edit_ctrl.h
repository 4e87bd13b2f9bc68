#pragma once

#include "widgets/drawing/bitmap_draw.h"

#include <QPlainTextEdit>

// A text control that carries an off-screen buffer for its owner.
class CBitmapEditCtrl : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    CBitmapDraw& Buffer() { return m_buffer; }

private:
    CBitmapDraw m_buffer;
};
