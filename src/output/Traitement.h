// The save run's driver: one instance for the whole program, run again for every save.
#pragma once

#include <QObject>

class Traitement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool IsRunning() const { return m_running; }

private:
    bool m_running = false;
};
