// Two prints of a report compared page by page: the pages a print surface laid out (every text
// with its place, font and cell, every line, every picture and rich-text part) and the pages a preview recorded for the screen.
// Each comparison says what differs first, or nothing when the pages are the same.
#pragma once
#include "platform/print/layoutrecord.h"
#include "report/handover.h"

#include <QString>

#include <algorithm>

namespace pagecompare {

inline QString mm(double twips) { return QString::number(twips * 25.4 / 1440.0, 'f', 1); }

inline QString where(const print::LaidText &t)
{
    return QStringLiteral("\"%1\" at (%2 mm, %3 mm) %4 mm wide in %5 %6 pt%7%8")
        .arg(t.text.trimmed(), mm(t.rect.left()), mm(t.rect.top()), mm(t.rect.width()), t.font.name)
        .arg(t.font.size)
        .arg(t.font.bold ? QStringLiteral(" bold") : QString(),
             t.cell ? QStringLiteral(" in a cell from %1 to %2 mm").arg(mm(t.cell->left()), mm(t.cell->right())) : QString());
}

inline bool sameText(const print::LaidText &a, const print::LaidText &b)
{
    return a.rect == b.rect && a.text == b.text && a.font == b.font && a.cell == b.cell && a.cut == b.cut;
}

// What page `got` has that page `want` has not, or the other way round.
inline QString laidDifference(const print::LaidPage &got, const print::LaidPage &want)
{
    if (got.setup.pageSize() != want.setup.pageSize())
        return QStringLiteral("another paper or orientation");
    const size_t texts = std::max(got.texts.size(), want.texts.size());
    for (size_t i = 0; i < texts; ++i) {
        if (i >= got.texts.size())
            return QStringLiteral("%1 missing").arg(where(want.texts[i]));
        if (i >= want.texts.size())
            return QStringLiteral("%1 more (%2 texts instead of %3)")
                .arg(where(got.texts[i]))
                .arg(got.texts.size())
                .arg(want.texts.size());
        if (!sameText(got.texts[i], want.texts[i]))
            return QStringLiteral("%1 instead of %2").arg(where(got.texts[i]), where(want.texts[i]));
    }
    if (got.lines != want.lines)
        return QStringLiteral("%1 lines instead of %2, or elsewhere").arg(got.lines.size()).arg(want.lines.size());
    const auto samePicture = [](const print::LaidPicture &a, const print::LaidPicture &b) {
        return a.rect == b.rect && a.source == b.source && a.richText == b.richText;
    };
    if (!std::equal(got.pictures.begin(), got.pictures.end(), want.pictures.begin(), want.pictures.end(), samePicture))
        return QStringLiteral("%1 pictures or rich-text parts instead of %2, or elsewhere")
            .arg(got.pictures.size())
            .arg(want.pictures.size());
    return {};
}

inline QString previewDifference(const report::PreviewPage &got, const report::PreviewPage &want)
{
    const size_t n = std::max(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        if (i >= got.size())
            return QStringLiteral("entry %1 (%2) missing").arg(i).arg(want[i].name);
        if (i >= want.size())
            return QStringLiteral("entry %1 (%2 %3) more").arg(i).arg(got[i].name, got[i].arg.toString());
        if (got[i].name != want[i].name || got[i].kind != want[i].kind || got[i].arg != want[i].arg)
            return QStringLiteral("entry %1: %2 %3 instead of %4 %5")
                .arg(i)
                .arg(got[i].name, got[i].arg.toString(), want[i].name, want[i].arg.toString());
    }
    return {};
}

} // namespace pagecompare
