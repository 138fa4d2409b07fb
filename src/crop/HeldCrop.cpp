// Crop commands held until the current picture's render lands, then run in order.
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

struct Held {
    std::deque<std::function<void()>> commands;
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

// Runs at each landing, on the window's thread, once the canvas, its size and the handles belong
// to the picture landed. A command that starts a render of its own (a commit does) leaves the
// rest waiting for that one.
void RunHeld() {
    Held& h = held();
    if (h.running) return;
    h.running = true;
    MW& mw = MW::instance();
    while (!h.commands.empty() && !mw.ScreenRenderPending()) {
        const int current = CurrentIndex(mw);
        if (current != h.target || PathOf(current) != h.path) {
            h.commands.clear();
            platform::Beep();
            // A crop mode held here gave the canvas the keys; it will not come.
            if (!mw.ShowCatch) crop::KeysBackToList();
            break;
        }
        const std::function<void()> command = std::move(h.commands.front());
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

bool HoldUntilShown(std::function<void()> command) {
    Held& h = held();
    // A held command acting now acts through.
    if (h.running) return false;
    MW& mw = MW::instance();
    // Commands left by a render that ended without showing anything act or go first.
    if (!h.commands.empty() && !mw.ScreenRenderPending()) RunHeld();
    if (h.commands.empty() && !mw.ScreenRenderPending()) return false;
    if (!h.connected) {
        QObject::connect(&mw, &MW::PictureShown, &mw, [] { RunHeld(); });
        h.connected = true;
    }
    if (h.commands.empty()) AimAtCurrent(h, mw);
    h.commands.push_back(std::move(command));
    return true;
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
