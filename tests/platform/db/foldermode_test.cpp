// A database made in a folder that the accounts of a firm share (its group set on new files by
// the folder's set-group-ID bit) is writable for that group under the usual umask 022, whether it
// is the folder's first database or takes the permissions of one made before it.
#include "fixture.h"

#include "platform/db/catalog.h"

#include <QFile>

#include <sys/stat.h>

namespace {

mode_t permissionsOf(const QString &file)
{
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mode & 0777;
}

struct UmaskFor {
    explicit UmaskFor(mode_t m) : saved(::umask(m)) {}
    ~UmaskFor() { ::umask(saved); }
    mode_t saved;
};

} // namespace

TEST(FolderDatabaseMode, ADatabaseMadeInASharedFolderIsWritableForItsGroup)
{
    const UmaskFor usual(022);
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "a folder with the setgid bit" : "a folder of its owner");
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), shared ? 02775 : 0755), 0);
        for (const char *name : {"ZEV.MDB", "TOLSIF.MDB"}) {
            SCOPED_TRACE(name);
            const QString file = dbtest::makeDatabase(dir.file(QString::fromLatin1(name)), "CREATE TABLE t (k INTEGER);");
            ::chmod(QFile::encodeName(file).constData(), 0600); // as a copy of a template may come
            db::giveFolderDatabaseMode(file);
            EXPECT_EQ(permissionsOf(file), shared ? mode_t(0664) : mode_t(0644));
        }
    }
}
