/*
 * Keeps a process-wide list of acts in flight, each entry holding an id, an act, a path and
 * whether the user left it. detail::Begin appends an entry with a fresh id; Answered forgets it;
 * Left marks it left. Late forgets the entry at once when there is nothing to apply; otherwise it
 * is forgotten only when LateChanges lands the apply. The queries scan this list: WaitedFor looks
 * back from the newest entry not left, FirstLeft forward from the oldest left one.
 */
#include "mainwindow/ActsInFlight.h"

#include "app/Boxes.h"
#include "app/ZuvadResize.h"
#include "mainwindow/LateChanges.h"
#include "platform/PathLine.h"

#include <algorithm>
#include <vector>

namespace ActsInFlight {

namespace {

struct Entry {
    int id = 0;
    Act act = Act::Rename;
    QString path;
    bool left = false;
};

// The list is a function-local static, built on first use.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// Ids start at 1 and rise with each Begin, so an id names one entry only.
int lastId = 0;

void Forget(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

} // namespace

std::optional<Waited> WaitedFor() {
    const std::vector<Entry>& entries = Entries();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (!e->left) return Waited{e->act, platform::FolderItem(e->path).Name()};
    return std::nullopt;
}

std::optional<Act> Moving(const QString& path) {
    for (const Entry& e : Entries())
        if ((e.act == Act::Rename || e.act == Act::Delete) && e.path == path) return e.act;
    return std::nullopt;
}

int LeftCount() {
    return int(std::count_if(Entries().cbegin(), Entries().cend(),
                             [](const Entry& e) { return e.left; }));
}

std::optional<Waited> FirstLeft() {
    for (const Entry& e : Entries())
        if (e.left) return Waited{e.act, platform::FolderItem(e.path).Name()};
    return std::nullopt;
}

// Any entry on the same path refuses, whatever its act and whether or not it was left. The first
// match chooses the message.
bool RefusedWhileInFlight(const QString& path) {
    const auto e = std::find_if(Entries().cbegin(), Entries().cend(),
                                [&path](const Entry& entry) { return entry.path == path; });
    if (e == Entries().cend()) return false;
    const QString saying = e->act == Act::Rename   ? ZuvadResize::StrStillRenamed
                           : e->act == Act::Delete ? ZuvadResize::StrStillDeleted
                           : e->act == Act::Dates  ? ZuvadResize::StrStillDated
                                                   : ZuvadResize::StrStillCropped;
    ZuvadBasic::WarningBox(saying.arg(platform::ShownName(platform::FolderItem(path).Name())));
    return true;
}

namespace detail {

int Begin(Act act, const QString& path) {
    Entries().push_back({++lastId, act, path, false});
    return lastId;
}

void Answered(int id) {
    Forget(id);
}

void Left(int id) {
    for (Entry& e : Entries())
        if (e.id == id) e.left = true;
}

void Late(int id, std::function<void()> apply) {
    // An act that did nothing moves nothing: the save may write its picture at once.
    if (!apply) {
        Forget(id);
        return;
    }
    // Its answer moves records and rows: it waits for a free list, as a late picture does.
    LateChanges::Land([id, apply = std::move(apply)] {
        Forget(id);
        apply();
    });
}

} // namespace detail

} // namespace ActsInFlight
