#include "generator.h"

#include "freshdb.h"
#include "model.h"
#include "modemfiles.h"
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

// Creates one database file from its schema, fills it in one transaction and finishes it (its
// indexes rebuilt, the file compacted). The file stays open for the caller's checks.
template <class Fill>
std::unique_ptr<SqliteFile> writeDatabase(const QString &path, Schema schema, const QDateTime &created, Fill fill)
{
    auto file = createDatabase(path, schema, created);
    file->begin();
    fill(*file);
    file->commit();
    finishDatabase(*file);
    return file;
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

// The company's logo, which printouts place beside the document header, into the working
// folder of the firm.
void writeLogo(const QDir &dir)
{
    QFile source(QStringLiteral(":/demo/logo.png"));
    QFile target(dir.filePath(QStringLiteral("logo.png")));
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 ||
        !target.flush())
        throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Datoteke ni mogoče zapisati: ") + target.fileName());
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
    firm.extraPartners = options.partners;
    firm.salesLines = options.salesLines;
    fillFirm(firm);
    buildChart(firm);
    buildCostCentres(firm);
    buildPartners(firm);
    buildArticles(firm);

    Summary summary;
    writeDatabase(dir.filePath(QStringLiteral("TOLSIF.MDB")), Schema::CodeLists, created, [&](SqliteFile &tolsif) {
        writeChart(tolsif, firm);
        writeCostCentres(tolsif, firm);
        writeUsers(tolsif);
        writeCompany(tolsif, firm);
        writeTasks(tolsif, firm);
        writeWorkPlaces(tolsif);
    });
    {
        const auto partner = writeDatabase(dir.filePath(QStringLiteral("PARTNER.MDB")), Schema::Partners, created,
                                           [&](SqliteFile &f) {
                                               writePostalCodes(f);
                                               writePartners(f, firm);
                                           });
        summary.partners = countRows(*partner, "PARTNER");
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
        const auto arh = writeDatabase(dir.filePath(archiveFile), Schema::Ledger, created, [&](SqliteFile &f) {
            writeKinds(f, previous);
            writeLedgerTables(f);
            // The same size as the working year (at most 100,000 postings): the years compare.
            writeLedger(f, previous, year - 1, std::min(options.postings, 100000), true);
        });
        summary.archivePostings = countRows(*arh, "PROMET");
        // The archive year's firm section has an own database of that year.
        writeDatabase(dir.filePath(kArchiveOwn), Schema::Own, created,
                      [&](SqliteFile &f) { writeOwnDatabase(f, previous, 0); });
    }
    {
        const auto gk = writeDatabase(dir.filePath(QStringLiteral("GK.MDB")), Schema::Ledger, created, [&](SqliteFile &f) {
            writeKinds(f, firm);
            writeLedgerTables(f);
            writeLedger(f, firm, year, options.postings, true);
        });
        summary.postings = countRows(*gk, "PROMET");
    }
    writeCompanyTexts(folder, firm);
    writeDatabase(dir.filePath(QStringLiteral("GAX.MDB")), Schema::Stock, created, [&](SqliteFile &f) { writeStock(f, firm); });
    writeDatabase(dir.filePath(QStringLiteral("ZEV.MDB")), Schema::Own, created,
                  [&](SqliteFile &f) { writeOwnDatabase(f, firm, 0); });
    // The own database of the second OBOL variant (OBOL.ini names it).
    writeDatabase(dir.filePath(QStringLiteral("ZEV1.MDB")), Schema::Own, created,
                  [&](SqliteFile &f) { writeOwnDatabase(f, firm, 1); });
    // ... and of the municipal-utility variant.
    writeDatabase(dir.filePath(QStringLiteral("ZEV2.MDB")), Schema::Own, created,
                  [&](SqliteFile &f) { writeOwnDatabase(f, firm, 2); });

    // The folder of the partners' pictures and texts ("Slike,..." of the partner editor).
    dir.mkpath(QStringLiteral("MM"));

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
    writeLogo(dir);
    writeModemFiles(dir);
    return summary;
}

} // namespace demo
