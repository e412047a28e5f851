// Every family the program's windows hand to the report printer, listed over the definitions an
// installation carries: each offers its own definitions and its variants, none that another run
// feeds.
#include "report/families.h"
#include "report/frmotisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString shipped()
{
    return testsupport::sourceDir() + QStringLiteral("/data/reports");
}


TEST(ReportFamilies, EveryFamilyHandedOverIsKnownWithItsRun)
{
    QSet<QString> known;
    for (const auto &f : report::reportFamilies())
        known << QString::fromLatin1(f.name);
    for (const QString &name : testsupport::reportNamesInTheSources())
        EXPECT_FALSE(report::reportRunOf(name).isEmpty()) << name.toStdString();
    for (const QString &name : known)
        EXPECT_TRUE(testsupport::reportNamesInTheSources().contains(name)) << "no window hands over " << name.toStdString();
}

TEST(ReportFamilies, NoFamilyOffersADefinitionOfAnotherRun)
{
    // Every shipped definition is listed under the family of its own run and under no other.
    const QStringList files = QDir(shipped()).entryList({QStringLiteral("*.INI")}, QDir::Files);
    for (const auto &f : report::reportFamilies()) {
        const QString family = QString::fromLatin1(f.name);
        for (const QString &file : report::definitionFamily(shipped(), family))
            EXPECT_EQ(report::reportRunOf(file), QString::fromLatin1(f.run))
                << family.toStdString() << " offers " << file.toStdString();
    }
    for (const QString &file : files)
        EXPECT_FALSE(report::reportRunOf(file).isEmpty()) << file.toStdString() << " belongs to no family";

    const struct {
        const char *family;
        QStringList offered;
    } cases[] = {
        {"POR_OBOLP", {"POR_OBOLP.INI"}},
        {"POR_OBOLPOR", {"POR_OBOLPOR.INI"}},
        {"POR_OBOL1", {"POR_OBOL1.INI"}},
        {"POR_salprometa", {"POR_salprometa.INI", "POR_salprometa1.INI"}},
        {"POR_invlista", {"POR_invlista.INI", "POR_invlista1.INI", "POR_invlista2.INI"}},
        {"POR_SIFPART", {"POR_SIFPART.INI", "POR_SIFPART1.INI"}},
        {"POR_DOPIS1", {"POR_DOPIS1.INI"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report::definitionFamily(shipped(), QString::fromLatin1(c.family)), c.offered) << c.family;
}

// A firm's own variants keep the rule of the prefix, in any letter case.
TEST(ReportFamilies, OwnVariantsStayInTheirFamily)
{
    testsupport::TempDir dir;
    for (const char *name : {"POR_OBOLP.INI", "por_obolp2.ini", "POR_OBOLPOR.INI", "POR_OBOLPOR3.INI", "POR_OBOL1.INI"})
        dir.write(QString::fromLatin1(name), "[Ime]\r\n");
    EXPECT_EQ(report::definitionFamily(dir.path(), "POR_OBOLP"), QStringList({"POR_OBOLP.INI", "por_obolp2.ini"}));
    EXPECT_EQ(report::definitionFamily(dir.path(), "POR_OBOLPOR"), QStringList({"POR_OBOLPOR.INI", "POR_OBOLPOR3.INI"}));
}

} // namespace
