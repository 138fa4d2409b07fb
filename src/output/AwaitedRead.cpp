/*
 * Follows a render's read from both the worker and the window's thread through one set of atomic
 * flags, and names the awaited file on the main window's count line. Workers call Begin and then
 * End. The window's thread calls Leave, which lends the pool one more worker. A timer on the
 * window's thread polls the watched render. Before the first naming it saves the line's text, tip
 * and visibility, and PutBack restores them.
 */
#include "output/AwaitedRead.h"

#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/PathLine.h"
#include "platform/WorkerThreads.h"

#include <QFileInfo>
#include <QThreadPool>

namespace output {

namespace {

// How often the line looks at the read.
constexpr int kLookMs = 250;

} // namespace

void RenderWatch::Begin() {
    // Its read is waited for from now, even before its file is opened.
    read.Began();
    m_state.fetch_or(BegunFlag);
}

void RenderWatch::End(QThreadPool& pool) {
    // fetch_or returns the old flags, so only a render left before it ended gives back its extra
    // worker, and it does so once.
    if (m_state.fetch_or(DoneFlag) & LeftInRead) platform::ChangeThreadCount(pool, -1);
}

bool RenderWatch::InItsRead() const {
    return m_state.load() == BegunFlag && !read.done.load();
}

bool RenderWatch::Leave(QThreadPool& pool) {
    if (read.done.load()) return false;
    int begun = BegunFlag;
    // This succeeds only when the state is exactly BegunFlag. If End has set DoneFlag, or another
    // Leave got there first, it fails, so the pool grows at most once for each render.
    if (!m_state.compare_exchange_strong(begun, BegunFlag | LeftInRead)) return false;
    platform::ChangeThreadCount(pool, 1);
    return true;
}

AwaitedReadLine::AwaitedReadLine() {
    m_timer.setInterval(kLookMs);
    connect(&m_timer, &QTimer::timeout, this, &AwaitedReadLine::Look);
}

AwaitedReadLine::~AwaitedReadLine() {
    Clear();
}

void AwaitedReadLine::Watch(std::shared_ptr<const RenderWatch> watch, const QString& path) {
    if (watch == m_watch) return;
    PutBack();
    m_watch = std::move(watch);
    m_path = path;
    if (m_watch) m_timer.start();
}

void AwaitedReadLine::Clear() {
    Watch(nullptr, {});
    m_timer.stop();
}

void AwaitedReadLine::Look() {
    // A read still bringing bytes (a slow share) is being read, not waited on.
    if (!m_watch || !m_watch->Silent(kSilenceBeforeNamingMs)) {
        PutBack();
        return;
    }
    const QString silentOn = m_watch->read.SilentBehind();
    // An empty SilentBehind means the read waits behind no other read, so the line names the
    // watched file itself.
    const QString named = silentOn.isEmpty() ? m_path : silentOn;
    if (m_shown && named == m_named) return;
    platform::Label* line = MW::instance().STNbrSaved;
    if (!m_shown) {
        m_said = line->Said();
        m_text = line->text();
        m_tip = line->toolTip();
        m_visible = line->isVisible();
        m_shown = true;
    }
    m_named = named;
    line->Say([name = QFileInfo(named).fileName(), path = named](platform::Label& said) {
        said.SetTextShorteningPath(ZuvadResize::StrWaitingFor, name, {});
        said.setToolTip(ZuvadResize::StrWaitingFor + platform::ShownPath(path));
    });
    line->show();
}

void AwaitedReadLine::PutBack() {
    // Clearing the flag here makes a second call, from Watch or Clear, do nothing.
    if (!std::exchange(m_shown, false)) return;
    platform::Label* line = MW::instance().STNbrSaved;
    if (m_said)
        line->Say(std::exchange(m_said, nullptr));
    else
        line->setText(m_text);
    line->setToolTip(m_tip);
    line->setVisible(m_visible);
}

} // namespace output
