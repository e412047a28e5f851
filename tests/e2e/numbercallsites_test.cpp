// Every call of the number readers that raise (Val, the definition readers defNumber, defWhole and
// defTwips, numberOrRaise) found in the program's sources. In a program driven by window events each
// of them runs in a handler, and an error that leaves one reaches the user as a bare error box at
// best: every call must read a text the program made itself, or stand behind a reader that
// refuses what it cannot hold by its name (a box's caption; a file, section and key). The table
// below says for each call which of the two it is; a call not in it is listed as a failure, and an
// entry that no longer finds its call is one too.
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct Allowance {
    const char *file;    // path under src/
    const char *snippet; // a text of the call's line; empty: every call of the file
    const char *why;
    mutable int found = 0;
};

// The report run: every number of a definition is read while the run is working, and the run
// catches the error and shows it naming the value, the definition and its section.
constexpr const char *kInTheRun = "read in a report run, which refuses it naming the definition and section";

const Allowance kAllowed[] = {
    {"report/document.cpp", "", kInTheRun},
    {"report/columns.cpp", "", kInTheRun},
    {"report/positions.cpp", "", kInTheRun},
    {"report/sections.cpp", "", kInTheRun},
    {"report/pages.cpp", "", kInTheRun},
    {"report/expression.cpp", "", kInTheRun},
    {"report/exportrun.cpp", "", kInTheRun},
    {"report/exportbody.cpp", "", kInTheRun},
    {"report/fonts.cpp", "", kInTheRun},
    {"report/pictures.cpp", "", kInTheRun},
    {"report/richtext.cpp", "", kInTheRun},
    {"report/cells.cpp", "", kInTheRun},
    {"report/definition.cpp", "", "the definition readers themselves"},
    {"platform/db/sqliteext_functions.cpp", "vb::Val(stringArg", "SQL VAL: an error fails the statement, which its caller reports"},
    {"platform/db/shape_calc.cpp", "vb::Val(vb::CStr", "CALC VAL of data shaping: an error fails the statement"},
    {"graphs/io.cpp", "numberOrRaise", "the graph file reader catches it and refuses the line naming the file"},
    {"communication/callsettings.cpp", "numberOrRaise", "the dialer's file readers catch it and refuse the key by name"},
    {"communication/dialercall.cpp", "vb::Val(text)", "caught on the spot (a count of the modem's answer)"},
    {"communication/voice.cpp", "Klic_maxcas", "a value the dialer's settings reader accepted"},
    {"indicators/indicatorsql.cpp", "oznaka.mid(4)", "the indicator's own code (\"KAZ_060\")"},
    {"obol/zevobol.cpp", "m.left(4)", "a month the program wrote (\"202501\")"},
    {"obol/zevobol.cpp", "m.right(2)", "a month the program wrote (\"202501\")"},
    {"report/zaslon.cpp", "left(3)", "three characters hold no number past a Double"},
    {"report/zaslon.cpp", "Label1->text()", "the page number the preview wrote"},
    {"core/registry.cpp", "vb::Val(izbrano)", "IZBRANO accepted by the settings rule first (the start, the DOS file of a partner save)"},
    {"ledger_reports/odprte.cpp", "in.dni", "the request window's number rule refused what \"dni\" cannot hold"},
    {"ledger_reports/salodprte.cpp", "in.dni", "the request window's number rule refused what \"dni\" cannot hold"},
};

QString sourceFolder()
{
    return testsupport::sourceDir() + QStringLiteral("/src/");
}

} // namespace

TEST(NumberCallSites, EveryRaisingNumberReadStandsBehindARefusingReader)
{
    const QRegularExpression call(QStringLiteral(R"((^|[^A-Za-z0-9_])(vb::Val|defNumber|defWhole|defTwips|numberOrRaise)\s*\()"));
    // The readers' own declarations and definitions.
    const QRegularExpression definition(
        QStringLiteral(R"(^\s*(double|int|Variant|vb::Variant)\s+(vb::)?(Val|defNumber|defWhole|defTwips|numberOrRaise)\s*\()"));
    QStringList unguarded;
    int calls = 0;
    QDirIterator it(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(sourceFolder().size());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        QTextStream in(&f);
        int lineNo = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNo;
            const QString code = line.section(QStringLiteral("//"), 0, 0);
            if (!call.match(code).hasMatch() || definition.match(code).hasMatch())
                continue;
            ++calls;
            bool allowed = false;
            for (const Allowance &a : kAllowed)
                if (rel == QLatin1String(a.file) && code.contains(QLatin1String(a.snippet))) {
                    ++a.found;
                    allowed = true;
                }
            if (!allowed)
                unguarded << QStringLiteral("%1:%2: %3").arg(rel).arg(lineNo).arg(line.trimmed());
        }
    }
    EXPECT_GT(calls, 0) << "no call found: is the source folder right?";
    EXPECT_TRUE(unguarded.isEmpty()) << "calls that can raise to the user unrefused:\n"
                                     << unguarded.join(QLatin1Char('\n')).toStdString();
    for (const Allowance &a : kAllowed)
        EXPECT_GT(a.found, 0) << "no call left for " << a.file << " \"" << a.snippet << "\"";
}
