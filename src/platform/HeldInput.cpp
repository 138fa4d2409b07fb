#include "platform/HeldInput.h"

#include "platform/System.h"

// Qt
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
namespace {

const char* const PaintedCaption = "lumivanePaintedCaption";
const char* const CaptionShownAt = "lumivaneCaptionShownAt";
const char* const ChangedAt = "lumivaneChangedAt";
const char* const OrderChangedAt = "lumivaneOrderChangedAt";

bool Acting(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// What a window hands on to its widgets: pointer, keys, wheel, touch.
bool UserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// The widget whose window is window.
QWidget* WidgetOf(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

class InputJudge : public QObject {
public:
    static InputJudge& instance() {
        static InputJudge* judge = new InputJudge; // lives as long as the process
        return *judge;
    }

    // Connects to the application once it exists; harmless to call again.
    void Install() {
        if (m_installed || !qApp) return;
        m_installed = true;
        qApp->installEventFilter(this);
        // All that was waiting has been handed over when the event loop waits again: a drop
        // after that is another run of drops, with a beep of its own.
        // By then too, whatever Qt's queue held through a yield has come.
        if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                m_dropping = false;
                m_afterHold = false;
            });
    }

    static qint64 Now() {
        QElapsedTimer t;
        t.start();
        return t.msecsSinceReference();
    }

    void Question() { m_questionAt = Now(); }

    void OrderChanged(QWidget* target, LettingThrough::Predicate stillActs) {
        const qint64 now = Now();
        target->setProperty(ChangedAt, now);
        target->setProperty(OrderChangedAt, now);
        m_stillActs = std::move(stillActs);
    }

    bool Pending() const { return !m_yields.isEmpty() || m_afterHold || !m_held.empty(); }

    void BeginYield() {
        Install();
        // The input dropped before this handler was one run, with its one beep.
        if (m_yields.isEmpty()) {
            m_dropping = false;
            // Yields one after another, with no wait of the loop between them, are one hold.
            if (!m_afterHold) m_holdBeganAt = Now();
        }
        m_yields.append({QGuiApplication::modalWindow(),
                         m_letting.empty() ? LettingThrough::Predicate() : m_letting.back()});
    }

    void EndYield() {
        m_yields.removeLast();
        if (!m_yields.isEmpty()) return;
        // Qt's queue hands what it held over at the event loop's next pass; this wakes it.
        m_afterHold = true;
        m_passesAfterHold = 0;
        PostHandOver();
    }

    void BeginLetting(LettingThrough::Predicate letThrough) {
        Install();
        m_letting.push_back(std::move(letThrough));
    }
    void EndLetting() { m_letting.pop_back(); }
    bool Letting() const { return !m_letting.empty(); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        switch (type) {
        case QEvent::Show:
            if (target->isWidgetType()) {
                const auto* widget = static_cast<QWidget*>(target);
                if (widget->isWindow() && widget->isModal()) Question();
            }
            return false;
        case QEvent::Paint:
            NotePaintedCaption(target);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (!target->isWidgetType()) break;
            return CaptionNotYetSeen(target, type != QEvent::MouseButtonRelease);
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // A drop cannot wait: its data belongs to the program it comes from, which is told
            // at once whether it was taken. Taken halfway through a handler it would act on its
            // half-made state, so it is refused.
            if (!Holding()) return false;
            // Refused as it enters: the drop that would follow never comes to the program.
            static_cast<QDropEvent*>(event)->ignore();
            if (type == QEvent::DragEnter) Beep();
            return true;
        default:
            break;
        }
        // The user's input reaches a window before its widgets: it is held and judged there.
        if (!target->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(target);
        // The window system's key is offered to the shortcuts first: a key that is dropped must
        // not reach them either. Taking the offer keeps the key from the shortcuts; its press
        // then comes and is dropped in turn.
        // A yield that takes the window system's input keeps a key it holds from the shortcuts
        // in the same way, and holds the press.
        if (type == QEvent::ShortcutOverride) {
            if (Holding() && !LetThrough(window, event)) {
                if (!m_yields.last().letThrough) return false;
                event->accept();
                return true;
            }
            if (Acts(window, static_cast<QInputEvent*>(event))) return false;
            event->accept();
            return true;
        }
        const bool closeRequest = type == QEvent::Close && !event->spontaneous();
        if (!UserInput(type) && !closeRequest) return false;
        if (Holding() && !LetThrough(window, event)) {
            // Input that reaches a window while a handler yields by another road than the window
            // system's queue (which Qt holds itself) waits behind it all the same; so does the
            // window system's input that a yield letting some through takes at once.
            if (event->isInputEvent()) Sample(*static_cast<QInputEvent*>(event));
            m_held.push_back({QPointer<QWindow>(window), Kept(*event)});
            return true;
        }
        if (closeRequest) return false; // the close box aims at its window, whatever it shows
        return !Acts(window, static_cast<QInputEvent*>(event));
    }

    void customEvent(QEvent*) override {
        m_handOverPosted = false;
        if (!m_yields.isEmpty()) return; // the yield's end posts again
        while (!m_held.empty()) {
            if (Holding()) {
                PostHandOver();
                return;
            }
            Held next = std::move(m_held.front());
            m_held.pop_front();
            if (!next.window) continue;
            m_handedOver = next.event.get();
            QCoreApplication::sendEvent(next.window, next.event.get());
            m_handedOver = nullptr;
        }
        // A posted event comes at the pass after the one it was posted in: by the second one
        // after the hold, a whole pass has handed over what Qt's queue held.
        if (m_afterHold && ++m_passesAfterHold < 2) PostHandOver();
        else m_afterHold = false;
    }

private:
    struct Held {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };
    struct Yielding {
        QPointer<QWindow> modal; // the modal window in force when it began
        LettingThrough::Predicate letThrough; // none: the window system's input stays in Qt's queue
    };

    // A held copy of event. A key the window system sent is handed over as the program's own,
    // which Qt offers to the shortcuts first, as it did the window system's.
    static std::unique_ptr<QEvent> Kept(const QEvent& event) {
        if ((event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) &&
            event.spontaneous()) {
            const auto& key = static_cast<const QKeyEvent&>(event);
            auto copy = std::make_unique<QKeyEvent>(
                key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                quint16(key.count()), key.device());
            copy->setTimestamp(key.timestamp());
            return copy;
        }
        return std::unique_ptr<QEvent>(event.clone());
    }

    // Whether the yield going on lets event through at once; a let press's release and drags
    // go with it.
    bool LetThrough(QWindow* window, QEvent* event) {
        const LettingThrough::Predicate& let = m_yields.last().letThrough;
        if (!let) return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(m_letButtons & button)) return false;
            m_letButtons &= ~button;
            return true;
        }
        case QEvent::MouseMove:
            return bool(static_cast<QMouseEvent*>(event)->buttons() & m_letButtons);
        default:
            break;
        }
        if (!let(window, event)) return false;
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            m_letButtons |= static_cast<QMouseEvent*>(event)->button();
        return true;
    }

    InputJudge() = default;

    // A yield is going on, and no question came up during it to take the input.
    bool Holding() const {
        return !m_yields.isEmpty() && m_yields.last().modal == QGuiApplication::modalWindow();
    }

    void PostHandOver() {
        if (m_handOverPosted) return;
        m_handOverPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    // The input clock's offset to ours is what the input that came soonest after it was made
    // shows; input that waited only shows a larger one. A clock that went back is another clock.
    // Input is taken as it first reaches its window, not when it is handed over after a yield, and
    // never when it comes out of Qt's queue after a yield held it there.
    void Sample(const QInputEvent& e) {
        const qint64 stamp = qint64(e.timestamp());
        const qint64 offset = Now() - stamp;
        if (!m_offset || stamp < m_lastStamp || offset < *m_offset) m_offset = offset;
        m_lastStamp = stamp;
    }

    // When e was made, on our clock; none while no input has come yet.
    std::optional<qint64> MadeAt(const QInputEvent& e) const {
        if (!m_offset) return std::nullopt;
        return qint64(e.timestamp()) + *m_offset;
    }

    // Judges one input event as its window gets it; false when it is dropped.
    bool Acts(QWindow* window, QInputEvent* e) {
        const bool heldByQt = m_afterHold && m_yields.isEmpty() && e != m_handedOver;
        if (e != m_handedOver && !heldByQt) Sample(*e);
        std::optional<qint64> made = MadeAt(*e);
        // Held before any input came at once, it is taken as made when the hold began: what
        // changed during the hold changed after it.
        if (!made && heldByQt) made = m_holdBeganAt;
        if (Finishes(*e)) return false;
        if (!Acting(e->type())) return true;
        // Stamps and changes are whole milliseconds: input stamped in the millisecond of a change
        // may have been made before it, and no one aims at what came up that same millisecond.
        bool drop = made && *made <= m_questionAt;
        if (!drop && made && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
            if (const std::optional<qint64> moved = KeyAimsAtMovedRows(window, e, *made)) {
                drop = true;
                DropTheRestMadeBy(*moved);
            }
        }
        if (!drop && made && (e->type() == QEvent::MouseButtonPress ||
                              e->type() == QEvent::MouseButtonDblClick)) {
            QWidget* top = WidgetOf(window);
            const auto* mouse = static_cast<QMouseEvent*>(e);
            QWidget* aimed = top ? top->childAt(mouse->position().toPoint()) : nullptr;
            if (!aimed) aimed = top;
            for (QWidget* w = aimed; w && !drop; w = w->parentWidget()) {
                const QVariant changed = w->property(ChangedAt);
                drop = changed.isValid() && *made <= changed.toLongLong();
                if (drop) DropTheRestMadeBy(changed.toLongLong());
                const QVariant caption = w->property(CaptionShownAt);
                drop = drop || (caption.isValid() && *made <= caption.toLongLong());
            }
        }
        // What the user did after a click that found its rows moved followed from that click
        // (a key on the row it would have made current): it goes with it. A quit aims at no row.
        if (!drop && made && *made <= m_droppedRowsMadeBy)
            drop = !(m_stillActs && m_stillActs(window, e));
        if (!drop) {
            m_dropping = false;
            return true;
        }
        if (!m_dropping) Beep();
        m_dropping = true;
        NoteDropped(*e);
        return false;
    }

    // A key made before the rows it would act on moved under it, while the focus is on them:
    // when they moved.
    std::optional<qint64> KeyAimsAtMovedRows(QWindow* window, QInputEvent* e, qint64 made) const {
        const QWidget* top = WidgetOf(window);
        for (const QWidget* w = top ? top->focusWidget() : nullptr; w; w = w->parentWidget()) {
            const QVariant changed = w->property(OrderChangedAt);
            if (changed.isValid() && made <= changed.toLongLong()) {
                if (m_stillActs && m_stillActs(window, e)) return std::nullopt;
                return changed.toLongLong();
            }
        }
        return std::nullopt;
    }

    // Input made up to then and not handed over yet is dropped with what was just dropped.
    void DropTheRestMadeBy(qint64 then) { m_droppedRowsMadeBy = std::max(m_droppedRowsMadeBy, then); }

    // The press of a dropped click or key is remembered, so that its release and drags go too.
    void NoteDropped(const QInputEvent& e) {
        if (e.type() == QEvent::MouseButtonPress || e.type() == QEvent::MouseButtonDblClick)
            m_droppedButtons |= static_cast<const QMouseEvent&>(e).button();
        if (e.type() == QEvent::KeyPress || e.type() == QEvent::ShortcutOverride)
            m_droppedKeys.insert(static_cast<const QKeyEvent&>(e).key());
    }

    // True when e belongs to a dropped press, which it then finishes.
    bool Finishes(const QInputEvent& e) {
        switch (e.type()) {
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<const QMouseEvent&>(e).button();
            if (!(m_droppedButtons & button)) return false;
            m_droppedButtons &= ~button;
            return true;
        }
        case QEvent::MouseMove:
            return bool(static_cast<const QMouseEvent&>(e).buttons() & m_droppedButtons);
        case QEvent::KeyRelease:
            return m_droppedKeys.remove(static_cast<const QKeyEvent&>(e).key());
        default:
            return false;
        }
    }

    // A button shows its caption when painted: a new caption is a new meaning, from then on.
    void NotePaintedCaption(QObject* target) {
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button) return;
        const QVariant before = button->property(PaintedCaption);
        if (before.isValid() && before.toString() == button->text()) return;
        if (before.isValid()) button->setProperty(CaptionShownAt, Now());
        button->setProperty(PaintedCaption, button->text());
    }

    // A click on a button whose new caption is not on the screen yet was aimed at its old one.
    bool CaptionNotYetSeen(QObject* target, bool beep) const {
        const auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button) return false;
        const QVariant painted = button->property(PaintedCaption);
        if (!painted.isValid() || painted.toString() == button->text()) return false;
        if (beep) Beep();
        return true;
    }

    bool m_installed = false;
    bool m_handOverPosted = false;
    const QEvent* m_handedOver = nullptr; // held input on its way again: sampled already
    bool m_dropping = false;
    bool m_afterHold = false; // a yield has ended and Qt may not have handed its queue over yet
    int m_passesAfterHold = 0;
    qint64 m_holdBeganAt = 0;
    Qt::MouseButtons m_letButtons;
    LettingThrough::Predicate m_stillActs; // what acts though the rows moved under it
    std::vector<LettingThrough::Predicate> m_letting;
    qint64 m_questionAt = std::numeric_limits<qint64>::min();
    // Input made by then follows a click or key dropped because the rows it aimed at moved.
    qint64 m_droppedRowsMadeBy = std::numeric_limits<qint64>::min();
    std::optional<qint64> m_offset;
    qint64 m_lastStamp = 0;
    Qt::MouseButtons m_droppedButtons;
    QSet<int> m_droppedKeys;
    QList<Yielding> m_yields; // each yield going on
    std::deque<Held> m_held;
};

void InstallAtStart() {
    InputJudge::instance().Install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

void TargetChanged(QWidget* target) {
    if (target) target->setProperty(ChangedAt, InputJudge::Now());
}

void QuestionAsked() {
    InputJudge& judge = InputJudge::instance();
    judge.Install();
    judge.Question();
}

void OrderChanged(QWidget* target, std::function<bool(QWindow*, QEvent*)> stillActs) {
    if (target) InputJudge::instance().OrderChanged(target, std::move(stillActs));
}

bool HeldInputPending() {
    return InputJudge::instance().Pending();
}

qint64 InputClockNow() {
    return InputJudge::Now();
}

HoldingInput::HoldingInput() {
    InputJudge::instance().BeginYield();
}

HoldingInput::~HoldingInput() {
    InputJudge::instance().EndYield();
}

LettingThrough::LettingThrough(Predicate letThrough) {
    InputJudge::instance().BeginLetting(std::move(letThrough));
}

LettingThrough::~LettingThrough() {
    InputJudge::instance().EndLetting();
}

bool YieldsLetThrough() {
    return InputJudge::instance().Letting();
}

} // namespace platform
