/*
 * Copies the report files built into the program as Qt resources into an installation's folder,
 * and finds the folders of an installation that hold reports. Writing takes its names from the
 * resource folder itself, so no separate list has to be kept in step with the contents. Finding
 * the folders is independent of that: the settings file is first parsed into sections, then each
 * section's folder is resolved against that section's working folder.
 */
#include "reportfiles.h"

#include "nooverwrite.h"
#include "wholefile.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace demo {

namespace {

const QString kResources = QStringLiteral(":/installation/");

} // namespace

QStringList reportFileNames()
{
    QStringList names = QDir(kResources).entryList(QDir::Files, QDir::Name);
    return names;
}

QStringList writeReportFiles(const QString &folder, bool onlyMissing)
{
    QDir dir(folder);
    // mkpath(".") creates the folder itself with its missing parents and also succeeds when it is
    // already there.
    if (!dir.mkpath(QStringLiteral(".")))
        throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Mape ni mogoče ustvariti: ") + folder);
    QStringList written;
    for (const QString &name : reportFileNames()) {
        const QString target = dir.filePath(name);
        if (onlyMissing && !presentFile(folder, name).isEmpty())
            continue;
        QFile source(kResources + name);
        if (!source.open(QIODevice::ReadOnly))
            throw vb::Error(53, QStringLiteral("zev-demo"), QStringLiteral("Ni vira: ") + name);
        try {
            writeWholeFile(target, source.readAll());
        } catch (const vb::Error &e) {
            // The definitions written before stay whole; the message names them.
            QString text = e.description();
            if (!written.isEmpty())
                text += QStringLiteral("\nV %1 so dodane le: %2.").arg(QDir::toNativeSeparators(folder), written.join(QStringLiteral(", ")));
            throw vb::Error(e.number(), e.source(), text, e.detail());
        }
        // A name is added only after its file is complete, so the message built in the catch block
        // never lists the file that failed.
        written << name;
    }
    return written;
}

QStringList reportFolders(const QString &folder, const QString &settingsFile)
{
    const QString home = QDir(folder).absolutePath();
    QStringList out{home};
    QFile ini(vb::findFileNoCase(QDir(home).filePath(settingsFile)));
    if (!ini.open(QIODevice::ReadOnly))
        return out;
    // The keys of every section, the first of a name (without regard to case) winning.
    QMap<QString, QMap<QString, QString>> sections;
    // QMap hands its keys back sorted, so the order in which the sections first appear is kept
    // here and decides the order of the result.
    QStringList order;
    QString section;
    // Splitting at LF leaves a CR at the end of each line of a CRLF file; trimmed() takes it off.
    for (QString line : text::decodeCp1250(ini.readAll()).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toUpper();
            if (!order.contains(section))
                order << section;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed().toUpper();
        QString value = line.mid(eq + 1).trimmed();
        // The size check keeps a value that is a single quote character as it is; 'REP\' loses
        // both its quotes and becomes REP\.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (!sections[section].contains(name))
            sections[section].insert(name, value);
    }
    const QString programWorking = sections.value(QStringLiteral("PROGRAM")).value(QStringLiteral("DELOVNI IMENIK"));
    for (const QString &name : order) {
        const auto &keys = sections[name];
        const QString izpisi = keys.value(QStringLiteral("IZPISI"));
        if (izpisi.isEmpty())
            continue;
        // The program resolves the folder with the firm's working folder current (the program
        // folder when the firm names none), never with the folder zev-demo was started from.
        QString working = keys.value(QStringLiteral("DELOVNI IMENIK"));
        if (working.isEmpty())
            working = programWorking;
        working = working.isEmpty() ? home : QDir(home).absoluteFilePath(vb::resolveSettingsFolder(working, home, home));
        const QString resolved = vb::resolveSettingsFolder(izpisi, home, working);
        const QString reports = QDir::cleanPath(QDir(working).absoluteFilePath(resolved));
        // The added slash keeps out folders that merely begin with the same letters: for the home
        // /a/zev, /a/zev/REP passes and /a/zev2/REP does not. Sections that share a folder add it
        // once.
        if (!reports.startsWith(home + QLatin1Char('/')) || out.contains(reports))
            continue;
        out << reports;
    }
    return out;
}

} // namespace demo
