// Asking the disk from the window's thread without waiting on it. A file's status, a folder's
// listing, a rename or a small write on a busy share can take seconds, and one that never
// answers takes the thread that asked along: the question runs on a worker while the window
// goes on (it paints, its timers run, input is held as any yield holds it), and the commands
// that leave the work (Quit, the close box) act at once. A question unanswered for a tenth of a
// second is named on the window ("Waiting for" the file); one still unanswered when the user
// leaves keeps its worker until the system lets go of it, and nothing waits for it.
#pragma once

#include "platform/HeldInput.h"

#include <QString>

class QObject;

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// How the window tells, and stops telling, that a question waits: set once by the window.
// waiting gets the name of the file asked about; answered comes once the answer is in.
struct AsideTeller {
    std::function<void(const QString& name)> waiting;
    std::function<void()> answered;
    LettingThrough::Predicate leaves; // what acts during the wait: the commands that leave
};
void SetAsideTeller(AsideTeller teller);

// Every question waited for now is left: its caller gets no answer and does nothing more. The
// quit calls it.
void LeaveQuestionsAside();
// True while the window's thread waits for a question asked aside.
bool AskingAside();
// The file of the question the window's thread waits for now (the innermost), or empty.
QString QuestionWaitedFor();
// then runs from the event loop, unless context has gone, once no question is waited for: at
// once when none is, else after the act that asked has gone on with its answer (or was left).
void AfterQuestionsAside(QObject* context, std::function<void()> then);

// Runs question on a worker and returns its answer once it came; none when the user left it
// (see LeaveQuestionsAside). name is the file it is about, as the window names it. On a thread
// other than the window's, or with no event loop, the question simply runs in place.
template <class Answer>
std::optional<Answer> AskAside(const QString& name, std::function<Answer()> question);

// The untyped core: run is done on a worker; false when the user left it first.
bool RunAside(const QString& name, std::function<void()> run);

// For what may come late (a cursor over a line): runs question on a worker and returns at once;
// then, back on the window's thread, gives the answer to then, unless context has gone.
template <class Answer>
void AskAsideThen(QObject* context, std::function<Answer()> question,
                  std::function<void(const Answer&)> then);
void RunAsideThen(QObject* context, std::function<void()> run, std::function<void()> then);

template <class Answer>
std::optional<Answer> AskAside(const QString& name, std::function<Answer()> question) {
    // Kept apart from the caller's stack: a question left behind still writes its answer.
    auto answer = std::make_shared<std::optional<Answer>>();
    if (!RunAside(name, [answer, question = std::move(question)] { *answer = question(); }))
        return std::nullopt;
    return std::move(*answer);
}

template <class Answer>
void AskAsideThen(QObject* context, std::function<Answer()> question,
                  std::function<void(const Answer&)> then) {
    auto answer = std::make_shared<std::optional<Answer>>();
    RunAsideThen(
        context, [answer, question = std::move(question)] { *answer = question(); },
        [answer, then = std::move(then)] {
            if (*answer) then(**answer);
        });
}

} // namespace platform
