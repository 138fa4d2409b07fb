// The launch timer: armed only once the main window is shown and the start-up's boxes are
// answered, it opens the folder chooser once.
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTimer>

using namespace platform;

namespace {

// Answers every box Ok and cancels every chooser, noting what the user saw at that moment.
class Watcher : public ModalHandler {
public:
    struct Seen {
        ModalKind kind;
        bool windowShown;
        bool launchArmed;
    };
    QList<Seen> seen;
    ModalAnswer answer(const ModalRequest& request) override {
        const bool window = MW::exists() && MW::instance().isVisible();
        const bool armed =
            MW::exists() && MW::instance().TimerLaunch && MW::instance().TimerLaunch->isActive();
        seen.append({request.kind, window, armed});
        ModalAnswer a;
        a.button = AnswerOk;
        return a;
    }
    int count(ModalKind kind) const {
        int n = 0;
        for (const Seen& s : seen)
            n += s.kind == kind;
        return n;
    }
};

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
    Watcher m_watcher;

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        hooks().quit = [] {};
        // A folder where the preferences file should be: neither read nor written, whoever runs.
        QVERIFY(QDir().mkpath(PreferencesFolderPath() + "Corvelle/MacPrefsLumivane.txt"));
        SetModalHandler(&m_watcher);
        Startup::Start();
    }
    void cleanupTestCase() { SetModalHandler(nullptr); }

    void boxesComeBeforeTheWindowWithTheTimerOff() {
        QVERIFY(m_watcher.count(ModalKind::Message) >= 1);
        for (const Watcher::Seen& s : m_watcher.seen) {
            QCOMPARE(s.kind, ModalKind::Message);
            QVERIFY(!s.windowShown);
            QVERIFY(!s.launchArmed);
        }
        QVERIFY(MW::instance().isVisible());
        QVERIFY(MW::instance().TimerLaunch->isActive());
        QCOMPARE(MW::instance().TimerLaunch->interval(), 10000);
    }

    void chooserOpensOnceOverTheWindow() {
        MW& mw = MW::instance();
        mw.TimerLaunch->start(1); // the ten seconds, shortened
        QTRY_COMPARE(m_watcher.count(ModalKind::FolderChooser), 1);
        QVERIFY(m_watcher.seen.last().windowShown);
        // Nothing is left to open it again: the timer is stopped, and a late timeout is refused.
        QVERIFY(!mw.TimerLaunch->isActive());
        QVERIFY(mw.SelectFolderDone);
        mw.TimerLaunch_Action();
        QCOMPARE(m_watcher.count(ModalKind::FolderChooser), 1);
    }
};

LUMIVANE_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
