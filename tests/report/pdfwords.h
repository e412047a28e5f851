#pragma once
// The words of a PDF read back with pdftotext -bbox: their boxes in points from the page's top
// left corner, page by page, and the lines they make.
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace reporttest {

struct PdfWord {
    QRectF box; // points
    QString text;
};

struct PdfPage {
    QSizeF size; // points
    std::vector<PdfWord> words;

    // The words standing on one baseline (within a point), left to right, joined by blanks;
    // the lines from the top of the page down.
    QStringList lines() const
    {
        std::vector<PdfWord> w = words;
        std::sort(w.begin(), w.end(), [](const PdfWord &a, const PdfWord &b) {
            if (std::abs(a.box.bottom() - b.box.bottom()) > 1)
                return a.box.bottom() < b.box.bottom();
            return a.box.left() < b.box.left();
        });
        QStringList out;
        double base = -100;
        for (const PdfWord &x : w) {
            if (std::abs(x.box.bottom() - base) > 1 || out.isEmpty()) {
                out << x.text;
                base = x.box.bottom();
            } else {
                out.last() += QLatin1Char(' ') + x.text;
            }
        }
        return out;
    }
};

inline std::vector<PdfPage> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfPage> pages;
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
            continue;
        }
        if (pages.empty())
            continue;
        QString text = m.captured(7);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        pages.back().words.push_back(
            {QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                    QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
             text});
    }
    return pages;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace reporttest
