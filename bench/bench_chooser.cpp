// How long the folder chooser holds the window in a folder of many subfolders: the window's
// longest turn (the widest gap between two turns of its event loop) while
//  1. the line completes a path typed into the folder, key by key as a user types it,
//     from the first key after its separator until every name came and the keys are typed;
//  2. the chooser goes into the folder and lists it.
// Usage: bench_chooser [count] (default 20000 subfolders, made in a temporary folder)
// Run headless (QT_QPA_PLATFORM=offscreen) or under Xvfb (QT_QPA_PLATFORM=xcb).

#include "platform/FolderChooser.h"
#include "platform/FolderListing.h"

// Qt
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

// Standard
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// The widest gap between two turns of the event loop while it runs until done says so.
struct Turns {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};
Turns Measure(const std::function<bool()>& done, int ms) {
    Turns turns;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        turns.longestMs = std::max(turns.longestMs, now - last);
        last = now;
    });
    tick.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    turns.totalMs = clock.elapsed();
    return turns;
}

// Types text into line as a user does: each key posted, the loop turning between keys.
void Type(QLineEdit* line, const QString& text, int gapMs, bool* typed) {
    for (int i = 0; i < text.size(); ++i)
        QTimer::singleShot(gapMs * (i + 1), line,
                           [line, gapMs, key = text.mid(i, 1), last = i == text.size() - 1, typed] {
                               QCoreApplication::postEvent(
                                   line, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, key));
                               QCoreApplication::postEvent(
                                   line, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, key));
                               if (last)
                                   QTimer::singleShot(gapMs, line, [typed] { *typed = true; });
                           });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    QTemporaryDir root;
    const QDir big(root.filePath("big"));
    QDir().mkpath(big.path());
    // Names as a camera's folders or a user's albums: a few letters, then numbers, in no order.
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        const QString name = QString("%1%2_%3")
                                 .arg(QChar('a' + int(random() % 26)))
                                 .arg(QChar('a' + int(random() % 26)))
                                 .arg(i, 5, 10, QChar('0'));
        if (!big.mkdir(name)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(big.filePath(name)));
            return 1;
        }
    }
    std::printf("%d subfolders in %s\n", count, qPrintable(big.path()));

    {
        platform::FolderChooser chooser(nullptr, "Pick", "bench", "Select", root.path());
        chooser.show();
        auto* line = chooser.findChild<QLineEdit*>("FolderLine");
        line->setFocus();
        line->selectAll();
        // The path up to the folder at once; then its names key by key.
        const QString before = big.path() + '/';
        line->setText(before.left(before.size() - 1));
        bool typed = false;
        Type(line, "/ab", 60, &typed);
        const Turns turns = Measure(
            [&] {
                return typed && platform::FolderChooser::ListingsUnderWay() == 0 &&
                       line->completer()->completionCount() > 0;
            },
            60000);
        std::printf("completion: longest turn %lld ms (over %lld ms), %d offered for \"%s\"\n",
                    turns.longestMs, turns.totalMs, line->completer()->completionCount(),
                    qPrintable(line->text().mid(before.size())));
    }
    {
        platform::FolderChooser chooser(nullptr, "Pick", "bench", "Select", root.path());
        chooser.show();
        auto* list = chooser.findChild<QListWidget*>("FolderList");
        Measure([&] { return list->count() == 1; }, 10000);
        // Gone into as a double click goes.
        QTimer::singleShot(0, list, [list] { emit list->itemDoubleClicked(list->item(0)); });
        const Turns turns = Measure(
            [&] {
                return chooser.Folder() == big.path() &&
                       platform::FolderChooser::ListingsUnderWay() == 0 && list->count() == count;
            },
            60000);
        std::printf("listing: longest turn %lld ms (over %lld ms), %d shown\n", turns.longestMs,
                    turns.totalMs, int(list->count()));
    }
    return 0;
}
