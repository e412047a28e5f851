#include "report/csvexport.h"
#include "reportfixture.h"

#include "core/export.h"
#include "core/globals.h"
#include "platform/office/opener.h"
#include "platform/ui/scriptedprompter.h"
#include "support/smalldisk.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using reporttest::ReportTest;

namespace {

// A header of two texts and one level of three columns: two without a format, the third
// formatted; the rows come from the caller's recordset.
const char *kDefinition = R"([Ime]
imeizpisa=Seznam
[NASTAVITVE]
NVAR=3
CP=%CP%
DEBUG=%DEBUG%
[RS]
RS(0)=
RSNUM=1
RS1=RS0
[GLAVA]
NT=2
T1=Seznam artiklov
T2=Leto 2026
[TELO]
NRS=1
[TELO1]
RS=1
[POLJA1]
NP=3
P1=Naziv
P2="Opis,artikla"
P3=Znesek
P1D=RS1.naziv
P2D=RS1.opis
P3D=%P3D%
)";

class CsvExportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        office::setFileOpener({});
        ReportTest::TearDown();
    }
    void defineCsv(const QString &cp, const QString &p3d = QStringLiteral("RS1.znesek,0.00"))
    {
        QString t = QString::fromUtf8(kDefinition);
        t.replace(QLatin1String("%CP%"), cp).replace(QLatin1String("%DEBUG%"), QString())
            .replace(QLatin1String("%P3D%"), p3d);
        define(t);
    }
    void rows(const std::vector<std::vector<vb::Variant>> &r)
    {
        caller.Rs0 = reporttest::memoryRecordset(
            {{QStringLiteral("naziv"), db::adVarWChar}, {QStringLiteral("opis"), db::adVarWChar},
             {QStringLiteral("znesek"), db::adDouble}},
            r);
    }
    void standardRows()
    {
        rows({{QStringLiteral("  Čaj "), QStringLiteral("x;y"), 12.5},
              {QStringLiteral("Miza"), QString(), 3.0}});
    }
    QByteArray run()
    {
        const QString out = dir.file(QStringLiteral("izvoz.csv"));
        EXPECT_TRUE(report::csv_izpis(st, caller, out, prompter));
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Compared as text, so that a failure shows the lines.
    static std::string shown(const QByteArray &b) { return b.toPercentEncoding(" ;\"").toStdString(); }

    report::ExportCaller caller;
    ui::ScriptedPrompter prompter;
    QStringList opened;
};

QByteArray cp1250(const char *utf8)
{
    return text::encodeCp1250(QString::fromUtf8(utf8));
}

