#include "platform/print/printfont.h"

#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace print {

QString FontSpec::key() const
{
    return name + QLatin1Char('|') + QString::number(size, 'g', 6) + QLatin1Char('|')
           + QLatin1Char(bold ? 'B' : '-') + QLatin1Char(italic ? 'I' : '-')
           + QLatin1Char(underline ? 'U' : '-') + QLatin1Char(strikethru ? 'S' : '-');
}

namespace {

enum class Kind { Sans, Serif, Mono, Unknown };

Kind kindOf(const QString &lower)
{
    static const QHash<QString, Kind> known{
        {QStringLiteral("arial"), Kind::Sans},
        {QStringLiteral("arial narrow"), Kind::Sans},
        {QStringLiteral("arial black"), Kind::Sans},
        {QStringLiteral("helvetica"), Kind::Sans},
        {QStringLiteral("ms sans serif"), Kind::Sans},
        {QStringLiteral("microsoft sans serif"), Kind::Sans},
        {QStringLiteral("tahoma"), Kind::Sans},
        {QStringLiteral("verdana"), Kind::Sans},
        {QStringLiteral("segoe ui"), Kind::Sans},
        {QStringLiteral("calibri"), Kind::Sans},
        {QStringLiteral("system"), Kind::Sans},
        {QStringLiteral("small fonts"), Kind::Sans},
        {QStringLiteral("sans serif"), Kind::Sans},
        {QStringLiteral("liberation sans"), Kind::Sans},
        {QStringLiteral("dejavu sans"), Kind::Sans},
        {QStringLiteral("times new roman"), Kind::Serif},
        {QStringLiteral("times"), Kind::Serif},
        {QStringLiteral("ms serif"), Kind::Serif},
        {QStringLiteral("georgia"), Kind::Serif},
        {QStringLiteral("garamond"), Kind::Serif},
        {QStringLiteral("book antiqua"), Kind::Serif},
        {QStringLiteral("cambria"), Kind::Serif},
        {QStringLiteral("serif"), Kind::Serif},
        {QStringLiteral("dejavu serif"), Kind::Serif},
        {QStringLiteral("courier new"), Kind::Mono},
        {QStringLiteral("courier"), Kind::Mono},
        {QStringLiteral("lucida console"), Kind::Mono},
        {QStringLiteral("consolas"), Kind::Mono},
        {QStringLiteral("fixedsys"), Kind::Mono},
        {QStringLiteral("terminal"), Kind::Mono},
        {QStringLiteral("monospace"), Kind::Mono},
        {QStringLiteral("dejavu sans mono"), Kind::Mono},
    };
    return known.value(lower, Kind::Unknown);
}

bool installed(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString resolve(const QString &name)
{
    static const QRegularExpression charsetSuffix(
        QStringLiteral("\\s+(CE|Baltic|CYR|Cyr|Greek|Tur|TUR)$"));
    QString base = name.trimmed();
    base.remove(charsetSuffix);
    const QString sans = QStringLiteral("DejaVu Sans");
    QString wanted;
    switch (kindOf(base.toLower())) {
    case Kind::Sans: wanted = sans; break;
    case Kind::Serif: wanted = QStringLiteral("DejaVu Serif"); break;
    case Kind::Mono: wanted = QStringLiteral("DejaVu Sans Mono"); break;
    case Kind::Unknown:
        if (!base.isEmpty() && installed(base))
            return base;
        wanted = sans;
        break;
    }
    if (installed(wanted))
        return wanted;
    if (!base.isEmpty() && installed(base))
        return base;
    return installed(sans) ? sans : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QString installedFamily(const QString &name)
{
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QString family = resolve(name);
    cache.insert(name, family);
    return family;
}

QFont qtFont(const FontSpec &f)
{
    QFont q(installedFamily(f.name));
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
