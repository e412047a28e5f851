#pragma once
// Reading printed PDF files back in tests: page count, text laid out as on the page, and a
// page as a picture (poppler's tools, each given at most 30 seconds).
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace printtest {

// Runs a tool and returns its standard output; empty with `ok` false when it failed.
inline QString runTool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForStarted(10000) && p.waitForFinished(30000);
    if (!done)
        p.kill();
    const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = good;
    return good ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of the file (or of page `page` from 1) as pdftotext -layout gives it.
inline QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

// Page `page` of the file as a PNG at `dpi`, written beside it as <name>-<page>.png.
inline QImage pdfPageImage(const QString &pdf, int page, int dpi, QString *pngPath = nullptr)
{
    const QFileInfo fi(pdf);
    const QString prefix = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('-')
                           + QString::number(page);
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
             pdf, prefix});
    if (pngPath)
        *pngPath = prefix + QStringLiteral(".png");
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace printtest
