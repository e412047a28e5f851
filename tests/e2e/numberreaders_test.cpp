// Every reader of numbers from a file, with one table of values past what they hold: the settings
// files (ZEV.ini, a settings file named on the command line, OBOL.ini), a report definition, a
// graph file, the plan workbook, a dBASE table of the old DOS data and the dialer's files. A value
// a reader cannot hold is refused with its text named and the work goes on; any other value is
// read without a word.
#include "graphs/graffile.h"
#include "graphs/io.h"
#include "graphs/graftisk.h"
#include "communication/callsettings.h"
#include "oboledit/planimport.h"
#include "platform/dbf/dbftable.h"
#include "platform/office/xlsfixture.h"
#include "platform/print/printers.h"
#include "platform/text/codepage.h"
#include "platform/vb/error.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/shellfixture.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace {

using shelltest::Firm;
using shelltest::Shell;

// What a reader did with a value: the texts it showed or gave as its refusal.
struct Outcome {
    QStringList said;
    bool wentOn = true; // the work of the reader was done (the load, the print, the import)
};

struct Reader {
    const char *name;
    std::function<Outcome(const QString &value)> read;
};

// Answers every message box with OK and keeps its text; a save dialog gets `saveAs`.
struct Prompts : ui::TestPrompter {
    explicit Prompts(const QString &saveAs = {}) : saveAs_(saveAs) {}
    int msgBox(const QString &text, int style, const QString &title) override
    {
        answer(ui::vbOK);
        return ui::TestPrompter::msgBox(text, style, title);
    }
    QString saveFileName(const ui::FileDialogOptions &) override { return saveAs_; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &c : calls())
            t << c.text;
        return t;
    }

private:
    QString saveAs_;
};

QString program(const QString &extra)
{
    return QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + extra + QLatin1Char('\n');
}

// The main window's load on a settings file (with the firms POTI and FIRMA1): the refusals are its
// boxes about a setting; it went on when the window loaded (a variant number that is read but
// names no database is the database's failure, not the reader's).
Outcome loadMain(const QString &fileName, const QString &programKeys, const QString &firmKeys,
                 const QString &obolIni = {})
{
    Shell s;
    s.ini(fileName, program(programKeys) + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"), firmKeys)
                        + Firm::firmSection(QStringLiteral("FIRMA1"), QStringLiteral("Prva"), firmKeys));
    if (!obolIni.isEmpty())
        s.ini(QStringLiteral("OBOL.ini"), obolIni);
    Prompts prompts;
    Outcome o;
    o.wentOn = s.load(fileName == QLatin1String("ZEV.ini") ? QString() : fileName);
    for (const QString &t : prompts.texts())
        if (t.startsWith(QLatin1String("Nastavitev ")))
            o.said << t;
    return o;
}

// A definition printed to PDF through the report printer: `nastavitve` and `glava` are the keys
// of its sections NASTAVITVE and GLAVA (a header of one text, no data); `typeCopies`, when given,
// is typed into "Število kopij" before "Tiskaj".
Outcome printDefinition(const QString &nastavitve, const QString &glava, const QString &typeCopies = {})
{
    testsupport::TempDir dir;
    const QString definition = QStringLiteral("[NASTAVITVE]\r\nFORMAT=P\r\n") + nastavitve
                               + QStringLiteral("[RS]\r\nRSNUM=0\r\n[GLAVA]\r\n") + glava + QStringLiteral("[TELO]\r\nNRS=0\r\n");
    dir.write(QStringLiteral("POR_STEVILO.INI"), text::encodeCp1250(definition));
    core::settings().reportsFolder = dir.path() + QLatin1Char('/');
    report::handover().ImeIzpisa = QStringLiteral("POR_STEVILO");
    const QString pdf = dir.file(QStringLiteral("stevilo.pdf"));
    Prompts prompts(pdf);
    auto *w = report::frmOTISK::instance();
    w->Show();
    w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
    w->Comboprt_Click();
    if (!typeCopies.isEmpty())
        w->Kopij->setCurrentText(typeCopies);
    w->Commandtisk_Click();
    Outcome o;
    o.wentOn = w->lastResult == report::RunResult::Done && QFile::exists(pdf);
    o.said = prompts.texts();
    w->close();
    return o;
}

