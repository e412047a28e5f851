// The figures of a printout or an export, read from their texts, for comparing the two.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace figures {

// The figures of a printout or an export, in hundredths and without their sign (a page may show
// a negative amount in its own way): every amount with a decimal comma ("1.234,56", "12,5") in
// `text`; with `wholes`, every whole number too, with and without its thousands points. Zero is
// left out: a page may leave a zero amount blank.
using Figures = QSet<qint64>;

inline void addFigures(const QString &text, Figures &out, bool wholes)
{
    static const QRegularExpression token(QStringLiteral("\\d+(?:[.,]\\d+)*"));
    static const QRegularExpression thousands(QStringLiteral("^\\d{1,3}(?:\\.\\d{3})+$"));
    const auto add = [&out](double v) {
        const qint64 h = std::llround(std::fabs(v) * 100);
        if (h != 0)
            out.insert(h);
    };
    for (auto m = token.globalMatch(text); m.hasNext();) {
        const QString t = m.next().captured();
        if (t.contains(QLatin1Char(','))) {
            bool ok = false;
            const double v = QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                add(v);
        } else if (wholes) {
            if (thousands.match(t).hasMatch())
                add(QString(t).remove(QLatin1Char('.')).toDouble());
            for (const QString &part : t.split(QLatin1Char('.')))
                add(part.toDouble());
        }
    }
}

// The figures of an export's values: a number the file holds as a number, and the figures of
// its texts ("1234,56", "1.234,56", "1234.56" and the whole numbers as well).
inline void addExportFigures(const QString &value, bool number, Figures &out)
{
    static const QRegularExpression decimalPoint(QStringLiteral("^-?\\d+\\.\\d+$"));
    const QString v = value.trimmed();
    if (number || (!v.contains(QLatin1Char(',')) && decimalPoint.match(v).hasMatch() && v.section(QLatin1Char('.'), 1).size() != 3)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) {
            const qint64 h = std::llround(std::fabs(d) * 100);
            if (h != 0)
                out.insert(h);
            return;
        }
    }
    addFigures(v, out, true);
}

// The figures of `of` that `in` lacks, written as a page shows them.
inline QStringList figuresMissing(const Figures &of, const Figures &in)
{
    QList<qint64> missing;
    for (const qint64 h : of)
        if (!in.contains(h))
            missing << h;
    std::sort(missing.begin(), missing.end());
    QStringList out;
    for (const qint64 h : missing)
        out << QStringLiteral("%1,%2").arg(h / 100).arg(h % 100, 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace figures
