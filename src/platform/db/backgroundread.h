#pragma once
// Reading on a thread of its own, on a connection of its own to the same SQLite database as
// another connection: the reading goes on while the calling thread does other work (reads
// another query on its own connection, for instance). The connection is opened with the other
// one's connection string, command timeout and attached databases, and used by the reading
// thread alone; what the reading hands back (rows, a recordset on that connection) belongs to the
// caller once finish() has returned.
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

namespace db {

class Connection;

class BackgroundRead {
public:
    using Work = std::function<void(const std::shared_ptr<Connection> &)>;
    // Starts `work` on a new connection opened like `like`. Null when `like` is no open
    // connection to an SQLite database file that may be opened again (a server connection, an
    // exclusive one), or when it is within a transaction (whose rows another would not see).
    static std::unique_ptr<BackgroundRead> start(const Connection &like, Work work);
    // Stops a reading still going on (its statement is interrupted) and waits for its thread.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    // Waits for the reading; true when the work ran to its end. False when it failed (the
    // caller then reads for itself and meets the error in its own words).
    bool finish();

private:
    BackgroundRead(QString connectionString, int commandTimeout, Work work);
    void run();

    const QString connectionString_;
    const int commandTimeout_;
    Work work_;
    std::vector<std::pair<QString, QString>> attached_;
    std::mutex mutex_;
    sqlite3 *handle_ = nullptr; // the reading's database while a statement may run on it
    bool cancelled_ = false;
    bool done_ = false;
    bool ended_ = false; // the thread's work is over
    std::condition_variable endedChanged_;
    std::thread thread_;
};

} // namespace db
