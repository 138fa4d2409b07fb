// The headers of a folder's picture files, read on threads of their own ahead of the folder
// read's loop, which takes each as it comes: the loop's window work overlaps the reading, and a
// file that never answers holds none of the others.
//
// A few readers read at once, in the order given. A read that brings nothing for longer than its
// own pace and its share's explain (a file an on-demand share fetches, one that never answers)
// gives its reader's place to the files not reached yet and goes on aside: its answer is still
// taken whenever it comes, and nothing waits for it. What a device's files may hold in the system
// is bounded, reads of every folder read counted, those left included: a share that answers
// nothing holds twice as many reads as there are readers, one that answers other calls (a
// waiting file's status, asked of it at that bound) a few dozen; past that, a file waits for a
// place. A file whose read is still in the system from an
// earlier folder read is not read again: its answer comes to the new read.
#pragma once

#include "platform/FolderItem.h"
#include "platform/PictureFile.h"

#include <QList>

#include <memory>
#include <vector>

class QTimer;

class HeaderReader {
public:
    explicit HeaderReader(const QList<platform::FolderItem>& pictures);
    // Left: the files not begun are dropped; each read still in the system goes on, never waited
    // for, and counts on its device until it answers.
    ~HeaderReader();
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    struct Answer {
        qsizetype n; // the index of the picture file given
        platform::PictureInfo info;
    };
    // The headers read since the last call, in the order the files were given. When none has
    // come and wait is asked, waits a moment for one first (the caller yields between two calls,
    // so the window goes on). None once the user has left the read (left raised meanwhile).
    std::vector<Answer> TakeAnswered(const bool& left, bool wait = true);

    // The first file, in the order given, whose header read has begun and not answered yet;
    // where none has, the first that waits for a place; -1 when every file answered.
    qsizetype Awaited() const;
    // Whether the read of picture file n, begun, and its share have brought nothing for longer
    // than boundMs and than their pace explains: a share serving a request is not waited on.
    bool Silent(qsizetype n, qint64 boundMs) const;

    // Called when no header has come for a while: whether the read may end without the files
    // not answered yet. So once the read has brought nothing for boundMs, no file answering and
    // none bringing bytes (nor any read of their share), and no file waits for a place that may
    // still come; never while anything of it answers. A share silent from the start counts as
    // silent too: whatever the share does, the read ends. Its pace is not waited for beyond the
    // bound, since nothing is given up: the reads not answered go on, and those not begun begin
    // once a place is free, each to join the list should it answer.
    bool GiveUpWhenSilent(qint64 boundMs) const;

    struct Unanswered {
        qsizetype n; // the index of the picture file given
        bool begun;  // its read began; else it waits for a place
    };
    // The files that have not answered yet, in the order given.
    std::vector<Unanswered> NotAnswered() const;

    // Tests: how many times the read going on, or the last one, found files waiting while none
    // could begin (every reader in a read, or its device's places all held); how many header
    // reads answered once their folder read was left, since the program started; how many are in
    // the system now, unanswered, of every folder read.
    static int TimesAllWaited();
    static int AnswersLeft();
    static int InTheSystem();

    struct State;

private:
    void Tick();

    std::shared_ptr<State> m_state;
    std::unique_ptr<QTimer> m_tick; // judges the reads and gives their places on
};
