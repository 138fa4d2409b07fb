// A dialog's controls as a table: each control gets its design name and geometry, and its design
// text when the row has one.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <span>

namespace platform {

struct ControlPlacement {
    QWidget* control;
    const char* name;
    int left, top, width, height;
    const char* text = nullptr;
};

inline void PlaceControls(std::span<const ControlPlacement> table) {
    for (const ControlPlacement& d : table) {
        d.control->setObjectName(QString::fromLatin1(d.name));
        d.control->setGeometry(d.left, d.top, d.width, d.height);
        if (d.text) d.control->setProperty("text", QString::fromUtf8(d.text));
    }
}

} // namespace platform
