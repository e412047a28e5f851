#include "generator.h"

#include "freshdb.h"
#include "model.h"
#include "modemfiles.h"
#include "nooverwrite.h"
#include "settings.h"
#include "wholefile.h"

#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace demo {

namespace {

// The databases of the installation.
const QString kCodeLists = QStringLiteral("TOLSIF.MDB");
const QString kPartners = QStringLiteral("PARTNER.MDB");
const QString kLedger = QStringLiteral("GK.MDB");
const QString kArchiveLedger = QStringLiteral("GKARH.MDB");
const QString kArchiveOwn = QStringLiteral("ZEVARH.MDB");
const QString kStock = QStringLiteral("GAX.MDB");
// The own databases of the OBOL variants 0, 1 and 2 (OBOL.ini names them).
const QString kOwn[] = {QStringLiteral("ZEV.MDB"), QStringLiteral("ZEV1.MDB"), QStringLiteral("ZEV2.MDB")};
// The settings files beside the main one; GKprvic.ini is the first-run marker.
const QString kObolSettings = QStringLiteral("OBOL.ini");
const QString kSuiteSettings = QStringLiteral("GK.ini");
const QString kFirstRunMarker = QStringLiteral("GKprvic.ini");
const QString kLogo = QStringLiteral("logo.png");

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
    if (!source.open(QIODevice::ReadOnly))
        throw vb::Error(53, QStringLiteral("zev-demo"), QStringLiteral("Ni vira: logo.png"));
    writeWholeFile(dir.filePath(kLogo), source.readAll());
}

} // namespace

QStringList installationFileNames(const Options &options)
{
    QStringList names{kCodeLists, kPartners};
    if (options.archive)
        names << kArchiveLedger << kArchiveOwn;
    names << kLedger << companyTextFiles() << kStock;
    for (const QString &own : kOwn)
        names << own;
    names << freshInstallationFiles(options.upgradeFile);
    names << options.settingsFile << kObolSettings << kSuiteSettings << kFirstRunMarker << kLogo << modemFileNames();
    return names;
}

namespace {
Summary writeInstallation(const Options &options, const QString &folder);
}

Summary generateInstallation(const Options &options)
{
    QDir dir(options.folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw vb::Error(75, QStringLiteral("zev-demo"), QStringLiteral("Mape ni mogoče ustvariti: ") + options.folder);
    const QString folder = dir.absolutePath();
    const QStringList names = installationFileNames(options);
    refuseToOverwrite(folder, names, options.replace);
    // A failed write takes away what it wrote itself.
    Summary summary;
    const bool hadPictures = QFileInfo(QDir(folder).filePath(QStringLiteral("MM"))).isDir();
    try {
        writeOrTakeAway(
            folder, names, [&] { summary = writeInstallation(options, folder); },
            QStringLiteral("Demo podjetje ni zapisano; datoteke, ki jih je zapisal, so odstranjene."),
            QStringLiteral("Demo podjetje ni zapisano in je nepopolno; teh datotek ni mogoče odstraniti: %1."));
    } catch (const vb::Error &) {
        if (!hadPictures)
            QDir(folder).rmdir(QStringLiteral("MM")); // the pictures' folder it made, still empty
        throw;
    }
    return summary;
}

namespace {

// The files of the installation, into the folder made for them.
Summary writeInstallation(const Options &options, const QString &folder)
{
    QDir dir(folder);
    const QDateTime created = options.created.isValid() ? options.created : QDateTime::currentDateTime();
    const int year = options.year > 0 ? options.year : QDate::currentDate().year();
    const QString archiveFile = options.archive ? kArchiveLedger : QString();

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
    writeDatabase(dir.filePath(kCodeLists), Schema::CodeLists, created, [&](SqliteFile &tolsif) {
        writeChart(tolsif, firm);
        writeCostCentres(tolsif, firm);
        writeUsers(tolsif);
        writeCompany(tolsif, firm);
        writeTasks(tolsif, firm);
        writeWorkPlaces(tolsif);
    });
    {
        const auto partner = writeDatabase(dir.filePath(kPartners), Schema::Partners, created,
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
        const auto gk = writeDatabase(dir.filePath(kLedger), Schema::Ledger, created, [&](SqliteFile &f) {
            writeKinds(f, firm);
            writeLedgerTables(f);
            writeLedger(f, firm, year, options.postings, true);
        });
        summary.postings = countRows(*gk, "PROMET");
    }
    writeCompanyTexts(folder, firm);
    writeDatabase(dir.filePath(kStock), Schema::Stock, created, [&](SqliteFile &f) { writeStock(f, firm); });
    // The own databases of the OBOL variants, the municipal utility's included.
    for (int variant = 0; variant < 3; ++variant)
        writeDatabase(dir.filePath(kOwn[variant]), Schema::Own, created,
                      [&](SqliteFile &f) { writeOwnDatabase(f, firm, variant); });

    // The folder of the partners' pictures and texts ("Slike,..." of the partner editor).
    dir.mkpath(QStringLiteral("MM"));

    // Fresh databases and upgrade files, as an installation carries them.
    writeFreshFiles(folder, created, options.upgradeFile);

    SettingsInput in{firm.naziv, year, archiveFile, options.archive ? kArchiveOwn : QString()};
    const QString settingsPath = dir.filePath(options.settingsFile);
    dir.mkpath(QFileInfo(settingsPath).path());
    writeIniFile(settingsPath, zevIni(in));
    writeIniFile(dir.filePath(kObolSettings), obolIni());
    writeIniFile(dir.filePath(kSuiteSettings), gkIni(in));
    // The databases are in place: the first-run setup must not run on the demo.
    writeIniFile(dir.filePath(kFirstRunMarker), gkIni(in));
    writeLogo(dir);
    writeModemFiles(dir);
    return summary;
}

} // namespace

} // namespace demo
