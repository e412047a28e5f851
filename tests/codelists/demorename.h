#pragma once
// The demo installation written into a temporary folder for the tests of renames and deletes of
// codes on it: loaded as the main window loads the firm of its settings file, the cost-centre
// window on it driven as a user does, and the scan of every cell of every database file and every
// key of every settings file below the folder. The scan finds cells by their value alone (the
// files from the folder, the tables and columns from each file's schema), never from the
// program's own list of databases or its code catalogue.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/ini/inidocument.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <random>

#include <sqlite3.h>

namespace codelisttest {

// Every cell holding `code` (blanks around it ignored) in every table of every SQLite file below
// `folder`: "FILE table.column" -> the number of rows.
inline QMap<QString, int> cellsHolding(const QString &folder, const QString &code)
{
    QMap<QString, int> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const testsupport::SqliteReader db(path);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : db.tables())
            for (const QString &column : db.columns(table)) {
                const int n = db.rows(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE typeof(\"%2\")='text' AND "
                                                     "trim(\"%2\")='%3'")
                                          .arg(table, column, code))
                                  .value(0)
                                  .toInt();
                if (n > 0)
                    out[file + QLatin1Char(' ') + table + QLatin1Char('.') + column] = n;
            }
    }
    return out;
}

// Every key of every settings file below `folder` whose value (blanks around it ignored) is `code`:
// "ZEV.ini [FIRMA1] REZSTRM" -> 1.
inline QMap<QString, int> keysHolding(const QString &folder, const QString &code)
{
    QMap<QString, int> out;
    QDirIterator it(folder, {QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString section;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
                section = line.mid(1, line.size() - 2);
            else if (line.contains(QLatin1Char('=')) && line.section(QLatin1Char('='), 1).trimmed() == code)
                out[QDir(folder).relativeFilePath(path) + QStringLiteral(" [") + section + QStringLiteral("] ")
                    + line.section(QLatin1Char('='), 0, 0)] = 1;
        }
    }
    return out;
}

// Every cell and settings key holding `code` below `folder`.
inline QMap<QString, int> referencesTo(const QString &folder, const QString &code)
{
    QMap<QString, int> out = cellsHolding(folder, code);
    out.insert(keysHolding(folder, code));
    return out;
}

inline QString listed(const QMap<QString, int> &cells)
{
    QStringList l;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        l << it.key() + QStringLiteral(": ") + QString::number(it.value());
    return l.join(QStringLiteral("\n"));
}

inline int total(const QMap<QString, int> &cells)
{
    int n = 0;
    for (int v : cells)
        n += v;
    return n;
}

inline QStringList filesOf(const QMap<QString, int> &cells)
{
    QStringList out;
    for (const QString &k : cells.keys())
        if (!out.contains(k.section(QLatin1Char(' '), 0, 0)))
            out << k.section(QLatin1Char(' '), 0, 0);
    return out;
}

// Answers each question Da or Ne as `random` draws (Da every time with `alwaysYes`), every other
// box OK (Prekliči where it asks to try again), keeping the texts.
struct CoinPrompter : ui::TestPrompter {
    std::mt19937 *random = nullptr;
    bool alwaysYes = false;
    QStringList told;  // the boxes that tell
    QStringList asked; // the questions, with their answers
    bool coin() { return alwaysYes || !random || std::uniform_int_distribution<int>(0, 1)(*random) == 1; }
    int msgBox(const QString &text, int style, const QString &) override
    {
        if ((style & 7) == ui::vbYesNo || (style & 7) == ui::vbYesNoCancel) {
            const bool yes = coin();
            asked << (yes ? QStringLiteral("Da: ") : QStringLiteral("Ne: ")) + text;
            return yes ? ui::vbYes : ui::vbNo;
        }
        told << text;
        return (style & 7) == ui::vbRetryCancel ? ui::vbCancel : ui::vbOK;
    }
    bool askYesNo(const QString &text, const QString &, bool) override
    {
        const bool yes = coin();
        asked << (yes ? QStringLiteral("Da: ") : QStringLiteral("Ne: ")) + text;
        return yes;
    }
};

// A cell or settings key holding a code: where it is and the code it held.
struct HeldCell {
    QString place; // "FILE|table|column|rowid", or "ZEV.ini||key|section"
    QString code;
};

