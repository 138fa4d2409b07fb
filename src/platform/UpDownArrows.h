// Two small arrow buttons stacked (13 by 23 pixels by design): Up and Down, repeated while a
// button is held. They never take the keyboard focus.
#pragma once

#include <QWidget>

namespace platform {

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

signals:
    void Up();
    void Down();
};

} // namespace platform