const QString kOneText = QStringLiteral("NT=1\r\nT1=Število\r\nT1P=AL,10,1\r\n");

Outcome reportMargin(const QString &value)
{
    return printDefinition(QStringLiteral("ZG_ROB=%1\r\nLEVI_ROB=10\r\n").arg(value), kOneText);
}

Outcome graphFile(const QString &key, const QString &value)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("graf.def"), QStringLiteral(".TT Naslov\r\n.%1 %2\r\n.BT Spodaj\r\n")
                                                                    .arg(key, value)
                                                                    .toLatin1());
    graphs::clearGraphDefinition();
    graphs::ResetGraphDefinition();
    Prompts prompts;
    graphs::LoadGraphFile(path);
    Outcome o;
    o.said = prompts.texts();
    o.wentOn = graphs::graph().graphTitles[7] == QLatin1String("Naslov");
    return o;
}

Outcome planWorkbook(const QString &value)
{
    using xlsfixture::Cell;
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("PLAN.XLS"));
    std::vector<Cell> cells{{0, 2, Cell::Text, 0, QStringLiteral("4100")},
                            {0, 3, Cell::Text, 0, QStringLiteral("7600")},
                            {1, 0, Cell::Text, 0, QStringLiteral("1100")},
                            {1, 2, Cell::Number, 1500, {}}};
    // The fixture writes no empty text: an empty cell is one not written.
    if (!value.isEmpty())
        cells.push_back({1, 3, Cell::Text, 0, value});
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xlsfixture::workbook({{QStringLiteral("Plan"), cells}}));
    f.close();
    const oboledit::PlanWorkbook w = oboledit::readPlanWorkbook(path, [] { return true; });
    Outcome o;
    o.wentOn = w.ok;
    if (!w.ok)
        o.said << w.error;
    return o;
}

Outcome dosTable(const QString &value)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("promets.dbf"));
    // The field is written with a number of its width, then its text is put in place by hand.
    dbf::writeTable(path, {{QStringLiteral("KONTO"), 'C', 6, 0}, {QStringLiteral("ZNESEK"), 'N', 24, 2}},
                    {{QStringLiteral("4100"), vb::Variant(1.0)}});
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const QByteArray placed = QByteArray(24, ' ');
    const qsizetype at = bytes.lastIndexOf(QByteArray::number(1.0, 'f', 2).rightJustified(24, ' '));
    EXPECT_GE(at, 0);
    bytes.replace(at, 24, (placed + value.toLatin1()).right(24));
    f.seek(0);
    f.write(bytes);
    f.close();
    Outcome o;
    try {
        const dbf::Table t = dbf::Table::open(path);
        const vb::Variant &v = t.rows().at(0).at(1);
        if (v.type() == vb::VarType::Double && v.doubleValue() == 0 && std::signbit(v.doubleValue()))
            o.said << QStringLiteral("negative zero read");
    } catch (const vb::Error &e) {
        o.wentOn = false;
        o.said << e.description();
    }
    return o;
}

Outcome dialerFile(const QString &file, const QString &line)
{
    testsupport::TempDir dir;
    testsupport::EnvGuard home("ZEV_HOME", dir.path());
    Prompts prompts;
    communication::DialerSettings s;
    if (file == QLatin1String("KLIC.INI")) {
        dir.write(file, text::encodeCp1250(line + QStringLiteral("\r\nZVOK=1\r\n")));
        s.ReadCallSettings();
    } else {
        QByteArray text = text::encodeCp1250(line + QStringLiteral("\r\nINIT=AT\r\n"));
        QBuffer b(&text);
        b.open(QIODevice::ReadOnly);
        s.ParseModemDefinitions(b, file);
    }
    Outcome o;
    o.said = prompts.texts();
    o.wentOn = file == QLatin1String("KLIC.INI") ? true : s.count() >= 0;
    return o;
}

} // namespace

