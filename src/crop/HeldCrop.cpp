// Commands held until the current picture's render lands, then run in order.
#include "crop/HeldCrop.h"

#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/KeyString.h"
#include "platform/Listbox.h"
#include "platform/System.h"
#include "render/Tools.h"

#include <deque>

namespace {

struct Command {
    std::function<void()> run;
    crop::Awaits awaits;
};

struct Held {
    std::deque<Command> commands;
    // The picture the commands aim at, by index and file: a read or a delete may reuse an index.
    int target = -1;
    QString path;
    bool running = false;
    bool connected = false;
};

Held& held() {
    static Held h;
    return h;
}

int CurrentIndex(MW& mw) {
    if (mw.NbrImages <= 0) return -1;
    const int idx = mw.GetCellTag(mw.LastRow, 0);
    return idx >= 0 && idx < Dizere::Pictures.size() ? idx : -1;
}

QString PathOf(int idx) {
    return idx >= 0 ? Dizere::Pictures.at(idx).SrcImageFolder : QString();
}

void AimAtCurrent(Held& h, MW& mw) {
    h.target = CurrentIndex(mw);
    h.path = PathOf(h.target);
}

// Whether what a command awaits is there: no render on its way, or, for one that awaits the
// picture, the current picture's own on the canvas while another render of it is on its way.
bool Arrived(crop::Awaits awaits, MW& mw) {
    if (!mw.ScreenRenderPending()) return true;
    const int current = CurrentIndex(mw);
    return awaits == crop::Awaits::Picture && current >= 0 && current == mw.ShownPicture;
}

void Drop(Held& h, MW& mw) {
    h.commands.clear();
    platform::Beep();
    // A crop mode held here gave the canvas the keys; it will not come.
    if (!mw.ShowCatch) crop::KeysBackToList();
    // A slider moved for a command that goes shows the record's value again.
    if (const int current = CurrentIndex(mw); current >= 0) {
        const Photographie& rec = Dizere::Pictures.at(current).ImageData;
        Tools::instance().LoadSliders(rec.Rotation, rec.BrigthNess, rec.Contrast);
    }
}

// Runs at each landing, on the window's thread, once the canvas, its size and the handles belong
// to the picture landed. A command that starts a render of its own (a commit does, and so does
// every palette command) leaves the rest waiting for what they await.
void RunHeld() {
    Held& h = held();
    if (h.running) return;
    h.running = true;
    MW& mw = MW::instance();
    while (!h.commands.empty() && Arrived(h.commands.front().awaits, mw)) {
        const int current = CurrentIndex(mw);
        if (current != h.target || PathOf(current) != h.path) {
            Drop(h, mw);
            break;
        }
        const std::function<void()> command = std::move(h.commands.front().run);
        h.commands.pop_front();
        command();
        // What the command made current is what the next one aims at.
        AimAtCurrent(h, mw);
    }
    h.running = false;
}

} // namespace

namespace crop {

bool CurrentOnCanvas() {
    MW& mw = MW::instance();
    const int idx = CurrentIndex(mw);
    return idx >= 0 && idx == mw.ShownPicture && !mw.ScreenRenderPending();
}

bool HoldUntilShown(std::function<void()> command, Awaits awaits) {
    Held& h = held();
    // A held command acting now acts through.
    if (h.running) return false;
    MW& mw = MW::instance();
    // Commands left by a render that ended without showing anything act or go first.
    if (!h.commands.empty() && Arrived(h.commands.front().awaits, mw)) RunHeld();
    if (h.commands.empty() && (Arrived(awaits, mw) || mw.ScreenRenderSilent())) return false;
    if (!h.connected) {
        QObject::connect(&mw, &MW::PictureShown, &mw, [] { RunHeld(); });
        h.connected = true;
    }
    if (h.commands.empty()) AimAtCurrent(h, mw);
    h.commands.push_back({std::move(command), awaits});
    return true;
}

void DropHeld() {
    Held& h = held();
    if (h.running || h.commands.empty()) return;
    Drop(h, MW::instance());
}

int HeldCount() {
    return int(held().commands.size());
}

void KeysBackToList() {
    MW& mw = MW::instance();
    const QWidget* focus = mw.focusWidget();
    if (!focus || focus == &mw || focus == mw.centralWidget() || focus == mw.MyCanvas)
        mw.ListPict->setFocus(Qt::OtherFocusReason);
}

void CropKey(int code) {
    MW& mw = MW::instance();
    // Outside crop mode, with nothing held that could switch it on, the keys do nothing.
    if (!mw.ShowCatch && HeldCount() == 0) return;
    // Behind commands still held a key waits its turn: they may switch crop mode.
    if (HeldCount() > 0 && HoldUntilShown([code] { CropKey(code); })) return;
    if (!mw.ShowCatch) return;
    if (code == platform::KeyReturn) {
        // The commit waits for the picture itself, and is refused at once during a save run.
        Tools::instance().DoAction();
    } else {
        mw.ShowCatch = false;
        Tools::instance().ResumeAction();
    }
}

} // namespace crop
