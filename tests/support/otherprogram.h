#pragma once
// Another program on the same installation, as a real process: the running test executable
// started again on one of the child tests below, optionally under another system account.
//  - OtherWriter: holds a database for writing (another user saving, the accounting program
//    posting) until it is let go or destroyed;
//  - startChildTestAs: a child test of the caller's own, run under another account (uid), for
//    a folder that several accounts share.
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sys/types.h>

namespace testsupport {

// Accounts for tests of a folder shared by several system accounts. Only root can start a child
// under another account: accountsAvailable() is false otherwise (the test then skips).
constexpr uid_t kFirstAccount = 65534;  // nobody
constexpr uid_t kSecondAccount = 65533; // an account without a name: only its number matters
// A group both accounts belong to, as the users of a firm share one for its folder.
constexpr gid_t kSharedGroup = 65532;
bool accountsAvailable();

// Starts the running test executable on the test `filter` under the account `uid` (its own
// group of the same number, member of kSharedGroup, umask 022), with the variables `env`.
std::unique_ptr<QProcess> startChildTestAs(uid_t uid, const QString &filter, const std::map<QString, QString> &env);

// Starts the running test executable on the test `filter` as if on another computer sharing the
// folder: the child gets a host name ("drugi-racunalnik"), a machine and a boot identity of its
// own. Needs root as well; the child ends with code 97 at once where that cannot be done.
std::unique_ptr<QProcess> startChildTestOnAnotherComputer(const QString &filter, const std::map<QString, QString> &env);

// Reads the child's output until a line holding `word` arrives (at most `ms` milliseconds);
// the output read so far is in `out`.
bool waitForWord(QProcess &p, const QByteArray &word, QByteArray &out, int ms = 30000);

// Another process holding the database `file` in a write transaction: "immediate" (a writer:
// others still read) or "exclusive" (a writer committing: nobody reads). Held from the
// constructor (which waits until the lock is taken) until release() or the destructor.
class OtherWriter {
public:
    OtherWriter(const QString &file, const QString &how = QStringLiteral("immediate"));
    ~OtherWriter();
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;
    bool holding() const { return holding_; }
    QByteArray output() const { return out_; }
    void release();

private:
    std::unique_ptr<QProcess> p_;
    QByteArray out_;
    bool holding_ = false;
};

} // namespace testsupport