TEST(NumberReaders, EveryReaderRefusesByNameWhatItCannotHold)
{
    testsupport::EnvGuard build("ZEV_BUILD_DIR", testsupport::buildDir());
    print::refreshPrinters();
    const Reader readers[] = {
        {"ZEV.ini IZBRANO", [](const QString &v) { return loadMain(QStringLiteral("ZEV.ini"), "IZBRANO=" + v, {}); }},
        {"ZEV.ini leto", [](const QString &v) { return loadMain(QStringLiteral("ZEV.ini"), {}, "leto=" + v); }},
        {"GK.ini IZBRANO", [](const QString &v) { return loadMain(QStringLiteral("GK.ini"), "IZBRANO=" + v, {}); }},
        {"OBOL.ini IZBRANI",
         [](const QString &v) {
             return loadMain(QStringLiteral("ZEV.ini"), {}, {}, "[OBOL]\nIZBRANI=" + v + "\nOBOL0=Osnovni\n");
         }},
        {"definition ZG_ROB", reportMargin},
        {"graph .FS", [](const QString &v) { return graphFile(QStringLiteral("FS"), v); }},
        {"graph .YMAX", [](const QString &v) { return graphFile(QStringLiteral("YMAX"), v); }},
        {"graph .GD", [](const QString &v) { return graphFile(QStringLiteral("GD"), v); }},
        {"PLAN.XLS amount", planWorkbook},
        {"dBASE N field", dosTable},
        {"KLIC.INI PONOVITEV", [](const QString &v) { return dialerFile(QStringLiteral("KLIC.INI"), "PONOVITEV=" + v); }},
        {"KLIC.INI MAXCAS", [](const QString &v) { return dialerFile(QStringLiteral("KLIC.INI"), "MAXCAS=" + v); }},
        {"MODEM.DEF timeout", [](const QString &v) { return dialerFile(QStringLiteral("MODEM.DEF"), "HANGUP=ATH,OK," + v); }},
    };
    // One letter a reader in the order above: R refused by name, . read without a word.
    const struct {
        const char *value;
        const char *outcome;
    } values[] = {
        {"99999999999999999999", "RRRRRR..R.R.R"},
        {"-99999999999999999999", "RRR.RR....R.R"},
        {"1e308", "RRRRRR..R.R.R"},
        {"1E400", "RRRRRRRRRRRRR"},
        {"-1E400", "RRRRRRRRRRRRR"},
        {"NaN", "RRRRRRRRRRRRR"},
        {"Inf", "RRRRRRRRRRRRR"},
        {"-0", ".R..........."},
        {"1,2,3", ".R..........."},
        {"abc", ".R..........."},
        {"", "............."},
    };
    ASSERT_EQ(std::size(readers), strlen(values[0].outcome));
    for (const auto &v : values) {
        ASSERT_EQ(strlen(v.outcome), std::size(readers)) << v.value;
        for (size_t r = 0; r < std::size(readers); ++r) {
            const QString value = QString::fromLatin1(v.value);
            SCOPED_TRACE(std::string(readers[r].name) + " = \"" + v.value + "\"");
            Outcome o;
            ASSERT_NO_THROW(o = readers[r].read(value));
            const bool settings = QString::fromLatin1(readers[r].name).contains(QLatin1String(".ini I"));
            if (v.outcome[r] == 'R') {
                EXPECT_FALSE(o.said.isEmpty()) << "not refused";
                const QString shown = o.said.join(QLatin1Char('\n'));
                EXPECT_TRUE(shown.contains(value)) << shown.toStdString();
                // A refused setting is passed over as a missing key: the load goes on.
                if (settings) {
                    EXPECT_TRUE(o.wentOn);
                }
            } else {
                EXPECT_TRUE(o.said.isEmpty()) << o.said.join(QLatin1Char('\n')).toStdString();
                // (A setting read may name a firm or a database that is not there: the load's own
                // boxes say so.)
                if (!settings) {
                    EXPECT_TRUE(o.wentOn);
                }
            }
        }
    }
}