// Every key of `folder`'s ZEV.ini: "ZEV.ini||key|section" -> its value, trimmed.
inline QHash<QString, QString> settingsKeysAt(const QString &folder)
{
    QHash<QString, QString> out;
    QFile f(QDir(folder).filePath(QStringLiteral("ZEV.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const ini::Document doc = ini::Document::parse(f.readAll());
    QString section;
    for (const auto &line : doc.lines()) {
        if (const auto name = ini::Document::sectionOf(line.text)) {
            section = *name;
            continue;
        }
        const int eq = line.text.indexOf('=');
        if (eq > 0)
            out[QStringLiteral("ZEV.ini||") + line.text.left(eq).trimmed() + '|' + section] = line.text.mid(eq + 1).trimmed();
    }
    return out;
}

// Every text cell of every SQLite file below `folder` and every key of its ZEV.ini whose value
// (blanks around it ignored) is one of `codes`, each with its place; the columns `skip` names
// (file relative to the folder, table, column) are left out.
inline QList<HeldCell> cellsHoldingAny(const QString &folder, const QSet<QString> &codes,
                                       const std::function<bool(const QString &, const QString &, const QString &)> &skip)
{
    QList<HeldCell> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const testsupport::SqliteReader db(path);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : db.tables())
            for (const QString &column : db.columns(table)) {
                if (skip && skip(file, table, column))
                    continue;
                for (const QString &row : db.rows(QStringLiteral("SELECT rowid || char(9) || trim(\"%2\") FROM \"%1\" "
                                                                 "WHERE typeof(\"%2\")='text' AND trim(\"%2\")<>''")
                                                      .arg(table, column))) {
                    const QString value = row.section('\t', 1);
                    if (codes.contains(value))
                        out << HeldCell{file + '|' + table + '|' + column + '|' + row.section('\t', 0, 0), value};
                }
            }
    }
    const QHash<QString, QString> keys = settingsKeysAt(folder);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (codes.contains(it.value()))
            out << HeldCell{it.key(), it.value()};
    return out;
}

// The value each of `cells` holds now, by its place (a cell whose row is gone is absent).
inline QHash<QString, QString> valuesAt(const QString &folder, const QList<HeldCell> &cells)
{
    QHash<QString, QString> out = settingsKeysAt(folder);
    QSet<QString> read;
    for (const HeldCell &c : cells) {
        const QStringList p = c.place.split('|');
        if (p[0] == QLatin1String("ZEV.ini") || read.contains(p[0] + '|' + p[1] + '|' + p[2]))
            continue;
        read.insert(p[0] + '|' + p[1] + '|' + p[2]);
        const testsupport::SqliteReader db(QDir(folder).filePath(p[0]));
        for (const QString &row :
             db.rows(QStringLiteral("SELECT rowid || char(9) || ifnull(trim(\"%2\"),'') FROM \"%1\"").arg(p[1], p[2])))
            out[p[0] + '|' + p[1] + '|' + p[2] + '|' + row.section('\t', 0, 0)] = row.section('\t', 1);
    }
    return out;
}

// The demo installation of `postings` postings in 2025 (with the archive year when `archive`),
// written by SetUp; a derived fixture sets the two in its constructor.
struct DemoFirmTest : ::testing::Test {
    int postings = 1500;
    bool archive = true;
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;
    std::unique_ptr<codelists::sifNAL> w;

    void SetUp() override
    {
        demo::Options o;
        o.folder = dir.path();
        o.postings = postings;
        o.year = 2025;
        o.archive = archive;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        home = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        closeCentres();
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    QString path(const char *file) const { return QDir(home).filePath(QString::fromLatin1(file)); }
    // The first column of a query's rows on a file of the installation.
    QStringList rows(const char *file, const QString &query) const
    {
        return testsupport::SqliteReader(path(file)).rows(query);
    }
    // Plain SQL run on a file of the installation, as another program would.
    void sql(const char *file, const QString &text) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path(file)).constData(), &db), SQLITE_OK);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << text.toStdString();
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // The settings file's sections, changed by `change` and written back.
    void editSettings(const std::function<void(ini::Document &)> &change) const
    {
        QFile f(path("ZEV.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ini::Document doc = ini::Document::parse(f.readAll());
        f.close();
        change(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(doc.serialize());
    }
    // `key` of every firm section of ZEV.ini set to `value`.
    void setKey(const char *key, const QString &value) const
    {
        editSettings([&](ini::Document &doc) {
            for (const char *section : {"POTI", "FIRMA1", "FIRMA2", "FIRMA3"})
                doc.setValue(QString::fromLatin1(section), QString::fromLatin1(key), value);
        });
    }
    // The small-inventory database the firm's POTREZ names, holding the code in its movements.
    void smallInventory(const QString &code) const
    {
        sql("REZ.MDB", QStringLiteral("CREATE TABLE promet (NALOG VARCHAR(15), SIFRA VARCHAR(20), PRIHODEK CURRENCY);"
                                      "INSERT INTO promet VALUES ('%1','DI1',10), ('%1','DI2',5), ('11001','DI3',7);")
                           .arg(code));
        editSettings([](ini::Document &doc) {
            doc.setValue(QStringLiteral("FIRMA1"), QStringLiteral("POTREZ"),
                         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\REZ.MDB"));
        });
    }
    // The firm loaded as the main window loads it.
    void load()
    {
        homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
        testsupport::startDemoInstallation(home);
    }
    // The firm's connections closed, as at the end of the program.
    void unload()
    {
        closeCentres();
        testsupport::stopDemoInstallation();
        homeGuard.reset();
    }
    // The cost-centre window on the loaded firm, at the row of `code`.
    void centresAt(const QString &code)
    {
        w.reset(new codelists::sifNAL);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(code));
        ASSERT_FALSE(w->rs->EOF()) << code.toStdString();
    }
    // The firm loaded and the cost-centre window on it, at the row of `code`.
    void openCentresAt(const QString &code)
    {
        load();
        centresAt(code);
    }
    // The code of the current row retyped, and the cell left as the user leaves it.
    void retype(const QString &code)
    {
        w->Tabela->setCol(0);
        w->Tabela->Columns(0).setText(code);
        w->Tabela->setCol(1);
    }
    void closeCentres()
    {
        if (w)
            w->Tabela->setDataChanged(false);
        w.reset();
    }
};

} // namespace codelisttest
