// Every place of the program that yields to the user in the middle of a handler (lets the user's
// keys and clicks run before the work ends) is known here with the work it belongs to and what
// guards that work: long work registered by itself (core::LongWork), a progress window or a run
// of the report printer (which register themselves), a task's transaction, the window's own busy
// flag, or no long work at all (a screen refresh of an editor, the start-up, a device's wait).
// The places are found in the sources, so a place added later is named here until it is placed.
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct YieldPlace {
    const char *file;  // under src/
    const char *work;  // the work whose yields they are
    const char *guard; // where the guard is (under src/), empty for no long work
    const char *token; // what the guard's file holds
};

const YieldPlace kYieldPlaces[] = {
    {"codelists/frmskzal.cpp", "stock totals", "codelists/frmskzal.cpp", "LongWork::start"},
    {"core/export.cpp", "exports of a list to Excel and Word", "core/export.cpp", "LongWork::start"},
    {"obolprint/printframe.cpp", "statement printout runs over the list", "obolprint/printframe.cpp", "LongWork::start"},
    {"oboledit/sifplan.cpp", "plan import", "oboledit/sifplan.cpp", "LongWork::start"},
    {"indicators/rukkazalniki.cpp", "indicator evaluation and its graph", "indicators/rukkazalniki.cpp", "LongWork::start"},
    {"partners/dosfile.cpp", "hand-over file of the DOS program", "partners/dosfile.cpp", "core::LongWork"},
    // A progress window is long work while it is open, and its opening refuses a task started
    // inside the yields of other work it is no part of (with or without a progress window).
    {"shell/progress.cpp", "every task's progress window, refused inside work it is no part of", "shell/progress.cpp",
     "insideLongWorkRefusal"},
    {"obol/shellprogress.cpp", "statement build's progress, refused inside work it is no part of", "shell/progress.cpp",
     "insideLongWorkRefusal"},
    {"report/frmotisk.cpp", "report printer's runs, refused inside work begun since the report was handed over",
     "report/frmotisk.cpp", "refuseInsideLongWork"},
    {"report/pages.cpp", "report printer's runs", "report/document.h", "core::LongWork"},
    {"report/csvexport.cpp", "report printer's export to CSV", "report/document.h", "core::LongWork"},
    {"report/fax.cpp", "report printer's fax run", "report/document.h", "core::LongWork"},
    {"report/zaslon.cpp", "preview pages drawn side by side, pages printed from the preview", "report/zaslon.cpp",
     "LongWork"},
    {"allocation/windowhost.cpp", "allocation runs", "obol/kreirajtab.cpp", "inCallerTransaction"},
    {"obol/statementwindow.cpp", "statement fills and builds", "obol/statementwindow.cpp", "Busy busy"},
    {"obol/rukobol.cpp", "statement fills and builds", "obol/statementwindow.cpp", "Busy busy"},
    {"obol/zevobol.cpp", "statement fills and builds", "obol/statementwindow.cpp", "Busy busy"},
    {"obol/periodgrid.cpp", "statement fills", "obol/statementwindow.cpp", "Busy busy"},
    {"shell/frmupg.cpp", "database upgrade", "shell/frmupg.cpp", "refuseWhileTaskHolds"},
    // No long work: a screen made whole before the handler goes on, the start-up, a device.
    {"codelists/codelistwindow.cpp", "new row of a list", "", ""},
    {"codelists/sifnal.cpp", "new cost centre row", "", ""},
    {"dialogs/gridr.cpp", "picker placed", "", ""},
    {"dialogs/gridt.cpp", "picker placed", "", ""},
    {"partners/frmvstranke.cpp", "partner editor closing", "", ""},
    {"partners/frmvstranke_contract.cpp", "new phone row", "", ""},
    {"shell/akazalo.cpp", "start-up", "", ""},
    {"platform/serial/clock.cpp", "the modem's clock", "", ""},
};

// The files under src/ that let the user's events run in a handler, with the number of places.
QMap<QString, int> yieldingFiles(const QString &src)
{
    // A yield to the user, an event loop of a handler's own; repaints without the user's input
    // (ui::settle) and the definitions of the yields themselves are not yields of a task.
    static const QRegularExpression yield(QStringLiteral(
        R"(ui::yieldToUser\(|\bUserYield\b|processEvents\((?!QEventLoop::ExcludeUserInputEvents)|\bQEventLoop\b)"));
    QMap<QString, int> out;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(src).relativeFilePath(path);
        if (rel == QLatin1String("platform/ui/settle.h") || rel == QLatin1String("platform/vb/doevents.h"))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int n = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString code = line.section(QStringLiteral("//"), 0, 0);
            if (yield.match(code).hasMatch())
                ++n;
        }
        if (n > 0)
            out.insert(rel, n);
    }
    return out;
}

QString readSource(const QString &src, const QString &rel)
{
    QFile f(src + QLatin1Char('/') + rel);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(YieldPlaces, EveryPlaceThatYieldsToTheUserIsKnownWithWhatGuardsItsWork)
{
    const QString src = testsupport::sourceDir() + QStringLiteral("/src");
    ASSERT_TRUE(QDir(src).exists()) << src.toStdString();
    const QMap<QString, int> found = yieldingFiles(src);
    QStringList known;
    for (const YieldPlace &p : kYieldPlaces)
        known << QString::fromLatin1(p.file);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        EXPECT_TRUE(known.contains(it.key())) << it.key().toStdString() << " yields to the user (" << it.value()
                                              << " places): name its work and what guards it";
    for (const YieldPlace &p : kYieldPlaces) {
        SCOPED_TRACE(p.file);
        EXPECT_TRUE(found.contains(QString::fromLatin1(p.file))) << "no longer yields: take it off the list";
        if (*p.guard)
            EXPECT_TRUE(readSource(src, QString::fromLatin1(p.guard)).contains(QString::fromLatin1(p.token)))
                << p.work << ": " << p.guard << " holds no " << p.token;
    }
}
