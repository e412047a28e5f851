// zev-demo: writes the demo installation into a folder, or (--fresh) the fresh databases,
// upgrade files and report definitions that an installation carries beside the program, or
// (--update) adds to an installation the report definitions it lacks. In every mode a file that
// is there is never written over unless --replace says so: the demo and the fresh installation
// refuse a folder that holds any of their files, --update leaves the definitions that are there.
#include "lib/freshdb.h"
#include "lib/generator.h"
#include "lib/nooverwrite.h"
#include "lib/reportfiles.h"

#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr), out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString usage = QStringLiteral(
        "Uporaba: zev-demo <mapa> [--postings N] [--partners N] [--seed S] [--year L] [--sales-lines N] [--no-archive] [--upg]\n"
        "                  [--settings IME.ini] [--replace]\n"
        "         zev-demo --fresh <mapa> [--replace]\n"
        "         zev-demo --update <mapa> [--settings IME.ini] [--replace]   (doda manjkajoče definicije izpisov)\n"
        "zev-demo ne piše čez datoteke, ki so že v mapi: mape, v kateri je katera od datotek, ki bi jih zapisal,\n"
        "ne spremeni, z --update pa doda le manjkajoče definicije. Z --replace jih zamenja.\n");

    demo::Options options;
    bool fresh = false;
    bool update = false;
    bool replace = false;
    QString settingsFile = QStringLiteral("ZEV.ini");
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](long long lo, long long hi) -> long long {
            bool ok = false;
            const long long v = i + 1 < args.size() ? args[++i].toLongLong(&ok) : 0;
            if (!ok || v < lo || v > hi) {
                err << "Neveljavna vrednost za " << a << "\n" << usage;
                err.flush();
                std::exit(2);
            }
            return v;
        };
        if (a == QLatin1String("--postings"))
            options.postings = int(value(100, 1000000));
        else if (a == QLatin1String("--partners"))
            options.partners = int(value(0, 100000));
        else if (a == QLatin1String("--seed"))
            options.seed = std::uint32_t(value(0, 4294967295LL));
        else if (a == QLatin1String("--year"))
            options.year = int(value(1990, 2100));
        else if (a == QLatin1String("--sales-lines"))
            options.salesLines = int(value(0, 5000000));
        else if (a == QLatin1String("--no-archive"))
            options.archive = false;
        else if (a == QLatin1String("--upg"))
            options.upgradeFile = true;
        else if (a == QLatin1String("--fresh"))
            fresh = true;
        else if (a == QLatin1String("--update"))
            update = true;
        else if (a == QLatin1String("--replace"))
            replace = true;
        else if (a == QLatin1String("--settings") && i + 1 < args.size())
            settingsFile = args[++i];
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << usage;
            return 0;
        } else if (!a.startsWith(QLatin1String("--")) && options.folder.isEmpty())
            options.folder = a;
        else {
            err << "Neznan argument: " << a << "\n" << usage;
            return 2;
        }
    }
    if (options.folder.isEmpty()) {
        err << usage;
        return 2;
    }
    options.settingsFile = settingsFile;
    options.replace = replace;
    try {
        if (update) {
            for (const QString &reports : demo::reportFolders(options.folder, settingsFile)) {
                const QStringList added = demo::writeReportFiles(reports, !replace);
                if (!added.isEmpty())
                    out << "V " << reports << " dodano: " << added.join(QStringLiteral(", ")) << "\n";
            }
            return 0;
        }
        if (fresh) {
            demo::writeFreshInstallation(options.folder, QDateTime::currentDateTime(), replace);
            return 0;
        }
        demo::refuseToOverwrite(options.folder, demo::installationFileNames(options), replace);
        out << "Ustvarjam demo podjetje v " << QDir(options.folder).absolutePath() << " ...\n";
        out.flush();
        const demo::Summary s = demo::generateInstallation(options);
        out << "Demo podjetje je v " << options.folder << ": " << s.postings << " knjižb, " << s.partners
            << " partnerjev" << (s.archivePostings ? QStringLiteral(", arhiv %1 knjižb").arg(s.archivePostings) : QString())
            << ".\n";
    } catch (const vb::Error &e) {
        err << e.description() << "\n";
        if (!e.detail().isEmpty())
            err << e.detail() << "\n";
        // A refusal has a number of its own, so that ./run can tell it from a failure.
        return e.number() == demo::kFileExists ? 3 : 1;
    }
    return 0;
}
