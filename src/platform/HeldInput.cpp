#include "platform/HeldInput.h"

#include "platform/System.h"

// Qt
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <deque>
#include <memory>

namespace platform {
namespace {

using System = QWindowSystemInterfacePrivate;
using SystemEvent = System::WindowSystemEvent;

// Input is held as the window system gave it, so that handing it over later takes the same road
// (shortcuts, modal blocking, focus) as if it had just arrived.
std::unique_ptr<SystemEvent> CopyOf(const SystemEvent& e) {
    switch (e.type) {
    case System::Mouse:
        return std::make_unique<System::MouseEvent>(static_cast<const System::MouseEvent&>(e));
    case System::Wheel:
        return std::make_unique<System::WheelEvent>(static_cast<const System::WheelEvent&>(e));
    case System::Key:
        return std::make_unique<System::KeyEvent>(static_cast<const System::KeyEvent&>(e));
    case System::Touch:
        return std::make_unique<System::TouchEvent>(static_cast<const System::TouchEvent&>(e));
    case System::Close:
        return std::make_unique<System::CloseEvent>(static_cast<const System::CloseEvent&>(e));
    default:
        return nullptr;
    }
}

// The window a held event aimed at; null once that window is gone.
QWindow* AimedAt(const SystemEvent& e) {
    if (e.type == System::Close) return static_cast<const System::CloseEvent&>(e).window;
    return static_cast<const System::UserEvent&>(e).window;
}

// A press, a key, the wheel, the close box act; a release or a drag only finishes what its press
// began.
bool Acts(const SystemEvent& e) {
    switch (e.type) {
    case System::Mouse: {
        const QEvent::Type type = static_cast<const System::MouseEvent&>(e).buttonType;
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    }
    case System::Key:
        return static_cast<const System::KeyEvent&>(e).keyType == QEvent::KeyPress;
    default:
        return true;
    }
}

// Pointer movements with no button down only move the hover; they never act.
bool Hover(const SystemEvent& e) {
    if (e.type == System::Enter || e.type == System::Leave) return true;
    if (e.type != System::Mouse) return false;
    const auto& mouse = static_cast<const System::MouseEvent&>(e);
    return mouse.buttonType == QEvent::MouseMove && mouse.buttons == Qt::NoButton;
}

const char* const PaintedCaption = "lumivanePaintedCaption";

class InputHold : public QObject, public QWindowSystemEventHandler {
public:
    quint64 generation = 0;

    static InputHold& instance() {
        static InputHold* hold = new InputHold; // lives as long as the process
        return *hold;
    }

    // Connects to the application once it exists; harmless to call again.
    void Install() {
        if (m_installed || !qApp) return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        if (!dispatcher) return;
        m_installed = true;
        System::installWindowSystemEventHandler(this);
        qApp->installEventFilter(this);
        // Each pass of the event loop paints what changed before it: input that arrives during
        // a pass was made on the screen of the pass before.
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            m_previousPass = m_pass;
            m_pass = generation;
        });
    }

    void BeginYield() {
        Install();
        m_yields.append(QGuiApplication::modalWindow());
    }
    // A question comes up: input made before it was not aimed at it, whoever brought it.
    void Question() {
        ++generation;
        ++m_questions;
    }

    void EndYield() {
        m_yields.removeLast();
        if (!m_held.empty()) PostCheck();
    }

    bool CloseHeld() const {
        return std::any_of(m_held.begin(), m_held.end(),
                           [](const Held& held) { return held.event->type == System::Close; });
    }

    bool sendEvent(SystemEvent* e) override {
        if (!(e->type & System::UserInputEvent) || Hover(*e))
            return QWindowSystemEventHandler::sendEvent(e);
        // Input that comes while older input is still held waits behind it.
        const bool behindHeld =
            !m_held.empty() && m_held.back().layer == QGuiApplication::modalWindow();
        if (!Holding() && !behindHeld) return QWindowSystemEventHandler::sendEvent(e);
        std::unique_ptr<SystemEvent> copy = CopyOf(*e);
        if (!copy) {
            Beep(); // a kind of input that cannot wait is not taken halfway through a handler
            return true;
        }
        m_held.push_back({std::move(copy), m_previousPass, QGuiApplication::modalWindow()});
        PostCheck();
        return true;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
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
            return CaptionNotYetSeen(target, event->type() != QEvent::MouseButtonRelease);
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // A drop cannot wait: its data belongs to the program it comes from, which is told
            // at once whether it was taken. Taken halfway through a handler it would act on its
            // half-made state, so it is refused.
            if (!Holding()) return false;
            static_cast<QDropEvent*>(event)->ignore();
            if (event->type() == QEvent::Drop) Beep();
            return true;
        default:
            return false;
        }
    }

    void customEvent(QEvent*) override {
        m_checkPosted = false;
        HandOver();
    }

