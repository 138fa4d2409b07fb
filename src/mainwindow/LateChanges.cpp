/*
 * Keeps a queue of changes and runs them on the window's thread in the order they came. Land
 * appends a change and starts a shared timer that calls LandWhileFree every 50 ms. Each tick runs
 * queued changes while ListIsFree holds, and stops the timer once the queue is empty.
 */
#include "mainwindow/LateChanges.h"

#include "crop/HeldCrop.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/HeldInput.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <deque>

namespace LateChanges {

namespace {

std::deque<std::function<void()>>& Changes() {
    static std::deque<std::function<void()>> changes;
    return changes;
}

// Looks again this often while changes wait.
constexpr int LookMs = 50;

QPointer<QTimer> looking;
bool landing = false; // a change that lands may yield: the next waits for its end

// Each change is moved out and popped before it runs, so a change that calls Land or yields sees a
// queue without itself. The loop stops at the first busy moment, and the timer tries again.
void LandWhileFree() {
    if (landing) return;
    const QScopedValueRollback<bool> busy(landing, true);
    while (!Changes().empty() && ListIsFree()) {
        const std::function<void()> change = std::move(Changes().front());
        Changes().pop_front();
        change();
    }
    if (Changes().empty() && looking) looking->stop();
}

} // namespace

bool ListIsFree() {
    const bool readsOwnBox = MW::ReadTellsItsBox();
    if (MW::ReadingFolder() && !readsOwnBox) return false;
    if (MW::exists()) {
        const MW& mw = MW::instance();
        if (mw.Printing || (mw.EnregistreImages && mw.EnregistreImages->IsRunning())) return false;
    }
    if ((QApplication::activeModalWidget() && !readsOwnBox) || QApplication::activePopupWidget())
        return false;
    return !platform::AskingAside() && !platform::HeldInputPending() && crop::HeldCount() == 0;
}

// An empty change, or no application, is dropped.
void Land(std::function<void()> change) {
    if (!change || !qApp) return;
    Changes().push_back(std::move(change));
    if (!looking) {
        looking = new QTimer(qApp);
        looking->setObjectName(QStringLiteral("LateChanges"));
        looking->setInterval(LookMs);
        QObject::connect(looking, &QTimer::timeout, [] { LandWhileFree(); });
    }
    if (!looking->isActive()) looking->start();
}

int Waiting() {
    return int(Changes().size());
}

} // namespace LateChanges