TEST_F(CsvExportTest, WritesHeaderCaptionsAndValueLinesByCodePage)
{
    struct Case {
        const char *cp;
        QByteArray expected;
    } cases[] = {
        // No conversion: unformatted values trimmed and quoted, ";" inside left as it is;
        // the formatted one as formatted; the caption's two lines joined with a blank.
        {"", cp1250("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                    "\"Čaj\";\"x;y\";12,50\r\n\"Miza\";\"\";3,00\r\n")},
        // SCZ: letters without diacritics, ";" as ",", no quotes, no trimming, empty as a blank.
        {"SCZ", QByteArray("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                           "  Caj ;x,y;12,50\r\nMiza; ;3,00\r\n")},
        // 852: "Č" is byte 0xAC; the blank an empty value becomes is trimmed away.
        {"852", QByteArray("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                           "\"\xAC" "aj\";\"x;y\";12,50\r\n\"Miza\";\"\";3,00\r\n")},
    };
    for (const Case &c : cases) {
        defineCsv(QString::fromUtf8(c.cp));
        standardRows();
        EXPECT_EQ(shown(run()), shown(c.expected)) << c.cp;
    }
}

// A level whose column count and captions the caller gives ("NP=#P3#", as the statements' sheets
// have them): the file holds every column under its caption, as the printout does.
TEST_F(CsvExportTest, ColumnCountAndCaptionsFromTheReportsParameters)
{
    QString t = QString::fromUtf8(kDefinition);
    t.replace(QLatin1String("%CP%"), QString())
        .replace(QLatin1String("%DEBUG%"), QString())
        .replace(QLatin1String("%P3D%"), QStringLiteral("RS1.znesek,0.00"))
        .replace(QLatin1String("NP=3"), QLatin1String("NP=#P3#"))
        .replace(QLatin1String("P3=Znesek"), QLatin1String("P3=#P4#"));
    define(t);
    params({QString(), QString(), QString(), 3, QStringLiteral("Znesek")});
    standardRows();
    EXPECT_EQ(shown(run()), shown(cp1250("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                                        "\"Čaj\";\"x;y\";12,50\r\n\"Miza\";\"\";3,00\r\n")));
}

TEST_F(CsvExportTest, BoolFormatWritesTheChosenTextUnquoted)
{
    defineCsv(QString(), QStringLiteral("RS1.znesek>5,BOOL,da,ne"));
    standardRows();
    EXPECT_EQ(shown(run()), shown(cp1250("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                                        "\"Čaj\";\"x;y\";da\r\n\"Miza\";\"\";ne\r\n")));
}

// "Postavke: Ne" on a list (level 1 without a group): its rows are the report, not items of a
// record, and stay.
TEST_F(CsvExportTest, FirstLevelThatIsTheListKeepsItsRowsWithoutItems)
{
    defineCsv(QString());
    standardRows();
    caller.DOKBREZPOSTAVK = true;
    EXPECT_EQ(shown(run()), shown(cp1250("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n"
                                        "\"Čaj\";\"x;y\";12,50\r\n\"Miza\";\"\";3,00\r\n")));
}

TEST_F(CsvExportTest, CopiesRepeatTheWholeDocument)
{
    defineCsv(QString());
    rows({{QStringLiteral("Miza"), QStringLiteral("lesena"), 3.0}});
    caller.copies = QStringLiteral("2");
    const QByteArray one("Seznam artiklov\r\nLeto 2026\r\nNaziv;Opis artikla;Znesek\r\n\"Miza\";\"lesena\";3,00\r\n");
    EXPECT_EQ(shown(run()), shown(one + one));
}

TEST_F(CsvExportTest, NoDataOrNoDefinitionGivesAnEmptyFile)
{
    defineCsv(QString());
    rows({});
    EXPECT_EQ(run(), QByteArray());

    // An existing file is replaced.
    st.definitionFile.clear();
    dir.write(QStringLiteral("izvoz.csv"), "staro");
    EXPECT_EQ(run(), QByteArray());
}

// A run that fails names its cause and writes no file: a file that was there keeps its bytes.
TEST_F(CsvExportTest, RunErrorNamesTheCauseAndWritesNoFile)
{
    // The section after the first line written holds a count no definition can hold.
    define(QString::fromUtf8(kDefinition).replace(QLatin1String("%CP%"), QString())
               .replace(QLatin1String("%DEBUG%"), QString())
               .replace(QLatin1String("%P3D%"), QLatin1String("RS1.znesek,0.00"))
           + QStringLiteral("[KONEC_GRUPE1]\nNT=999999999\n"));
    standardRows();
    prompter.answer(ui::vbOK);
    prompter.answer(ui::vbOK);
    const QString out = dir.file(QStringLiteral("izvoz.csv"));
    EXPECT_FALSE(report::csv_izpis(st, caller, out, prompter));
    EXPECT_TRUE(prompter.last().text.startsWith("MED TISKOM JE PRIŠLO DO NAPAKE! ")) << prompter.last().text;
    EXPECT_FALSE(QFileInfo::exists(out));
    dir.write(QStringLiteral("izvoz.csv"), "staro");
    EXPECT_FALSE(report::csv_izpis(st, caller, out, prompter));
    EXPECT_EQ(dir.read(QStringLiteral("izvoz.csv")), QByteArray("staro"));

    // With DEBUG set the error reaches the caller.
    define(QString::fromUtf8(kDefinition).replace(QLatin1String("%CP%"), QString())
               .replace(QLatin1String("%DEBUG%"), QLatin1String("1"))
               .replace(QLatin1String("%P3D%"), QLatin1String("RS1.znesek,0.00"))
           + QStringLiteral("[KONEC_GRUPE1]\nNT=999999999\n"));
    EXPECT_THROW(report::csv_izpis(st, caller, out, prompter), vb::Error);
}

TEST_F(CsvExportTest, FileThatCannotBeCreatedIsNamed)
{
    defineCsv(QString());
    standardRows();
    prompter.answer(ui::vbOK);
    const QString out = dir.file(QStringLiteral("ni_mape/izvoz.csv"));
    EXPECT_FALSE(report::csv_izpis(st, caller, out, prompter));
    EXPECT_TRUE(prompter.last().text.contains(QLatin1String("izvoz.csv"))) << prompter.last().text;
}

// An export onto a disk that takes nothing more (full, read-only, or with room for only a part
// of the file): the file that was there keeps every byte, and the message names the file and
// what stands in the way.
TEST_F(CsvExportTest, ADiskThatTakesNothingMoreKeepsTheOldFileWhole)
{
    enum class Block { Full, ReadOnly, RoomForAPart };
    const struct {
        Block block;
        const char *name;
        int rows;
    } cases[] = {{Block::Full, "full", 2}, {Block::ReadOnly, "read-only", 2}, {Block::RoomForAPart, "a part", 6000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk(c.block == Block::RoomForAPart ? 128 : 512);
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        defineCsv(QString());
        std::vector<std::vector<vb::Variant>> r;
        for (int i = 0; i < c.rows; ++i)
            r.push_back({QStringLiteral("Artikel %1").arg(i), QStringLiteral("Opis artikla, dovolj dolg"), 12.5 + i});
        rows(r);
        const QString out = disk.file(QStringLiteral("Seznam.CSV"));
        const QByteArray old("staro;besedilo\r\n");
        {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        if (c.block == Block::Full) {
            disk.fill();
        } else if (c.block == Block::ReadOnly) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        prompter.clear();
        prompter.answerFile(out);
        prompter.answer(ui::vbOK);
        report::csvExportButton(st, caller, QStringLiteral("Seznam"), prompter);
        ASSERT_EQ(prompter.calls().size(), 2u) << prompter.texts().join(" | ").toStdString();
        const QString text = prompter.last().text;
        EXPECT_TRUE(text.contains(out)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.block == Block::ReadOnly
                                      ? QStringLiteral("mapa %1 je samo za branje").arg(disk.path())
                                      : QStringLiteral("na disku ni dovolj prostora")))
            << text.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (c.block == Block::Full ? QStringList{"Seznam.CSV", "polno"} : QStringList{"Seznam.CSV"}))
            << "nothing left behind";
    }
}

// The button's save dialog proposes the title in the export folder and, as every save dialog,
// asks before a file is replaced; cancelled, it writes nothing. The file written is its owner's
// alone and is opened for the user, as every export is.
TEST_F(CsvExportTest, ButtonAsksBeforeReplacingAndOpensAPrivateFile)
{
    testsupport::TempDir exports;
    core::setExportFolder(exports.path());
    defineCsv(QString());
    standardRows();
    prompter.cancelFile();
    EXPECT_TRUE(report::csvExportButton(st, caller, QStringLiteral("Seznam"), prompter).isEmpty());
    EXPECT_EQ(prompter.last().file.fileName, "Seznam.CSV");
    EXPECT_EQ(prompter.last().file.initialDir, exports.path());
    EXPECT_TRUE(prompter.last().file.overwritePrompt);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".csv"), Qt::CaseInsensitive).isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    const QString out = dir.file(QStringLiteral("Seznam.CSV"));
    prompter.answerFile(out);
    EXPECT_EQ(report::csvExportButton(st, caller, QStringLiteral("Seznam"), prompter), out);
    EXPECT_TRUE(QFile::exists(out));
    // The owner's, the group's and the others' rights: the owner's alone.
    const QFileDevice::Permissions rights(0x7077);
    EXPECT_EQ(QFileInfo(out).permissions() & rights, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(opened, QStringList{out});
    core::setExportFolder(QString());
}

} // namespace