private:
    struct Held {
        std::unique_ptr<SystemEvent> event;
        quint64 seen;            // the count of what the user saw when making it
        QPointer<QWindow> layer; // the modal window in force then, null for none
    };

    InputHold() = default;

    // A yield is going on, and no question came up during it to take the input.
    bool Holding() const {
        return !m_yields.isEmpty() && m_yields.last() == QGuiApplication::modalWindow();
    }

    void PostCheck() {
        if (m_checkPosted) return;
        m_checkPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    // Once the handler that yielded has returned, the held input acts in its order, as long as
    // what it aimed at is unchanged; from the first that cannot act, the rest of it is dropped,
    // with one beep. What held input changes by acting is the user's own doing: the input after it
    // was made expecting it, and still goes, unless a question came up.
    void HandOver() {
        while (!m_held.empty()) {
            if (Holding()) {
                PostCheck();
                return;
            }
            Held next = std::move(m_held.front());
            m_held.pop_front();
            if (!Acts(*next.event)) {
                if (!Finished(*next.event) && Aimed(next))
                    QWindowSystemEventHandler::sendEvent(next.event.get());
                continue;
            }
            // The close box aims at its window, whatever the window shows.
            const bool closeBox = next.event->type == System::Close;
            if (!Aimed(next) || (!closeBox && (m_dropping || next.seen != generation))) {
                if (!m_dropping) Beep();
                m_dropping = true;
                NoteDropped(*next.event);
                continue;
            }
            const quint64 before = generation;
            const quint64 questionsBefore = m_questions;
            QWindowSystemEventHandler::sendEvent(next.event.get());
            if (m_questions != questionsBefore) continue;
            for (Held& later : m_held)
                if (later.seen == before) later.seen = generation;
        }
        m_dropping = false;
    }

    bool Aimed(const Held& held) const {
        if (held.layer != QGuiApplication::modalWindow()) return false;
        if (held.event->nullWindow()) return true;
        const QWindow* window = AimedAt(*held.event);
        return window && window->isVisible();
    }

    // The press of a dropped click or key is remembered, so that its release and drags go too.
    void NoteDropped(const SystemEvent& e) {
        if (e.type == System::Mouse)
            m_droppedButtons |= static_cast<const System::MouseEvent&>(e).button;
        if (e.type == System::Key)
            m_droppedKeys.insert(static_cast<const System::KeyEvent&>(e).key);
    }

    // True when e belongs to a dropped press, which it then finishes.
    bool Finished(const SystemEvent& e) {
        if (e.type == System::Mouse) {
            const auto& mouse = static_cast<const System::MouseEvent&>(e);
            if (mouse.buttonType == QEvent::MouseButtonRelease &&
                (m_droppedButtons & mouse.button)) {
                m_droppedButtons &= ~mouse.button;
                return true;
            }
            return bool(mouse.buttons & m_droppedButtons);
        }
        if (e.type == System::Key)
            return m_droppedKeys.remove(static_cast<const System::KeyEvent&>(e).key);
        return false;
    }

    // A button shows its caption when painted: a new caption is a new meaning.
    void NotePaintedCaption(QObject* target) {
        const auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button) return;
        const QVariant before = button->property(PaintedCaption);
        if (before.isValid() && before.toString() == button->text()) return;
        if (before.isValid()) ++generation;
        target->setProperty(PaintedCaption, button->text());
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
    bool m_checkPosted = false;
    bool m_dropping = false;
    quint64 m_questions = 0;
    Qt::MouseButtons m_droppedButtons;
    QSet<int> m_droppedKeys;
    quint64 m_pass = 0;
    quint64 m_previousPass = 0;
    QList<QPointer<QWindow>> m_yields; // the modal window in force at each yield going on
    std::deque<Held> m_held;
};

void InstallAtStart() {
    InputHold::instance().Install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

quint64 ViewGeneration() {
    return InputHold::instance().generation;
}

void ViewChanged() {
    InputHold& hold = InputHold::instance();
    hold.Install();
    ++hold.generation;
}

void QuestionAsked() {
    InputHold& hold = InputHold::instance();
    hold.Install();
    hold.Question();
}

bool CloseHeld() {
    return InputHold::instance().CloseHeld();
}

HoldingInput::HoldingInput() {
    InputHold::instance().BeginYield();
}

HoldingInput::~HoldingInput() {
    InputHold::instance().EndYield();
}

} // namespace platform
