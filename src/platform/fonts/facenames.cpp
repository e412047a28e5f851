/*
 * Finds an installed font family for a face name written for Windows. The public functions all go
 * through family(), which remembers each answer and calls resolve() for a new name. resolve()
 * strips a character-set word, sorts the name into a kind and tries that kind's substitutes
 * against the list of installed families. That list and the answers are kept for the life of the
 * process, so a font installed later is not noticed. The font database needs the application
 * object, so the first call must come after it is created.
 */
#include "platform/fonts/facenames.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace fonts {

namespace {

enum class Kind { Sans, Serif, Mono, Unknown };

// The name must already be in lower case, as the keys are compared exactly.
Kind kindOf(const QString &lower)
{
    static const QHash<QString, Kind> known{
        {QStringLiteral("arial"), Kind::Sans},
        {QStringLiteral("arial narrow"), Kind::Sans},
        {QStringLiteral("arial black"), Kind::Sans},
        {QStringLiteral("helvetica"), Kind::Sans},
        {QStringLiteral("ms sans serif"), Kind::Sans},
        {QStringLiteral("microsoft sans serif"), Kind::Sans},
        {QStringLiteral("ms shell dlg"), Kind::Sans},
        {QStringLiteral("ms shell dlg 2"), Kind::Sans},
        {QStringLiteral("tahoma"), Kind::Sans},
        {QStringLiteral("verdana"), Kind::Sans},
        {QStringLiteral("segoe ui"), Kind::Sans},
        {QStringLiteral("calibri"), Kind::Sans},
        {QStringLiteral("system"), Kind::Sans},
        {QStringLiteral("small fonts"), Kind::Sans},
        {QStringLiteral("sans serif"), Kind::Sans},
        {QStringLiteral("sans-serif"), Kind::Sans},
        {QStringLiteral("sans"), Kind::Sans},
        {QStringLiteral("times new roman"), Kind::Serif},
        {QStringLiteral("times"), Kind::Serif},
        {QStringLiteral("ms serif"), Kind::Serif},
        {QStringLiteral("georgia"), Kind::Serif},
        {QStringLiteral("garamond"), Kind::Serif},
        {QStringLiteral("book antiqua"), Kind::Serif},
        {QStringLiteral("cambria"), Kind::Serif},
        {QStringLiteral("serif"), Kind::Serif},
        {QStringLiteral("courier new"), Kind::Mono},
        {QStringLiteral("courier"), Kind::Mono},
        {QStringLiteral("lucida console"), Kind::Mono},
        {QStringLiteral("consolas"), Kind::Mono},
        {QStringLiteral("fixedsys"), Kind::Mono},
        {QStringLiteral("terminal"), Kind::Mono},
        {QStringLiteral("monospace"), Kind::Mono},
    };
    return known.value(lower, Kind::Unknown);
}

// The installed families. When fontconfig does not know the Liberation files (a machine where
// they were copied but the cache is old), they are registered from their folder.
const QStringList &families()
{
    static const QStringList list = [] {
        QStringList l = QFontDatabase::families();
        // Liberation Sans stands for the whole set: when it is there, the folders are not searched
        // for the other Liberation faces.
        if (!l.contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive)) {
            for (const QString &dir : {QStringLiteral("/usr/share/fonts/truetype/liberation2"),
                                       QStringLiteral("/usr/share/fonts/truetype/liberation")}) {
                const QDir d(dir);
                for (const QString &file : d.entryList({QStringLiteral("Liberation*.ttf")}, QDir::Files))
                    QFontDatabase::addApplicationFont(d.filePath(file));
            }
            // Read again, because the first list was taken before the files were registered.
            l = QFontDatabase::families();
        }
        return l;
    }();
    return list;
}

QString installed(const QString &name)
{
    // Returns the family in the system's own spelling, whatever the letter case asked for.
    for (const QString &f : families())
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

QString firstInstalled(std::initializer_list<const char *> names)
{
    // The order of the names is the order of preference.
    for (const char *n : names) {
        const QString f = installed(QLatin1String(n));
        if (!f.isEmpty())
            return f;
    }
    return {};
}

QString resolve(const QString &name)
{
    QString base = name.trimmed();
    // A character set's word after the family's name ("Arial CE") names the same face.
    for (const char *suffix : {"CE", "Baltic", "CYR", "Cyr", "Greek", "Tur", "TUR"}) {
        const QLatin1String word(suffix);
        if (!base.endsWith(word))
            continue;
        qsizetype end = base.size() - word.size();
        // The word counts only after a blank and after some name, so "OFFICE" and a bare "CE" stay
        // whole. For "Arial CE" end starts at 6, the blank before it is dropped and "Arial" is
        // left.
        if (end == 0 || !base.at(end - 1).isSpace())
            continue;
        while (end > 0 && base.at(end - 1).isSpace())
            --end;
        base.truncate(end);
        // One word at most is removed.
        break;
    }
    QString chosen;
    // A known name takes its substitute even when the face itself is installed, so "Arial" gives
    // Liberation Sans wherever that exists. The Liberation faces share the character widths of
    // Arial, Times New Roman and Courier New, which keeps line breaks in place.
    switch (kindOf(base.toLower())) {
    case Kind::Sans: chosen = firstInstalled({"Liberation Sans", "DejaVu Sans"}); break;
    case Kind::Serif: chosen = firstInstalled({"Liberation Serif", "DejaVu Serif"}); break;
    case Kind::Mono: chosen = firstInstalled({"Liberation Mono", "DejaVu Sans Mono"}); break;
    // A name outside the table is looked for as it is, and only then replaced by a sans face.
    case Kind::Unknown:
        if (!base.isEmpty())
            chosen = installed(base);
        if (chosen.isEmpty())
            chosen = firstInstalled({"Liberation Sans", "DejaVu Sans"});
        break;
    }
    // Matters for a known name whose substitutes are both absent: the face itself may still be
    // installed.
    if (chosen.isEmpty() && !base.isEmpty())
        chosen = installed(base);
    // The last resort, also for an empty name on a machine with neither sans face.
    if (chosen.isEmpty())
        chosen = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return chosen;
}

} // namespace

QString family(const QString &faceName)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // Held while resolving too, so that two threads cannot change the cache at once. The key is
    // the name exactly as given: "Arial" and "arial" are two entries with the same answer.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(faceName);
    if (it != cache.constEnd())
        return *it;
    QString f = resolve(faceName);
    cache.insert(faceName, f);
    return f;
}

QFont resolved(const QFont &f)
{
    // Works on a copy, so size, weight and the other attributes stay and only the family changes.
    QFont q(f);
    q.setFamilies(QStringList{family(f.family())});
    return q;
}

QFont font(const QString &faceName, double pointSize)
{
    QFont q;
    q.setFamilies(QStringList{family(faceName)});
    // The size must be above zero; Qt ignores any other and leaves the default.
    q.setPointSizeF(pointSize);
    return q;
}

QFont windowFont()
{
    QFont q;
    // The name is in the table as a sans face, so this normally ends at Liberation Sans or DejaVu
    // Sans.
    q.setFamilies(QStringList{family(QStringLiteral("MS Sans Serif"))});
    // The fraction needs setPointSizeF, as setPointSize takes whole points only.
    q.setPointSizeF(8.25);
    return q;
}

} // namespace fonts
