#include "platform/db/backgroundread.h"

#include "platform/db/ado.h"
#include "platform/db/connection.h"

#include <sqlite3.h>

namespace db {

std::unique_ptr<BackgroundRead> BackgroundRead::start(const Connection &like, Work work)
{
    if (!like.isOpen() || like.isSqlServer() || like.databaseFile().isEmpty() || like.Mode() == adModeShareExclusive
        || like.ConnectionString().isEmpty())
        return nullptr;
    // Within a transaction the connection sees its own rows not yet committed; another would not.
    sqlite3 *handle = like.sqliteHandle();
    if (!handle || !sqlite3_get_autocommit(handle))
        return nullptr;
    std::unique_ptr<BackgroundRead> r(new BackgroundRead(like.ConnectionString(), like.CommandTimeout(), std::move(work)));
    r->attached_ = like.attachedDatabases();
    r->thread_ = std::thread([p = r.get()] { p->run(); });
    return r;
}

BackgroundRead::BackgroundRead(QString connectionString, int commandTimeout, Work work)
    : connectionString_(std::move(connectionString)), commandTimeout_(commandTimeout), work_(std::move(work))
{
}

BackgroundRead::~BackgroundRead()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cancelled_ = true;
        // An interrupt stops only the statements running when it comes: one the work starts a
        // moment later would run to its end. The reading is interrupted until its work is over.
        while (thread_.joinable() && !ended_) {
            if (handle_)
                sqlite3_interrupt(handle_);
            endedChanged_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    if (thread_.joinable())
        thread_.join();
}

void BackgroundRead::run()
{
    bool ok = false;
    try {
        auto cn = Connection::create();
        cn->setCommandTimeout(commandTimeout_);
        cn->Open(connectionString_);
        for (const auto &[alias, file] : attached_)
            cn->AttachDatabaseWhenUsed(alias, file);
        bool started = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!cancelled_) {
                handle_ = cn->sqliteHandle();
                started = true;
            }
        }
        // The handle is given up before the connection closes it.
        struct LetGo {
            BackgroundRead *self;
            ~LetGo()
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->handle_ = nullptr;
            }
        } letGo{this};
        if (started) {
            work_(cn);
            ok = true;
        }
    } catch (...) {
        // Failed or stopped: the caller reads for itself.
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = ok && !cancelled_;
        ended_ = true;
    }
    endedChanged_.notify_all();
}

bool BackgroundRead::finish()
{
    if (thread_.joinable())
        thread_.join();
    return done_;
}

} // namespace db
