/*
 * Tests a list box that shows the files of one folder, filtered by patterns, against a temporary
 * folder; changing the path or the pattern refills the list at once.
 */
#include "platform/ui/filelistbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileListBox, ListsTheFilesOfTheFolderThatMatchThePattern)
{
    QTemporaryDir dir;
    for (const char *n : {"b.gsm", "A.GSM", "c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name fits the pattern shows that only files are listed: the counts below stay
    // 3 and 2.
    QDir(dir.path()).mkdir("sub.gsm");
    ui::FileListBox box;
    box.setPath(dir.path());
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.fileName(0), "A.GSM");
    box.setPattern("*.gsm"); // without regard to letter case, as the files of Windows
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.fileName(1), "b.gsm");
    box.setPattern("*.txt;*.gsm");
    EXPECT_EQ(box.count(), 3);
    box.setPath(dir.filePath("missing"));
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.selectedFileName().isEmpty());

    QString picked;
    box.setPath(dir.path());
    QObject::connect(&box, &ui::FileListBox::fileDoubleClicked, [&](const QString &n) { picked = n; });
    // Emitting the item's signal stands in for a real double click.
    Q_EMIT box.itemDoubleClicked(box.item(1));
    EXPECT_EQ(picked, box.fileName(1));
}

} // namespace
