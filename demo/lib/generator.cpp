#include "generator.h"

#include "freshdb.h"
#include "model.h"
#include "settings.h"

#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace demo {

namespace {

const QString kArchiveOwn = QStringLiteral("ZEVARH.MDB");

int countRows(SqliteFile &file, const char *table)
{
    sqlite3_stmt *st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(file.handle(), QByteArray("SELECT COUNT(*) FROM ").append(table).constData(), -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

void fillFirm(Firm &firm)
{
    firm.naziv = QStringLiteral("KOVINA LIPA d.o.o.");
    firm.naslov = QStringLiteral("Industrijska cesta 12");
    firm.posta = QStringLiteral("3000");
    firm.kraj = QStringLiteral("Celje");
    firm.davcna = QStringLiteral("SI48213576");
    firm.maticna = QStringLiteral("5834217000");
}

} // namespace

Summary generateInstallation(const Options &options)
{
    QDir dir(options.folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Mape ni mogoče ustvariti: ") + options.folder);
    const QString folder = dir.absolutePath();
    const QDateTime created = options.created.isValid() ? options.created : QDateTime::currentDateTime();
    const int year = options.year > 0 ? options.year : QDate::currentDate().year();
    const QString archiveFile = options.archive ? QStringLiteral("GKARH.MDB") : QString();

    Firm firm(options.seed);
    firm.year = year;
    fillFirm(firm);
    buildChart(firm);
    buildCostCentres(firm);
    buildPartners(firm);
    buildArticles(firm);

    Summary summary;
    {
        auto tolsif = createDatabase(dir.filePath(QStringLiteral("TOLSIF.MDB")), Schema::CodeLists, created);
        tolsif->begin();
        writeChart(*tolsif, firm);
        writeCostCentres(*tolsif, firm);
        writeUsers(*tolsif);
        writeCompany(*tolsif, firm);
        writeTasks(*tolsif, firm);
        writeWorkPlaces(*tolsif);
        tolsif->commit();
        finishDatabase(*tolsif);
    }
    {
        auto partner = createDatabase(dir.filePath(QStringLiteral("PARTNER.MDB")), Schema::Partners, created);
        partner->begin();
        writePostalCodes(*partner);
        writePartners(*partner, firm);
        partner->commit();
        summary.partners = countRows(*partner, "PARTNER");
        finishDatabase(*partner);
    }
    if (options.archive) {
        // The archive year draws from its own stream, so that the working year's data do not
        // depend on whether an archive is written.
        Firm previous(options.seed ^ 0x5a5a5a5au);
        previous.year = year - 1;
        fillFirm(previous);
        buildChart(previous);
        buildCostCentres(previous);
        buildPartners(previous);
        auto arh = createDatabase(dir.filePath(archiveFile), Schema::Ledger, created);
        arh->begin();
        writeKinds(*arh, previous);
        writeLedgerTables(*arh);
        // The same size as the working year (at most 100,000 postings): the years compare.
        writeLedger(*arh, previous, year - 1, std::min(options.postings, 100000), true);
        arh->commit();
        summary.archivePostings = countRows(*arh, "PROMET");
        finishDatabase(*arh);
        // The archive year's firm section has an own database of that year.
        auto zevArh = createDatabase(dir.filePath(kArchiveOwn), Schema::Own, created);
        zevArh->begin();
        writeOwnDatabase(*zevArh, previous, 0);
        zevArh->commit();
        finishDatabase(*zevArh);
    }
    {
        auto gk = createDatabase(dir.filePath(QStringLiteral("GK.MDB")), Schema::Ledger, created);
        gk->begin();
        writeKinds(*gk, firm);
        writeLedgerTables(*gk);
        writeLedger(*gk, firm, year, options.postings, true);
        gk->commit();
        summary.postings = countRows(*gk, "PROMET");
        finishDatabase(*gk);
    }
    {
        auto gax = createDatabase(dir.filePath(QStringLiteral("GAX.MDB")), Schema::Stock, created);
        gax->begin();
        writeStock(*gax, firm);
        gax->commit();
        finishDatabase(*gax);
    }
    {
        auto zev = createDatabase(dir.filePath(QStringLiteral("ZEV.MDB")), Schema::Own, created);
        zev->begin();
        writeOwnDatabase(*zev, firm, 0);
        zev->commit();
        finishDatabase(*zev);
        // The own database of the second OBOL variant (OBOL.ini names it).
        auto zev1 = createDatabase(dir.filePath(QStringLiteral("ZEV1.MDB")), Schema::Own, created);
        zev1->begin();
        writeOwnDatabase(*zev1, firm, 1);
        zev1->commit();
        finishDatabase(*zev1);
    }

    // Fresh databases and upgrade files, as an installation carries them.
    writeFreshInstallation(folder, created);
    if (!options.upgradeFile)
        QFile::remove(dir.filePath(QStringLiteral("ZEV.upg")));

    SettingsInput in{folder, firm.naziv, year, archiveFile, options.archive ? kArchiveOwn : QString()};
    writeIniFile(dir.filePath(QStringLiteral("ZEV.ini")), zevIni(in));
    writeIniFile(dir.filePath(QStringLiteral("OBOL.ini")), obolIni());
    writeIniFile(dir.filePath(QStringLiteral("GK.ini")), gkIni(in));
    // The databases are in place: the first-run setup must not run on the demo.
    writeIniFile(dir.filePath(QStringLiteral("GKprvic.ini")), gkIni(in));
    return summary;
}

} // namespace demo
