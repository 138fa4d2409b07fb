// The acts on a picture's file that ask the disk to change something (a rename, a removal, a
// date, a crop's new file), as the quit and the save at quit must know them: the act the window
// waits for now, and those the user left by quitting again, which the system may still carry
// out. A left act's answer is applied when it comes, as the act would have applied it, once the
// list is free (mainwindow/LateChanges); until then the save at quit writes no picture whose file
// it may move, and no other act on that file is taken.
#pragma once

#include "platform/AskAside.h"
#include "platform/FolderItem.h"

#include <QString>

#include <functional>
#include <optional>

namespace ActsInFlight {

enum class Act { Rename, Delete, Dates, Crop };

struct Waited {
    Act act;
    QString name; // the picture's file, as the window names it
};
// The act whose question the window waits for now (the innermost), if any.
std::optional<Waited> WaitedFor();
// The act, waited for or left, that may still move or remove the file at path, if any.
std::optional<Act> Moving(const QString& path);
// Acts left whose answer has not been applied yet.
int LeftCount();
// The first of them, if any.
std::optional<Waited> FirstLeft();
// Every act that asks the disk about a picture's file asks this first: while another act on that
// file is in flight (waited for or left), what the file is called, whether it is there, and what
// the list will say of it are not known yet. Then the user is told which act ("03_Dune.jpg is
// still being renamed") and the act is refused before it changes anything.
bool RefusedWhileInFlight(const QString& path);

namespace detail {
int Begin(Act act, const QString& path);
void Answered(int id);
void Left(int id);
// apply runs once the list is free for it (none: the act never acted), and the act is forgotten.
void Late(int id, std::function<void()> apply);
} // namespace detail

// Asks question aside for act on the picture whose file is at path. Answered or refused, as
// platform::AskAside. Left by the user, late gets the answer on the window's thread when it
// comes (never when the question never began).
template <class Answer>
platform::AsideAnswer<Answer> Ask(Act act, const QString& path, std::function<Answer()> question,
                                  std::function<void(const Answer&)> late) {
    const int id = detail::Begin(act, path);
    platform::AsideAnswer<Answer> told = platform::AskAside<Answer>(
        platform::FolderItem(path).Name(), std::move(question),
        [id, late = std::move(late)](std::optional<Answer> answer) {
            std::function<void()> apply;
            if (answer && late)
                apply = [late, answer = std::move(*answer)] { late(answer); };
            detail::Late(id, std::move(apply));
        });
    if (told || told.refused)
        detail::Answered(id);
    else
        detail::Left(id);
    return told;
}

} // namespace ActsInFlight
