// The framework's MouseDown event for a Qt widget that has none: a left-button press is offered
// to the handler before the widget's own handling; the handler's true keeps it from the widget.
#pragma once

#include <functional>

class QWidget;

void OnMouseDown(QWidget* widget, std::function<bool(int x, int y)> handler);
