// Asking the disk from the window's thread without waiting on it. A file's status, a folder's
// listing, a rename or a small write on a busy share can take seconds, and one that never
// answers takes the thread that asked along: the question runs on a worker while the window
// goes on (it paints, its timers run, input is held as any yield holds it), and the commands
// that leave the work (Quit, the close box) act at once. A question unanswered for a tenth of a
// second is named on the window ("Waiting for" the file); one still unanswered when the user
// leaves keeps its worker until the system lets go of it, and nothing waits for it. A question
// the system gives no thread (the user's process limit) is answered at once as refused.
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

// Tests: a question worker that has answered stays for the next question for good, instead of
// going once idle for two seconds; so whether a question needs a new thread (refused at the
// user's process limit) does not hang on how long the steps before it took.
void KeepIdleQuestionWorkers(bool keep);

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
// As AfterQuestionsAside, and once no box or dialog is up and no handler yields either: the
// window is the user's again.
void AfterQuestionsAndBoxes(QObject* context, std::function<void()> then);

// How a question asked aside ended for its asker.
enum class Asked {
    Answered,
    Left,    // the user left it (see LeaveQuestionsAside)
    Refused, // the system gave no thread for it (the user's process limit): it never acts
};

// The answer to a question asked aside: none when it was left or refused, and refused says which.
template <class Answer> struct AsideAnswer : std::optional<Answer> {
    bool refused = false;
};

// Runs question on a worker and returns its answer once it came. name is the file it is about,
// as the window names it. On a thread other than the window's, or with no event loop, the
// question simply runs in place.
template <class Answer>
AsideAnswer<Answer> AskAside(const QString& name, std::function<Answer()> question);

// The same, for a question that changes something (a rename, a removal): should the user leave
// it once it began, late is told on the window's thread when the system is done with it, true
// when it ran, false when it was left before it began and never acts. Nothing is told once the
// application object has gone.
template <class Answer>
AsideAnswer<Answer> AskAside(const QString& name, std::function<Answer()> question,
                             std::function<void(std::optional<Answer>)> late);

// The untyped core: run is done on a worker; late as above.
Asked RunAside(const QString& name, std::function<void()> run,
               std::function<void(bool ran)> late = {});

// For what may come late (a cursor over a line): runs question on a worker and returns at once;
// then, back on the window's thread, gives the answer to then, unless context has gone. Where the
// system gives no thread, refused comes instead, as late.
template <class Answer>
AsideAnswer<Answer> AskAside(const QString& name, std::function<Answer()> question,
                             std::function<void(std::optional<Answer>)> late) {
    auto answer = std::make_shared<std::optional<Answer>>();
    AsideAnswer<Answer> told;
    const Asked asked = RunAside(
        name, [answer, question = std::move(question)] { *answer = question(); },
        [answer, late = std::move(late)](bool ran) {
            if (late) late(ran ? std::move(*answer) : std::nullopt);
        });
    if (asked == Asked::Answered) static_cast<std::optional<Answer>&>(told) = std::move(*answer);
    told.refused = asked == Asked::Refused;
    return told;
}

template <class Answer>
void AskAsideThen(QObject* context, std::function<Answer()> question,
                  std::function<void(const Answer&)> then, std::function<void()> refused = {});
// then learns whether run was done.
void RunAsideThen(QObject* context, std::function<void()> run,
                  std::function<void(bool answered)> then);

template <class Answer>
AsideAnswer<Answer> AskAside(const QString& name, std::function<Answer()> question) {
    // Kept apart from the caller's stack: a question left behind still writes its answer.
    auto answer = std::make_shared<std::optional<Answer>>();
    AsideAnswer<Answer> told;
    switch (RunAside(name, [answer, question = std::move(question)] { *answer = question(); })) {
    case Asked::Answered:
        static_cast<std::optional<Answer>&>(told) = std::move(*answer);
        break;
    case Asked::Left:
        break;
    case Asked::Refused:
        told.refused = true;
        break;
    }
    return told;
}

template <class Answer>
void AskAsideThen(QObject* context, std::function<Answer()> question,
                  std::function<void(const Answer&)> then, std::function<void()> refused) {
    auto answer = std::make_shared<std::optional<Answer>>();
    RunAsideThen(
        context, [answer, question = std::move(question)] { *answer = question(); },
        [answer, then = std::move(then), refused = std::move(refused)](bool answered) {
            if (answered && *answer) then(**answer);
            else if (!answered && refused) refused();
        });
}

} // namespace platform
