// Pictures and the click sound delivered in the Resources folder, loaded by name on first use and
// kept for the rest of the run.
#pragma once

#include <QImage>
#include <QString>

class QAbstractButton;

namespace Bundle {

// The picture "<name>.png" of the Resources folder; a null picture when it is not there (it is
// looked for again at the next use).
QImage Picture(const QString& name);

// Shows the picture <name> on the button and notes the name on it, so which picture a button
// shows can be told by name rather than by its pixels (an icon's pixels are redrawn by the style).
// A picture that is not there leaves the button without icon and without name.
void SetButtonPicture(QAbstractButton* button, const QString& name);
// The name of the bundle picture the button shows; empty when none.
QString ButtonPicture(const QAbstractButton* button);

// The click sound's file, "click.wav" of the Resources folder; looked for once per run, empty
// when it was not there then.
QString click();

} // namespace Bundle
