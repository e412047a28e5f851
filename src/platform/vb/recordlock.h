#pragma once
// A lock on a file in a shared folder that every process of every computer using the folder
// honours, and that goes with the process holding it: the file system's record lock (a byte
// of the file), which the kernel (or the file server) gives up when the process ends, however
// it ends. No time decides whether a lock is left over.
// Held by the process: a second lock on the same file in the same process is refused as one of
// another process would be. The file is made when missing (with the permissions of a given
// file, so that every account that may write that one may take the lock) and removed again by
// the last holder.
#include <QString>

namespace vb {

class RecordLock {
public:
    enum class State {
        Held,
        Busy,   // another process (or this one) holds it
        Failed, // the file cannot be made or locked: error() holds the system's reason (errno)
    };
    // Tries to take the lock on `file`; while another holds it, tries again for up to `waitMs`
    // milliseconds. `modeOf`: the file whose permissions and group a new lock file takes.
    explicit RecordLock(const QString &file, int waitMs = 0, const QString &modeOf = {});
    ~RecordLock();
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    int error() const { return error_; }
    // The system's wording of error().
    QString errorText() const;
    // Gives the lock up before the object goes.
    void release();

private:
    QString file_;
    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
};

// The two steps the lock is made of, for the other lock files of the folder (a database's users):
// a record lock on the file's first byte (F_RDLCK, F_WRLCK or F_UNLCK), taken at once or refused;
// and a lock file just made given the permissions (read and write bits) and group of `modeOf`,
// so that whoever may write that file may lock this one, whatever the maker's umask.
bool lockFirstByte(int fd, short type);
void giveModeOf(int fd, const QString &modeOf);
// The same for a file named by its path: a database file made to take another's place (a
// compacted or upgraded copy, a backup) gets the permissions and group of the file it replaces,
// so that every account that could write the old file can write the new one.
void giveModeOf(const QString &file, const QString &modeOf);

} // namespace vb
