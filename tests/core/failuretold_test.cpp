// A save or a print that fails is told with its reason: no handler in the program's sources ends
// a write of a row or a printout and drops the error's description. The handlers are found in the
// sources, so a new window that swallows such a failure is found too.
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Handler {
    QString file;
    int line = 0;
    QString declaration; // what the handler catches
    QString tried;       // the body of its try block
    QString body;        // the handler's own body
    qsizetype start = 0, end = 0;
};

// The index of the brace that closes the one at `open`, quotes skipped; -1 when there is none.
qsizetype closingBrace(const QString &text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Every catch handler of the program's sources with its try block, comments removed.
std::vector<Handler> handlersInTheSources()
{
    std::vector<Handler> found;
    const QString root = testsupport::sourceDir() + QStringLiteral("/src/");
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    const QRegularExpression tryOpen(QStringLiteral("\\btry\\s*\\{"));
    const QRegularExpression catchOpen(QStringLiteral("^\\s*catch\\s*\\(([^)]*)\\)\\s*\\{"));
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll()).remove(comment);
        for (auto m = tryOpen.globalMatch(text); m.hasNext();) {
            const auto t = m.next();
            const qsizetype open = t.capturedEnd() - 1;
            const qsizetype close = closingBrace(text, open);
            if (close < 0)
                break;
            qsizetype at = close + 1;
            for (;;) {
                const auto c = catchOpen.match(QStringView(text).mid(at));
                if (!c.hasMatch())
                    break;
                const qsizetype hOpen = at + c.capturedEnd() - 1;
                const qsizetype hClose = closingBrace(text, hOpen);
                if (hClose < 0)
                    break;
                Handler h;
                h.file = path.mid(root.size());
                h.line = int(text.left(hOpen).count(QLatin1Char('\n'))) + 1;
                h.declaration = c.captured(1).trimmed();
                h.tried = text.mid(open, close - open + 1);
                h.body = text.mid(hOpen, hClose - hOpen + 1);
                h.start = hOpen;
                h.end = hClose;
                found.push_back(std::move(h));
                at = hClose + 1;
            }
        }
    }
    return found;
}

TEST(FailuresTold, NoHandlerEndsASaveOrAPrintWithoutItsReason)
{
    // A write of a row (Update, not CancelUpdate), a save asked again while locked, the end of
    // a printout or the rows of a list's print.
    const QRegularExpression savesOrPrints(
        QStringLiteral("(?<!Cancel)\\b(Update|UpdateBatch|retryWhileLocked|EndDoc|printRows)\\s*\\("));
    // Handlers that end such a failure on purpose, and why nothing is lost untold.
    const QStringList reasoned{
        // A row that the move could not write stays in its edit: the move writes it again and
        // raises the error to the command that moved.
        QStringLiteral("platform/grid/boundfield.cpp:WillMove"),
        // The home currency row made when the company data open without one: nothing was typed,
        // the box then shows the settings' currency and is disabled.
        QStringLiteral("codelists/vmaticni.cpp:loadHomeCurrency"),
    };
    const std::vector<Handler> handlers = handlersInTheSources();
    ASSERT_GT(handlers.size(), 100u);
    QStringList untold, members;
    for (const Handler &h : handlers) {
        if (!h.tried.contains(savesOrPrints))
            continue;
        // Cleaning up inside a handler that passes its own error on.
        const bool insideRethrow = std::any_of(handlers.begin(), handlers.end(), [&](const Handler &outer) {
            return outer.file == h.file && outer.start < h.start && h.end < outer.end
                && outer.body.contains(QStringLiteral("throw;"));
        });
        if (insideRethrow || h.body.contains(QRegularExpression(QStringLiteral("\\bthrow\\b"))))
            continue;
        const QString where = h.file + QLatin1Char(':') + QString::number(h.line);
        members << where;
        // The caught error is used for more than its number: shown, kept or handed on.
        const auto name = QRegularExpression(QStringLiteral("&\\s*(\\w+)$")).match(h.declaration);
        if (name.hasMatch()
            && h.body.contains(QRegularExpression(QStringLiteral("\\b") + name.captured(1)
                                                  + QStringLiteral("\\b(?!\\s*\\.\\s*number\\s*\\(\\))"))))
            continue;
        if (std::any_of(reasoned.begin(), reasoned.end(), [&](const QString &r) {
                const QString file = r.section(QLatin1Char(':'), 0, 0), function = r.section(QLatin1Char(':'), 1);
                if (h.file != file)
                    return false;
                // The handler belongs to the named function: its definition is the last before it.
                QFile f(testsupport::sourceDir() + QStringLiteral("/src/") + file);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
                for (int i = std::min<int>(h.line, lines.size()) - 1; i >= 0; --i)
                    if (lines[i].contains(QRegularExpression(QStringLiteral("^\\S.*::\\w+\\("))))
                        return lines[i].contains(QStringLiteral("::") + function + QLatin1Char('('));
                return false;
            }))
            continue;
        untold << where;
    }
    // The scan sees the saves and prints it is about.
    EXPECT_GT(members.size(), 20) << members.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(untold.isEmpty()) << "a save or print whose failure is not told:\n"
                                  << untold.join(QLatin1Char('\n')).toStdString();
}

} // namespace