namespace {

// A number key of the definitions shipped under data/reports, in a section read before any data
// (the run's settings and its page head): the key as the definitions write it ("T#P" for T1P,
// T2P, …) and a value it holds there.
struct DefinitionKey {
    QString section, key, example;
};

std::vector<DefinitionKey> shippedNumberKeys()
{
    std::vector<DefinitionKey> keys;
    const QDir reports(testsupport::sourceDir() + QStringLiteral("/data/reports"));
    const QRegularExpression numbered(QStringLiteral("\\d+"));
    const QRegularExpression literal(QStringLiteral("(^|,)\\s*-?\\d+([.,]\\d+)?\\s*(,|$)"));
    for (const QString &name : reports.entryList({QStringLiteral("*.INI")}, QDir::Files)) {
        QFile f(reports.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString section;
        for (const QString &line : text::decodeCp1250(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                section = t.mid(1, t.size() - 2).toUpper();
                continue;
            }
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq <= 0 || (section != QLatin1String("NASTAVITVE") && section != QLatin1String("GLAVA")))
                continue;
            const QString key = t.left(eq).trimmed().toUpper().replace(numbered, QStringLiteral("#"));
            const QString value = t.mid(eq + 1).trimmed();
            // A number written as it is (an expression or a placeholder is the evaluator's). The
            // items of a text, a picture or a font in the head (T1P=AL,10,1) are expressions, passed
            // over when they give no number; the settings' FONT is the window's own key.
            if (!literal.match(value).hasMatch() || key.contains(QLatin1Char('('))
                || (section == QLatin1String("GLAVA") && value.contains(QLatin1Char(','))))
                continue;
            const bool known = std::any_of(keys.begin(), keys.end(), [&](const DefinitionKey &k) {
                return k.section == section && k.key == key;
            });
            if (!known)
                keys.push_back({section, key, value});
        }
    }
    return keys;
}

// The example with its last number replaced by `value`: "AL,10,1" → "AL,10,<value>".
QString withLastNumber(const QString &example, const QString &value)
{
    QStringList parts = example.split(QLatin1Char(','));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        bool number = false;
        parts[i].trimmed().toDouble(&number);
        if (number) {
            parts[i] = value;
            break;
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

// Every number key of the shipped definitions' settings and page heads (taken from the files on
// disk), the page height VINCH, and the report printer's "Število kopij" box, each given a value
// no number holds: refused with the value and the definition named (for the box: by its caption),
// and the program goes on. Nothing is printed with a key the run refused.
TEST(NumberReaders, EveryDefinitionKeyAndCopiesBoxRefusesANumberItCannotHold)
{
    testsupport::EnvGuard build("ZEV_BUILD_DIR", testsupport::buildDir());
    print::refreshPrinters();
    std::vector<DefinitionKey> keys = shippedNumberKeys();
    ASSERT_GE(keys.size(), 5u);
    keys.push_back({QStringLiteral("NASTAVITVE"), QStringLiteral("VINCH"), QStringLiteral("11")});
    QStringList tried;
    for (const char *raw : {"1E400", "-1E400", "NaN"}) {
        const QString value = QString::fromLatin1(raw);
        for (const DefinitionKey &k : keys) {
            const QString key = QString(k.key).replace(QLatin1Char('#'), QLatin1Char('1'));
            const QString line = key + QLatin1Char('=') + withLastNumber(k.example, value) + QStringLiteral("\r\n");
            SCOPED_TRACE(("[" + k.section + "] " + line.trimmed()).toStdString());
            tried << k.section + QLatin1Char(' ') + k.key;
            Outcome o;
            // The key replaces the harness's own of that name (its sections hold one text).
            QString glava = kOneText;
            glava.replace(QRegularExpression(QStringLiteral("(^|\n)") + QRegularExpression::escape(key) + QStringLiteral("=[^\r]*\r\n")),
                          QStringLiteral("\\1"));
            // The margins the harness needs, unless the key is one of them.
            QString nastavitve;
            for (const char *margin : {"ZG_ROB", "LEVI_ROB"})
                if (key != QLatin1String(margin))
                    nastavitve += QString::fromLatin1(margin) + QStringLiteral("=10\r\n");
            if (k.section == QLatin1String("NASTAVITVE"))
                ASSERT_NO_THROW(o = printDefinition(nastavitve + line, kOneText));
            else
                ASSERT_NO_THROW(o = printDefinition(nastavitve, glava + line));
            const QString shown = o.said.join(QLatin1Char('\n'));
            EXPECT_TRUE(shown.contains(value)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QLatin1String("POR_STEVILO"))) << shown.toStdString();
            // Keys the window reads for its own boxes (copies, the font) keep the window's values
            // and the print goes on; a key of the run stops it.
            if (key != QLatin1String("KOPIJ") && key != QLatin1String("FONT")) {
                EXPECT_FALSE(o.wentOn);
            }
        }
        SCOPED_TRACE(std::string("\"Število kopij\" = ") + raw);
        Outcome o;
        ASSERT_NO_THROW(o = printDefinition(QStringLiteral("ZG_ROB=10\r\nLEVI_ROB=10\r\n"), kOneText, value));
        EXPECT_EQ(o.said, QStringList{QStringLiteral("Število v polju \"Število kopij\" je preveliko!")});
        EXPECT_FALSE(o.wentOn);
    }
    tried.removeDuplicates();
    std::cout << "definition keys tried: " << tried.join(QStringLiteral(", ")).toStdString() << std::endl;
}

// The chart print dialog: "Tiskaj" applies the rules of the dimension boxes before it prints, as
// leaving "Zgornji rob" would (a click or Enter never prints a refused value), and a number no
// Double holds is refused by the box's name while typing it changes nothing but the picture.
TEST(NumberReaders, TheChartPrintDialogPrintsNoValueItsBoxesRefuse)
{
    print::refreshPrinters();
    print::setCurrentPrinter(testsupport::pdfPrinterIndex());
    QImage picture(585, 417, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    const struct {
        const char *box;
        const char *typed;
        const char *said;
    } cases[] = {
        {"TextTOP", "-80", "Vrednost mora biti manjša od dimenzije papirja"},
        {"TextTOP", "1E400", "Število v polju \"Zgornji rob\" je preveliko!"},
        {"TextTOP", "-1E400", "Število v polju \"Zgornji rob\" je preveliko!"},
        {"TextTOP", "NaN", "Število v polju \"Zgornji rob\" je preveliko!"},
        {"TextDY", "1E400", "Število v polju \"Višina\" je preveliko!"},
        {"TextDX", "NaN", "Število v polju \"Širina\" je preveliko!"},
    };
    testsupport::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.typed);
        const QString pdf = dir.file(QStringLiteral("graf.pdf"));
        Prompts prompts(pdf);
        graphs::GrafTISK d(picture, QSize(8775, 6255));
        d.show();
        auto *box = d.findChild<QLineEdit *>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        ASSERT_NO_THROW(box->setText(QString::fromLatin1(c.typed)));
        ASSERT_NO_THROW(d.Commandtisk->click());
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.said)});
        EXPECT_FALSE(QFile::exists(pdf)) << "printed with a refused value";
        EXPECT_TRUE(d.isVisible());
    }
}
