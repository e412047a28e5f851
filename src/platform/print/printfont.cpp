#include "platform/print/printfont.h"

#include "platform/fonts/facenames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace print {

QString FontSpec::key() const
{
    return name + QLatin1Char('|') + QString::number(size, 'g', 6) + QLatin1Char('|')
           + QLatin1Char(bold ? 'B' : '-') + QLatin1Char(italic ? 'I' : '-')
           + QLatin1Char(underline ? 'U' : '-') + QLatin1Char(strikethru ? 'S' : '-');
}

QString installedFamily(const QString &name)
{
    return fonts::family(name);
}

QFont qtFont(const FontSpec &f)
{
    QFont q;
    q.setFamilies(QStringList{installedFamily(f.name)});
    // The size in twips as pixels: drawn on a painter whose unit is the twip, and measured on
    // the twips device, the same font at every resolution.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround((f.size > 0 ? f.size : 10) * 20))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethru);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferOutline);
    return q;
}

} // namespace print
