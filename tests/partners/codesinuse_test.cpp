// The code-list catalogue against the data of the demo firm as the start-up leaves it (its OBOL
// variants, the archive year, the firm sections of its settings, and a small inventory added
// here): every column of every database whose values are mostly codes of a list (codes of any
// length) is in the catalogue as that list's, or another list's, or named as a look-alike. Then
// every window that changes or deletes a list's codes, driven as the user does: "Brisanje" and a
// retyped code leave no row of any database without its code; a code shared by two lists (a cost
// centre "01" beside the sales kind "01") moves only in its own list's columns; a partner's own
// rows go with it when the user agrees, its group's counter is no use of it; "Brisanje
// neaktivnih" deletes only partners no cell of any database names.
#include "codelists/codecatalogue.h"
#include "codelists/sifkonti.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifvsp.h"
#include "partners/sifskupine.h"
#include "partners/sifstranke.h"
#include "partnersfixture.h"

#include "platform/db/sqliteext.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/ini/inidocument.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <iostream>

namespace {

using codelists::CatalogueDb;
using testsupport::SqliteReader;

struct Column {
    QString file, table, column;
    QString name() const { return file + QLatin1Char(' ') + table + QLatin1Char('.') + column; }
};

// The storage layer's own tables (its catalogue, links, SQLite's statistics): no data of the firm.
bool layerTable(const QString &table)
{
    return table.startsWith(QLatin1Char('_')) || table.startsWith(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// What a database file is to the firm, as the settings file names it.
struct FileKind {
    CatalogueDb db;
    QString variant; // an own database's OBOL variant
};

// Every database file the firm sections of ZEV.ini name (the own databases of the OBOL variants
// beside them too), by file name in upper case.
QMap<QString, FileKind> fileKinds(const QString &home)
{
    QFile f(QDir(home).filePath(QStringLiteral("ZEV.ini")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const ini::Document doc = ini::Document::parse(f.readAll());
    const std::pair<const char *, CatalogueDb> keys[] = {
        {"tolsif", CatalogueDb::CodeLists}, {"partner", CatalogueDb::Partners}, {"gk", CatalogueDb::Ledger},
        {"GKARH", CatalogueDb::Ledger},     {"gax", CatalogueDb::Sales},        {"bl", CatalogueDb::BL},
        {"ZEV", CatalogueDb::Own},          {"POTREZ", CatalogueDb::SmallInventory}};
    static const QRegularExpression source(QStringLiteral("Data Source=\\\\?([^;]+)"));
    static const QRegularExpression variant(QStringLiteral("^ZEV([1-3])\\.MDB$"));
    QMap<QString, FileKind> out;
    for (const auto &line : doc.lines()) {
        const auto section = ini::Document::sectionOf(line.text);
        if (!section)
            continue;
        for (const auto &[key, db] : keys) {
            const auto m = source.match(doc.value(*section, QString::fromLatin1(key)).value_or(QString()));
            if (!m.hasMatch())
                continue;
            const QString file = m.captured(1).trimmed().toUpper();
            out.insert(file, {db, QString()});
            if (db == CatalogueDb::Own && file == QLatin1String("ZEV.MDB"))
                for (const char *v : {"1", "2", "3"})
                    if (QFileInfo::exists(QDir(home).filePath(QStringLiteral("ZEV%1.MDB").arg(QLatin1String(v)))))
                        out.insert(QStringLiteral("ZEV%1.MDB").arg(QLatin1String(v)), {db, QString::fromLatin1(v)});
        }
    }
    for (auto it = out.begin(); it != out.end(); ++it)
        if (const auto m = variant.match(it.key()); m.hasMatch())
            it->variant = m.captured(1);
    return out;
}

// Every text column's distinct texts, blanks around them dropped, of every file the settings name.
QList<QPair<Column, QSet<QString>>> columnValues(const QString &home, const QMap<QString, FileKind> &kinds)
{
    QList<QPair<Column, QSet<QString>>> out;
    for (const QString &path : testsupport::sqliteFilesBelow(home)) {
        const QString file = QDir(home).relativeFilePath(path);
        if (!kinds.contains(file.toUpper()))
            continue; // a template of a fresh install, named by no firm
        const SqliteReader db(path);
        for (const QString &table : db.tables())
            for (const QString &column : layerTable(table) ? QStringList() : db.columns(table)) {
                const QStringList values = db.rows(QStringLiteral("SELECT DISTINCT trim(\"%1\") FROM \"%2\" WHERE "
                                                                  "typeof(\"%1\")='text' AND trim(\"%1\")<>''")
                                                       .arg(column, table));
                if (!values.isEmpty())
                    out.append({Column{file, table, column}, QSet<QString>(values.begin(), values.end())});
            }
    }
    return out;
}

// The home files of the lists of the firm in force.
QString homeFile(CatalogueDb db)
{
    switch (db) {
    case CatalogueDb::Partners:
        return QStringLiteral("PARTNER.MDB");
    case CatalogueDb::Ledger:
        return QStringLiteral("GK.MDB");
    default:
        return QStringLiteral("TOLSIF.MDB");
    }
}

QSet<QString> listCodes(const QString &home, const codelists::CatalogueList &list)
{
    const QStringList codes = SqliteReader(QDir(home).filePath(homeFile(list.db)))
                                  .rows(QStringLiteral("SELECT DISTINCT trim(\"%1\") FROM \"%2\" WHERE trim(\"%1\")<>''")
                                            .arg(list.key, list.table));
    return QSet<QString>(codes.begin(), codes.end());
}

// Most of the column's distinct values are codes of the list (of any length).
bool holdsCodes(const QSet<QString> &values, const QSet<QString> &codes)
{
    int hits = 0;
    for (const QString &v : values)
        hits += codes.contains(v) ? 1 : 0;
    return hits > 0 && 2 * hits >= values.size();
}

bool declaredFor(const codelists::CatalogueList &list, const FileKind &kind, const Column &c)
{
    return std::any_of(list.columns.begin(), list.columns.end(), [&](const codelists::CatalogueColumn &x) {
        return x.db == kind.db && (x.variant == QLatin1String("*") || x.variant == kind.variant)
            && codelists::catalogueTableMatches(x.table, c.table) && x.column.compare(c.column, Qt::CaseInsensitive) == 0;
    });
}

// A list's own code column (in any file: the archive year's copy of a list is a list too).
bool isListKey(const Column &c)
{
    for (const auto &l : codelists::codeListCatalogue())
        if (l.table.compare(c.table, Qt::CaseInsensitive) == 0 && l.key.compare(c.column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isLookAlike(const FileKind &kind, const Column &c)
{
    for (const auto &l : codelists::lookAlikes())
        if (l.db == kind.db && codelists::catalogueTableMatches(l.table, c.table)
            && l.column.compare(c.column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes into a database file of the firm with the program's collations.
void writeSql(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    db::registerSqliteExtensions(db);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

struct CodesInUse : ::testing::Test {
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;
    QMap<QString, FileKind> kinds;

    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 1500);
        home = QDir(dir.path()).absolutePath();
        smallInventory();
        kinds = fileKinds(home);
        homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
        testsupport::startDemoInstallation(home);
    }
    void TearDown() override
    {
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    // The small inventory the firm's POTREZ names: its issues carry cost centres, its documents
    // the sales kind.
    void smallInventory()
    {
        const QString centre = SqliteReader(QDir(home).filePath("TOLSIF.MDB"))
                                   .rows("SELECT nalog FROM NALOGI WHERE length(nalog)=5 ORDER BY nalog")
                                   .value(0);
        writeSql(QDir(home).filePath("REZ.MDB"),
                 QStringLiteral("CREATE TABLE promet (NALOG VARCHAR(15), ident VARCHAR(20), KOLICINA DOUBLE, status VARCHAR(1),"
                                " SIFRADOK VARCHAR(3), STEVDOK INTEGER, DATUMDOK DATETIME);"
                                "INSERT INTO promet VALUES ('%1','DI1',1,'','DOB',1,'2025-02-01'), ('%1','DI2',2,'','DOB',2,"
                                "'2025-02-01');"
                                "CREATE TABLE katalog (ident VARCHAR(20), klas VARCHAR(4), VPCENA CURRENCY, MPCENA CURRENCY);"
                                "INSERT INTO katalog VALUES ('DI1','OBOL',10,12), ('DI2','OBOL',5,6);"
                                "CREATE TABLE gladok (SIFRADOK VARCHAR(3), STEVDOK INTEGER, PORABA VARCHAR(2));"
                                "INSERT INTO gladok VALUES ('DOB',1,'RE'), ('DOB',2,'01');")
                     .arg(centre));
        QFile f(QDir(home).filePath("ZEV.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ini::Document doc = ini::Document::parse(f.readAll());
        f.close();
        doc.setValue(QStringLiteral("FIRMA1"), QStringLiteral("POTREZ"),
                     QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\REZ.MDB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(doc.serialize());
    }
    QString path(const QString &file) const { return QDir(home).filePath(file); }
    int count(const Column &c, const QString &code) const
    {
        return SqliteReader(path(c.file))
            .rows(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE trim(\"%2\")='%3'")
                      .arg(c.table, c.column, QString(code).replace("'", "''")))
            .value(0)
            .toInt();
    }
    // The columns of the data that hold the list's codes: those the catalogue names for it that
    // the files have, and those whose values are mostly its codes (list keys left out).
    QList<Column> columnsOf(const codelists::CatalogueList &list, bool catalogueOnly) const
    {
        QList<Column> out;
        const QSet<QString> codes = listCodes(home, list);
        for (const auto &[c, values] : columnValues(home, kinds)) {
            const FileKind kind = kinds.value(c.file.toUpper());
            if (declaredFor(list, kind, c) || (!catalogueOnly && !isListKey(c) && holdsCodes(values, codes)))
                out << c;
        }
        return out;
    }
    // Cells of the columns that hold a code the list does not have.
    int orphans(const codelists::CatalogueList &list, const QList<Column> &columns) const
    {
        const QSet<QString> codes = listCodes(home, list);
        int n = 0;
        for (const Column &c : columns)
            for (const QString &row : SqliteReader(path(c.file))
                                          .rows(QStringLiteral("SELECT trim(\"%1\")||char(9)||count(*) FROM \"%2\" WHERE "
                                                               "typeof(\"%1\")='text' AND trim(\"%1\")<>'' GROUP BY trim(\"%1\")")
                                                    .arg(c.column, c.table)))
                if (!codes.contains(row.section(QLatin1Char('\t'), 0, 0)))
                    n += row.section(QLatin1Char('\t'), 1).toInt();
        return n;
    }
};

// Code lists of the files whose codes no window of this program deletes or changes: they need no
// place in the catalogue.
const QMap<QString, const char *> kNoWindow = {
    {"KATALOG", "the articles of the sales and stock program: only listed here (sifzaloge deletes stock rows of SKLAD)"},
    {"KLASIF", "the article classes of the sales and stock program: only read here"},
    {"SIFSKLAD", "the warehouses of the sales and stock program: only read here"},
    {"PORABE", "the sales kinds of the sales and stock program: only read here"},
    {"DAVKI", "the tax tariffs of the sales and stock program: only read here"},
    {"ENOTE", "the units of the sales and stock program: only read here"},
    {"OBRAZCI", "the ledger's forms: only read here (the balance form printouts)"},
    {"KONST", "the ledger's constants of the balance forms: only read here"},
    {"PRODM", "the work places: only read here (the analytic plan)"},
    {"VALUTE", "the currencies: only read here (the partner editor's choice)"},
    {"STROSKOVNIPLAN", "the project plans: no window deletes a project or changes its code"},
};

// The code lists of the files: a unique index (or primary key) of one text column of a table
// with rows, by table name in upper case.
QSet<QString> listsOfTheFiles(const QString &home, const QMap<QString, FileKind> &kinds)
{
    QSet<QString> out;
    for (const QString &path : testsupport::sqliteFilesBelow(home)) {
        if (!kinds.contains(QDir(home).relativeFilePath(path).toUpper()))
            continue;
        const SqliteReader db(path);
        for (const QString &table : db.tables()) {
            if (layerTable(table) || db.rows(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).value(0) == "0")
                continue;
            for (const QString &index :
                 db.rows(QStringLiteral("SELECT name FROM pragma_index_list('%1') WHERE \"unique\"=1").arg(table)))
                if (db.rows(QStringLiteral("SELECT count(*) FROM pragma_index_info('%1')").arg(index)).value(0) == "1")
                    out.insert(table.toUpper());
        }
    }
    return out;
}

TEST_F(CodesInUse, EveryColumnHoldingAListsCodesIsInTheCatalogue)
{
    const auto values = columnValues(home, kinds);
    QStringList unknown, found;
    for (const auto &list : codelists::codeListCatalogue()) {
        const QSet<QString> codes = listCodes(home, list);
        ASSERT_FALSE(codes.isEmpty()) << list.table.toStdString();
        for (const auto &entry : values) {
            const Column &c = entry.first;
            if (!holdsCodes(entry.second, codes) || isListKey(c))
                continue;
            const FileKind kind = kinds.value(c.file.toUpper());
            const bool own = declaredFor(list, kind, c);
            const bool other = std::any_of(codelists::codeListCatalogue().begin(), codelists::codeListCatalogue().end(),
                                           [&](const codelists::CatalogueList &l) { return declaredFor(l, kind, c); });
            found << list.table + QStringLiteral(" <- ") + c.name()
                         + (own                    ? QString()
                            : other                ? QStringLiteral(" (another list's)")
                            : isLookAlike(kind, c) ? QStringLiteral(" (look-alike)")
                                                   : QStringLiteral(" (NOT IN THE CATALOGUE)"));
            if (!own && !other && !isLookAlike(kind, c))
                unknown << list.table + QStringLiteral(": ") + c.name();
        }
    }
    if (qEnvironmentVariableIsSet("ZEV_SHOW_FAMILY"))
        std::cout << found.join('\n').toStdString() << std::endl;
    EXPECT_TRUE(unknown.isEmpty()) << "columns holding a list's codes that the catalogue does not name:\n  "
                                   << unknown.join(QStringLiteral("\n  ")).toStdString();

    // Every code list of the files is in the catalogue, or no window of this program changes or
    // deletes its codes.
    QStringList uncatalogued;
    for (const QString &table : listsOfTheFiles(home, kinds))
        if (!codelists::catalogueList(table) && !kNoWindow.contains(table))
            uncatalogued << table;
    uncatalogued.sort();
    EXPECT_TRUE(uncatalogued.isEmpty()) << "code lists neither in the catalogue nor named: "
                                        << uncatalogued.join(' ').toStdString();

    // Every column the catalogue names exists in the files of its kind (the BL database aside,
    // which the demo firm has none of, and the tables the program makes at their first use: the
    // balance forms' stored computation), so that no name is misspelt.
    const QStringList madeAtFirstUse = {QStringLiteral("izppostobracun")};
    QStringList missing;
    for (const auto &list : codelists::codeListCatalogue())
        for (const auto &x : list.columns) {
            if (x.db == CatalogueDb::BL || x.table.endsWith(QLatin1Char('*'))
                || madeAtFirstUse.contains(x.table, Qt::CaseInsensitive))
                continue;
            bool exists = false;
            for (auto it = kinds.cbegin(); it != kinds.cend() && !exists; ++it) {
                if (it->db != x.db)
                    continue;
                const SqliteReader db(path(it.key()));
                for (const QString &t : db.tables())
                    if (t.compare(x.table, Qt::CaseInsensitive) == 0)
                        exists = exists || db.columns(t).contains(x.column, Qt::CaseInsensitive);
            }
            if (!exists)
                missing << list.table + QStringLiteral(": ") + x.table + QLatin1Char('.') + x.column;
        }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
}

enum class OnChange { Refused, Carried };

struct Window {
    const char *table;
    std::function<codelists::CodeListWindow *()> open;
    OnChange onChange;
    const char *newCode;
};

const Window kWindows[] = {
    {"PARTNER", [] { return new partners::sifStranke; }, OnChange::Refused, "19999"},
    {"PARTSKUP", [] { return new partners::sifskupine; }, OnChange::Refused, "QQQ"},
    {"KONTI", [] { return new codelists::sifkonti; }, OnChange::Refused, "7609"},
    {"OBOLVSP", [] { return new codelists::sifVSP; }, OnChange::Refused, "999"},
    // The kinds of variant 1 have codes of two characters (O1 .. O8).
    {"OBOLVSP1",
     [] {
         core::settings().obolIzbrani = QStringLiteral("1");
         core::settings().obolVspTable = QStringLiteral("OBOLVSP1");
         return new codelists::sifVSP;
     },
     OnChange::Refused, "O9"},
    {"KRAJI", [] { return new codelists::sifposte; }, OnChange::Refused, "9999"},
    {"UPORABNIKI", [] { return new codelists::sifuporabniki; }, OnChange::Refused, "NOVI"},
    {"NALOGI", [] { return new codelists::sifNAL; }, OnChange::Carried, "49999"},
};

// Each window's "Brisanje" and retyped code on the code its list's columns carry most: the
// delete and a change the list does not carry are refused naming every column that holds the
// code; a carried change moves every cell. No cell of any database is left without its code.
TEST_F(CodesInUse, ARefusedOrCarriedChangeAndARefusedDeleteLeaveNoRowWithoutItsCode)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.table);
        const auto *list = codelists::catalogueList(QString::fromLatin1(w.table));
        ASSERT_NE(list, nullptr);
        const QList<Column> references = [&] {
            QList<Column> out;
            for (const Column &c : columnsOf(*list, true)) {
                const FileKind kind = kinds.value(c.file.toUpper());
                for (const auto &x : list->columns)
                    if (x.role == codelists::CodeRole::Reference && x.db == kind.db
                        && codelists::catalogueTableMatches(x.table, c.table)
                        && x.column.compare(c.column, Qt::CaseInsensitive) == 0
                        && (x.variant == QLatin1String("*") || x.variant == kind.variant))
                        out << c;
            }
            return out;
        }();
        const QList<Column> all = columnsOf(*list, false);
        auto carried = [&](const QString &c) {
            int n = 0;
            for (const Column &by : references)
                n += count(by, c);
            return n;
        };
        QString code;
        int most = 0;
        for (const QString &c : listCodes(home, *list)) {
            const int n = carried(c);
            if (n > most || (n == most && c < code))
                most = n, code = c;
        }
        if (most == 0)
            continue; // no row of the demo firm names a code of the list (the users)
        SCOPED_TRACE(code.toStdString());
        const int orphansBefore = orphans(*list, all);
        const Column key{homeFile(list->db), list->table, list->key};

        std::unique_ptr<codelists::CodeListWindow> window(w.open());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        const QString field = window->Tabela->Columns(0).DataField();
        auto goTo = [&] {
            window->rs->MoveFirst();
            window->rs->Find(field + QStringLiteral("='") + code + QStringLiteral("'"));
            ASSERT_FALSE(window->rs->EOF());
        };

        // "Brisanje": refused, and the user is told where the code is used.
        {
            ui::TestPrompter prompts;
            prompts.answer(ui::vbOK);
            goTo();
            window->Gumbi->click(*window->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
            QApplication::processEvents();
            EXPECT_EQ(count(key, code), 1);
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
            const QString told = prompts.calls()[0].text;
            EXPECT_TRUE(told.startsWith(QStringLiteral("Šifre %1 ni mogoče brisati, ker je v uporabi:").arg(code)))
                << told.toStdString();
            for (const Column &by : references)
                if (count(by, code) > 0)
                    EXPECT_TRUE(told.contains(by.table + QLatin1Char('.') + by.column)) << by.name().toStdString();
            EXPECT_EQ(orphans(*list, all), orphansBefore);
        }

        // The code retyped in the grid's code cell.
        {
            ui::TestPrompter prompts;
            if (!window->Tabela->AllowUpdate())
                window->Citapise();
            ASSERT_TRUE(window->Tabela->AllowUpdate());
            goTo();
            const int before = carried(code);
            window->Tabela->setFocus();
            window->Tabela->setCol(0);
            QApplication::processEvents();
            if (w.onChange == OnChange::Carried)
                prompts.answerYes();
            else
                prompts.answer(ui::vbOK);
            for (const QChar ch : QString::fromLatin1(w.newCode))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            const QString newCode = QString::fromLatin1(w.newCode);
            if (w.onChange == OnChange::Refused) {
                EXPECT_EQ(window->Tabela->Col(), 0);
                ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
                EXPECT_TRUE(prompts.calls()[0].text.startsWith(
                    QStringLiteral("Šifre %1 ni mogoče spremeniti, ker je v uporabi:").arg(code)))
                    << prompts.calls()[0].text.toStdString();
                window->Tabela->setDataChanged(false);
                window->rs->CancelUpdate();
                EXPECT_EQ(count(key, code), 1);
                EXPECT_EQ(count(key, newCode), 0);
                EXPECT_EQ(carried(code), before);
            } else {
                EXPECT_EQ(window->Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
                EXPECT_EQ(count(key, code), 0);
                EXPECT_EQ(count(key, newCode), 1);
                EXPECT_EQ(carried(code), 0);
                EXPECT_EQ(carried(newCode), before);
            }
            EXPECT_EQ(orphans(*list, all), orphansBefore);
        }
        window->Tabela->setDataChanged(false);
        window->close();
        core::settings().obolIzbrani.clear();
        core::settings().obolVspTable = QStringLiteral("OBOLVSP");
    }
}

// A cost centre renamed to "01", the code of the sales kind "Veleprodaja", and then renamed again:
// the centre's postings, documents and plans follow it; the sales kind of the stock lines, the
// documents and the contracts stays "01". A project whose code is a partner's too is renamed
// without touching the partner's code where contracts name it.
TEST_F(CodesInUse, ACodeSharedWithTheSalesKindsMovesOnlyInTheCentresColumns)
{
    const auto *centres = codelists::catalogueList(QStringLiteral("NALOGI"));
    const QList<Column> columns = columnsOf(*centres, true);
    const QList<Column> salesKinds = {{"GAX.MDB", "promet", "Poraba"},
                                      {"GAX.MDB", "gladok", "PORABA"},
                                      {"PARTNER.MDB", "POGODBE", "poraba"},
                                      {"REZ.MDB", "gladok", "PORABA"}};
    auto held = [&](const QList<Column> &in, const QString &code) {
        QStringList out;
        for (const Column &c : in)
            out << c.name() + QLatin1Char('=') + QString::number(count(c, code));
        return out;
    };
    const QString centre = QStringLiteral("21002");
    const QStringList kindsBefore = held(salesKinds, QStringLiteral("01"));
    ASSERT_NE(kindsBefore, held(salesKinds, QStringLiteral("nothing")));
    const QStringList centreBefore = held(columns, centre);
    ASSERT_NE(centreBefore, held(columns, QStringLiteral("nothing")));

    codelists::sifNAL w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    auto retype = [&](const QString &from, const QString &to) {
        ui::TestPrompter prompts;
        prompts.answerYes();
        w.rs->MoveFirst();
        w.rs->Find(QStringLiteral("nalog='%1'").arg(from));
        ASSERT_FALSE(w.rs->EOF());
        w.Tabela->setFocus();
        w.Tabela->setCol(0);
        QApplication::processEvents();
        for (const QChar ch : to)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(w.Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.texts(), QStringList{"Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."});
    };
    retype(centre, QStringLiteral("01"));
    EXPECT_EQ(held(columns, QStringLiteral("01")).join('\n').toStdString(),
              QString(centreBefore.join('\n')).toStdString())
        << "the centre's rows carry 01";
    retype(QStringLiteral("01"), QStringLiteral("0100"));
    EXPECT_EQ(held(salesKinds, QStringLiteral("01")), kindsBefore);
    EXPECT_EQ(held(salesKinds, QStringLiteral("0100")), held(salesKinds, QStringLiteral("nothing")));
    QStringList moved = held(columns, QStringLiteral("0100"));
    EXPECT_EQ(moved, centreBefore);

    // The project 80001 has the code of a partner, the representative named by other partners'
    // contracts: the contracts keep naming the partner.
    const QList<Column> partnerColumns = {{"PARTNER.MDB", "POGODBE", "Referent"}, {"PARTNER.MDB", "PARTNER", "Idepa"}};
    const QStringList partnerBefore = held(partnerColumns, QStringLiteral("80001"));
    ASSERT_EQ(partnerBefore.filter(QRegularExpression("=0$")), QStringList());
    const QStringList projectBefore = held(columns, QStringLiteral("80001"));
    retype(QStringLiteral("80001"), QStringLiteral("80009"));
    EXPECT_EQ(held(partnerColumns, QStringLiteral("80001")), partnerBefore);
    EXPECT_EQ(held(columns, QStringLiteral("80009")), projectBefore);
    EXPECT_EQ(held(columns, QStringLiteral("80001")), held(columns, QStringLiteral("nothing")));
    w.Tabela->setDataChanged(false);
}

// A partner with phones and an agreement of its own, and the last code its group gave: "Brisanje"
// asks whether its own rows go with it; "Ne" keeps everything, "Da" deletes the partner with its
// rows and leaves the group's counter as it was.
TEST_F(CodesInUse, APartnersOwnRowsGoWithItAndTheCounterIsNoUse)
{
    const QString partners = path("PARTNER.MDB");
    writeSql(partners, "INSERT INTO PARTNER (Idepa, naziv, Skupina) VALUES ('20999','Brez prometa','DOB');"
                       "INSERT INTO telefoni (idepa, telefon, opis) VALUES ('20999','01 111 222','mob'),"
                       " ('20999','02 333 444',NULL);"
                       "INSERT INTO DOGOVORI (idepa, datum, opis) VALUES ('20999','2025-03-01','Sestanek');"
                       "UPDATE PARTSKUP SET zadnji='20999' WHERE skup='DOB';");
    auto rows = [&] {
        const SqliteReader db(partners);
        return QStringList{db.rows("SELECT count(*) FROM PARTNER WHERE Idepa='20999'").value(0),
                           db.rows("SELECT count(*) FROM telefoni WHERE idepa='20999'").value(0),
                           db.rows("SELECT count(*) FROM DOGOVORI WHERE idepa='20999'").value(0),
                           db.rows("SELECT zadnji FROM PARTSKUP WHERE skup='DOB'").value(0)};
    };
    ASSERT_EQ(rows(), QStringList({"1", "2", "1", "20999"}));
    auto list = partnertest::openList();
    auto remove = [&](bool yes) {
        ui::TestPrompter prompts;
        yes ? prompts.answerYes() : prompts.answerNo();
        list->rs->MoveFirst();
        list->rs->Find(QStringLiteral("Idepa='20999'"));
        ASSERT_FALSE(list->rs->EOF());
        list->Gumbi->click(*list->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
        QApplication::processEvents();
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
        const QString asked = prompts.calls()[0].text;
        EXPECT_TRUE(asked.startsWith("Partner 20999 ima svoje podatke v drugih tabelah:")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("telefoni.idepa (vrstic: 2)")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("DOGOVORI.idepa (vrstic: 1)")) << asked.toStdString();
        EXPECT_FALSE(asked.contains("zadnji")) << asked.toStdString();
    };
    remove(false);
    EXPECT_EQ(rows(), QStringList({"1", "2", "1", "20999"}));
    remove(true);
    EXPECT_EQ(rows(), QStringList({"0", "0", "0", "20999"}));
    // The list stands on a partner again and another user may write the file.
    EXPECT_FALSE(list->rs->EOF());
    writeSql(partners, "UPDATE PARTNER SET naziv=naziv WHERE 0;");
}

// "Brisanje neaktivnih" on the whole demo firm: exactly the partners that no cell of any database
// names (the partner's own code and its group's counter aside) are deleted.
TEST_F(CodesInUse, InactivePartnersAreThoseNoCellOfAnyDatabaseNames)
{
    QSet<QString> named;
    for (const auto &[c, values] : columnValues(home, kinds)) {
        const bool own = (c.table.compare("PARTNER", Qt::CaseInsensitive) == 0 && c.column.compare("Idepa", Qt::CaseInsensitive) == 0)
            || (c.table.compare("PARTSKUP", Qt::CaseInsensitive) == 0 && c.column.compare("zadnji", Qt::CaseInsensitive) == 0);
        if (!own)
            for (const QString &v : values)
                named.insert(v.toUpper());
    }
    const QStringList before = SqliteReader(path("PARTNER.MDB")).rows("SELECT Idepa FROM PARTNER ORDER BY Idepa");
    QStringList expected;
    for (const QString &code : before)
        if (code.trimmed().isEmpty() || named.contains(code.trimmed().toUpper()))
            expected << code;
    ASSERT_LT(expected.size(), before.size());
    auto list = partnertest::openList();
    ui::TestPrompter prompts;
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    list->mnupartbrisi_Click();
    EXPECT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
    const QStringList after = SqliteReader(path("PARTNER.MDB")).rows("SELECT Idepa FROM PARTNER ORDER BY Idepa");
    QStringList wronglyDeleted, kept;
    for (const QString &c : expected)
        if (!after.contains(c))
            wronglyDeleted << c;
    for (const QString &c : after)
        if (!expected.contains(c))
            kept << c;
    EXPECT_TRUE(wronglyDeleted.isEmpty()) << "deleted while named: " << wronglyDeleted.join(' ').toStdString();
    EXPECT_TRUE(kept.isEmpty()) << "kept although named nowhere: " << kept.join(' ').toStdString();
}

} // namespace
