#pragma once
// Replacing a file whole: the new contents go to a temporary file beside it, are synced to the
// disk and renamed over the old name only when every byte is there. A write that fails (a full
// disk, a read-only folder) leaves the old file exactly as it was and no temporary behind, and
// says why in words for the user. Every step is checked: the library's save file reported
// success on a full disk and left the file empty.
#include <QByteArray>
#include <QString>

namespace files {

// Writes `bytes` as the file's whole new contents. False when that failed, with the reason in
// `why` (e.g. "na disku ni dovolj prostora", "mapa /x je samo za branje"); the old file then
// stays as it was. A new file takes the permissions the umask allows, a replaced one keeps its
// own; a symbolic link keeps pointing to the file, whose contents are replaced.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// The reason in words for a system error number met while writing `path`.
QString writeRefused(const QString &path, int systemError);

// The same, written piece by piece (an export that writes as it goes): open(), write() as often
// as needed, then commit() to put the file in place, or discard() (or the destructor) to leave
// the old file as it was. After the first failure every later step fails too, with the first
// failure's reason in why().
class ReplacementFile {
public:
    explicit ReplacementFile(const QString &path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    bool open();
    bool write(const QByteArray &bytes);
    bool commit();
    void discard();

    QString fileName() const { return path_; }
    QString why() const { return why_; }

private:
    bool flushBuffer();
    bool fail(int systemError);

    QString path_;
    QByteArray target_;    // the file the name stands for (a link's target)
    QByteArray temporary_; // the temporary beside it while open
    QByteArray buffer_;
    int fd_ = -1;
    bool failed_ = false;
    QString why_;
};

} // namespace files
