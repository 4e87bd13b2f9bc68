#pragma once

#include "network/status/board_status.h"

#include <QLabel>

// A small icon beside a board: nothing while all is well, the warning sign, or the error sign.
class BoardMarker : public QLabel {
public:
    explicit BoardMarker(QWidget* parent = nullptr);

    void Show(StatusLevel level);
    StatusLevel Level() const { return m_level; }

private:
    StatusLevel m_level = StatusLevel::Ok;
};
