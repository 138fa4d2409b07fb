// A file or folder by its native absolute path, as the program's code sees it: existence, kind,
// children, names, dates, and the error code of the last operation that failed on it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

class FolderItem {
public:
    // Error codes of LastErrorCode, kept to the values the program's messages tell apart.
    enum ErrorCode {
        NoError = 0,
        DestDoesNotExist = 100,
        FileNotFound = 101,
        AccessDenied = 102,
        NotEnoughMemory = 103,
        FileInUse = 104,
        InvalidName = 105,
        OtherError = -1,
    };

    FolderItem() = default; // none
    explicit FolderItem(const QString& path);

    // What one look at the disk told of an item.
    struct Status {
        bool exists = false;
        bool folder = false;
        bool link = false; // a symbolic link, whether what it names is there or not
        QDateTime birth;   // invalid where the file system keeps none
        QDateTime modified;
    };
    // The same item carrying its status as the disk gives it now: one look, made on the thread
    // that calls it (a worker, see platform/AskAside.h). Exists, Directory and the dates of the
    // copy answer from it, so the window's thread asks the disk nothing.
    FolderItem LookedAt() const;
    // Whether this item carries its status.
    bool Looked() const { return m_status.has_value(); }
    // A symbolic link, dangling or not.
    bool IsLink() const;

    bool isNull() const { return m_path.isEmpty(); }
    bool Exists() const;
    bool Directory() const;
    // Name as shown to the user, with its extension.
    QString Name() const;
    // Native absolute path; a folder's ends with the separator, so a name can follow directly.
    QString AbsolutePath() const;
    // The same path without a trailing separator, for Qt's file classes.
    QString NativePath() const { return m_path; }

    // Direct items in the order the file system lists them.
    QList<FolderItem> Children() const;
    // A direct item by name; none when the name could leave this folder (separator, "..", NUL).
    FolderItem Child(const QString& name) const;
    FolderItem Parent() const;

    // The birth time where the file system keeps one, else the modification date.
    QDateTime CreationDate() const;
    // The birth time alone: invalid where the file system keeps none.
    QDateTime BirthTime() const;
    // Whether this system lets a program write a file's creation date.
    static bool CanSetCreationDate();
    QDateTime ModificationDate() const;
    // To the millisecond; the date the file already has is left as it is, nanoseconds included.
    // A failure sets LastErrorCode and LastErrorReason.
    bool SetModificationDate(const QDateTime& when);

    bool CreateAsFolder();
    // Replaces the file's content whole, or leaves the file as it was and sets LastErrorCode: the
    // content reaches the disk before it takes the old file's place (see platform::FileOps).
    bool WriteWhole(const QByteArray& content);

    // The program's code for a system error (errno); ENOENT while writing is a folder gone.
    static int ErrorCodeFor(int error, bool writing = false);

    // Removes the file from the disk at once, not to the trash; a folder is never removed.
    bool Delete();

    // Gives the file a new name in its folder and follows it there. Never replaces another item:
    // a name already taken, or one that would leave the folder, is refused with InvalidName; a
    // file that is gone gives FileNotFound, one the user may not rename AccessDenied.
    bool Rename(const QString& newName);

    int LastErrorCode() const { return m_lastError; }
    // The system's error code (errno) and its text for the last failure; 0 and empty after a
    // success.
    int LastSystemError() const { return m_systemError; }
    QString LastErrorReason() const { return m_reason; }

    static bool IsSafeName(const QString& name);

    friend bool operator==(const FolderItem& a, const FolderItem& b) {
        return a.m_path == b.m_path;
    }

private:
    QString m_path;
    int m_lastError = NoError;
    int m_systemError = 0;
    QString m_reason;
    std::optional<Status> m_status; // as last looked at; none: every question asks the disk

    bool succeeded();
    // Notes a failure: code for the program's messages, error for the system's own reason.
    bool failed(int code, int error);
};

} // namespace platform
