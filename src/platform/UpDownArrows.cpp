/*
 * Builds the arrow control. A helper makes each tool button, and the constructor stacks the two
 * with no margin or gap, then passes their clicks on as the control's Up and Down signals.
 */
#include "platform/UpDownArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace platform {
namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    // Auto-repeat makes a held button send clicked again and again, so Up or Down repeats.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The design size is far below a tool button's own hint.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

} // namespace

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* up = arrowButton(Qt::UpArrow, "Up", this);
    QToolButton* down = arrowButton(Qt::DownArrow, "Down", this);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(down, &QToolButton::clicked, this, &UpDownArrows::Down);
    // This is the design size, which the layout splits between the two buttons.
    resize(13, 23);
}

} // namespace platform
