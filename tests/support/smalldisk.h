#pragma once
// A small disk of its own for a test (a memory file system mounted on a temporary folder), that
// the test can fill to the last byte. Mounting needs root; mounted() is false otherwise, and the
// test skips.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 512) : dir_(QDir::tempPath() + QStringLiteral("/zevdisk-XXXXXX"))
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        mounted_ = dir_.isValid()
            && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }

    // Takes every free byte of the disk.
    void fill()
    {
        QFile f(file(QStringLiteral("polno")));
        if (!f.open(QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        // The last partial block.
        for (const int size : {1024, 256, 64, 16, 1})
            while (f.write(QByteArray(size, 'x')) == size && f.flush()) {
            }
    }
    // Gives the disk's room back.
    void free() { QFile::remove(file(QStringLiteral("polno"))); }
    // Makes the whole disk read-only (for the superuser too), its files kept as they are.
    bool makeReadOnly()
    {
        return mounted_
            && ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace testsupport
