// A graph definition saved onto a disk that takes nothing more (full, or read-only): the save
// fails with the file and the reason, and the old definition keeps every line.
#include "graphs/graffile.h"
#include "graphs/io.h"

#include "platform/vb/error.h"
#include "support/smalldisk.h"
#include "support/testprompter.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(GraphFileOnABlockedDisk, TheOldDefinitionStaysWhole)
{
    const QByteArray old = ".NS 1\r\n.NP 1\r\n.GD  5\r\n.TT STARI GRAF\r\n";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        testsupport::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        const QString path = disk.file("krog.def");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        graphs::clearGraphDefinition();
        graphs::ResetGraphDefinition();
        graphs::SetGraphItem("TT", "NOVI GRAF");
        // More than the room the old file gives back: written in place, it would be cut.
        QStringList values;
        for (int i = 0; i < 3000; ++i)
            values << QString::number(1000 + i);
        graphs::SetGraphItem("GD", values.join(','));
        if (full)
            disk.fill();
        else
            ASSERT_TRUE(disk.makeReadOnly());
        try {
            graphs::SaveGraphFile(path);
            ADD_FAILURE() << "the save reported success";
        } catch (const vb::Error &e) {
            const QString why = full ? QStringLiteral("na disku ni dovolj prostora")
                                     : QStringLiteral("mapa %1 je samo za branje").arg(disk.path());
            EXPECT_EQ(e.description(), "Datoteke " + path + " ni mogoče zapisati: " + why + ".")
                << e.description().toStdString();
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
    }
}

} // namespace
