// Every window that prints through the report printer hands its report over in one place, the
// printer's own hand-over, which refuses a report while another waits: no window writes the
// shared hand-over or shows the printer itself. The windows are found in the program's sources.
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The program's sources outside the report printer, without their comments.
std::vector<std::pair<QString, QString>> programSources()
{
    std::vector<std::pair<QString, QString>> files;
    const QString root = testsupport::sourceDir() + QStringLiteral("/src/");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size());
        if (relative.startsWith(QStringLiteral("report/")))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.emplace_back(relative, QString::fromUtf8(f.readAll()).remove(comment));
    }
    return files;
}

TEST(WaitingReport, EveryWindowThatPrintsThroughTheReportPrinterHandsItsReportOverInOnePlace)
{
    // A window that writes the shared hand-over itself, or shows the printer itself, would
    // overwrite a report waiting there.
    const QRegularExpression bindsHandover(
        QStringLiteral("(Handover\\s*&|auto\\s*&)\\s*\\w+\\s*=\\s*(report::)?handover\\(\\)"));
    const QRegularExpression writesHandover(QStringLiteral(
        "handover\\(\\)\\s*\\.\\s*(ImeIzpisa|reportParams|Rs0|Mfax|Vsaknasvojostran|DOKBREZPOSTAVK)\\s*(=[^=]|\\.assign)"));
    const QRegularExpression printerVariable(QStringLiteral("(\\w+)\\s*=\\s*(report::)?frmOTISK::instance\\(\\)"));
    QStringList callers, through;
    for (const auto &[file, text] : programSources()) {
        const bool printer = text.contains(QStringLiteral("frmOTISK")) || text.contains(QStringLiteral("handover()"));
        if (!printer)
            continue;
        callers << file;
        if (text.contains(QStringLiteral("frmOTISK::handOver")))
            through << file;
        EXPECT_FALSE(text.contains(bindsHandover)) << file.toStdString() << " writes the hand-over itself";
        EXPECT_FALSE(text.contains(writesHandover)) << file.toStdString() << " writes the hand-over itself";
        EXPECT_FALSE(text.contains(QStringLiteral("frmOTISK::instance()->Show"))) << file.toStdString();
        for (auto m = printerVariable.globalMatch(text); m.hasNext();) {
            const QString var = m.next().captured(1);
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b") + var + QStringLiteral("\\s*->\\s*Show\\s*\\("))))
                << file.toStdString() << " shows the report printer itself";
        }
    }
    // The windows of the statement, the ledger and sales reports, the partners and the letters.
    EXPECT_FALSE(through.isEmpty()) << callers.join(' ').toStdString();
}

} // namespace
