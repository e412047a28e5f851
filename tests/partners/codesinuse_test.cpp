// A code that rows of other tables carry is never orphaned by its code list's window: "Brisanje"
// and a code retyped in the grid are refused with the places it is used named, or (the cost
// centres) the change is carried into every table. The family is taken from the demo firm's
// files: every code list (a table with a unique key of one text column) whose codes make up a
// column of another table in any database file of the folder; each one found has its window
// below or is named with why it has none.
#include "codelists/sifkonti.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifvsp.h"
#include "partners/sifskupine.h"
#include "partners/sifstranke.h"
#include "partnersfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QLineEdit>
#include <QMap>
#include <QSet>

#include <functional>
#include <iostream>

namespace {

using testsupport::SqliteReader;

struct Column {
    QString file, table, column;
    QString name() const { return file + QLatin1Char(' ') + table + QLatin1Char('.') + column; }
};

// A code list found in the files, and the columns of other tables that carry its codes.
struct CodeList {
    Column key;
    QSet<QString> codes;
    QList<Column> carriedBy;
};

// The storage layer's own tables (its catalogue, SQLite's statistics): no data of the firm.
bool layerTable(const QString &table)
{
    return table.startsWith(QLatin1Char('_')) || table.startsWith(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// Every column's distinct texts (up to 500), by column.
QList<QPair<Column, QSet<QString>>> columnValues(const QString &folder)
{
    QList<QPair<Column, QSet<QString>>> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const SqliteReader db(path);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : db.tables())
            for (const QString &column : layerTable(table) ? QStringList() : db.columns(table)) {
                const QStringList values = db.rows(QStringLiteral("SELECT DISTINCT trim(\"%1\") FROM \"%2\" WHERE "
                                                                  "typeof(\"%1\")='text' AND trim(\"%1\")<>'' LIMIT 500")
                                                       .arg(column, table));
                if (!values.isEmpty())
                    out.append({Column{file, table, column}, QSet<QString>(values.begin(), values.end())});
            }
    }
    return out;
}

// The code lists of the files: a unique index (or primary key) of one text column of a table with
// rows; each with the columns elsewhere whose values are mostly its codes (and not only codes of
// one or two characters).
QList<CodeList> codeLists(const QString &folder)
{
    const auto values = columnValues(folder);
    QList<CodeList> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const SqliteReader db(path);
        const QString file = QDir(folder).relativeFilePath(path);
        for (const QString &table : db.tables()) {
            if (layerTable(table))
                continue;
            QStringList keys;
            for (const QString &index :
                 db.rows(QStringLiteral("SELECT name FROM pragma_index_list('%1') WHERE \"unique\"=1").arg(table))) {
                const QStringList cols = db.rows(QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(index));
                if (cols.size() == 1 && !keys.contains(cols.first(), Qt::CaseInsensitive))
                    keys << cols.first();
            }
            for (const QString &key : keys) {
                CodeList list{Column{file, table, key}, {}, {}};
                for (const auto &[c, v] : values)
                    if (c.file == file && c.table == table && c.column.compare(key, Qt::CaseInsensitive) == 0)
                        list.codes = v;
                if (list.codes.isEmpty())
                    continue;
                for (const auto &[c, v] : values) {
                    // The list itself, and its copies in other files (the archive year's).
                    if (c.table.compare(table, Qt::CaseInsensitive) == 0 && c.column.compare(key, Qt::CaseInsensitive) == 0)
                        continue;
                    int hits = 0;
                    bool longer = false;
                    for (const QString &x : v)
                        if (list.codes.contains(x)) {
                            ++hits;
                            longer = longer || x.size() > 2;
                        }
                    if (longer && 2 * hits >= v.size())
                        list.carriedBy << c;
                }
                if (!list.carriedBy.isEmpty())
                    out << list;
            }
        }
    }
    return out;
}

enum class OnChange { Refused, Carried };

struct Window {
    const char *table; // upper case
    std::function<codelists::CodeListWindow *()> open;
    OnChange onChange;
    const char *newCode;
};

const Window kWindows[] = {
    {"PARTNER", [] { return new partners::sifStranke; }, OnChange::Refused, "19999"},
    {"PARTSKUP", [] { return new partners::sifskupine; }, OnChange::Refused, "QQQ"},
    {"KONTI", [] { return new codelists::sifkonti; }, OnChange::Refused, "7609"},
    {"OBOLVSP", [] { return new codelists::sifVSP; }, OnChange::Refused, "999"},
    {"KRAJI", [] { return new codelists::sifposte; }, OnChange::Refused, "9999"},
    {"UPORABNIKI", [] { return new codelists::sifuporabniki; }, OnChange::Refused, "novi"},
    {"NALOGI", [] { return new codelists::sifNAL; }, OnChange::Carried, "49999"},
};

// Code lists of the files with no window of this program that deletes or changes their codes.
const QMap<QString, const char *> kNoWindow = {
    {"KATALOG", "the articles of the sales and stock program: only listed here (sifzaloge deletes stock rows of SKLAD)"},
    {"KLASIF", "the article classes of the sales and stock program: only read here"},
    {"OBRAZCI", "the ledger's forms: only read here (the balance form printouts)"},
    {"PRODM", "the work places: only read here (the analytic plan)"},
    {"VALUTE", "the currencies: only read here (the partner editor's choice)"},
    {"STROSKOVNIPLAN", "the project plans: no window deletes a project or changes its code"},
    {"OBOLVSP1", "the kinds of OBOL variant 1: the same window as OBOLVSP, on the variant in force"},
    {"OBOLVSP2", "the kinds of OBOL variant 2: the same window as OBOLVSP, on the variant in force"},
    {"OBOLVSP3", "the kinds of OBOL variant 3: the same window as OBOLVSP, on the variant in force"},
};

struct CodesInUse : ::testing::Test {
    testsupport::TempDir dir;
    QString home;
    QString previousCurrent = QDir::currentPath();
    std::unique_ptr<testsupport::EnvGuard> homeGuard;

    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 1500);
        home = QDir(dir.path()).absolutePath();
        homeGuard = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", home);
        testsupport::startDemoInstallation(home);
    }
    void TearDown() override
    {
        testsupport::stopDemoInstallation();
        QDir::setCurrent(previousCurrent);
    }
    int count(const Column &c, const QString &code) const
    {
        return SqliteReader(QDir(home).filePath(c.file))
            .rows(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE trim(\"%2\")='%3'").arg(c.table, c.column, code))
            .value(0)
            .toInt();
    }
};

TEST_F(CodesInUse, ARefusedOrCarriedChangeAndARefusedDeleteLeaveNoRowWithoutItsCode)
{
    const QList<CodeList> lists = codeLists(home);
    QStringList family, unwindowed;
    for (const CodeList &l : lists) {
        QStringList by;
        for (const Column &c : l.carriedBy)
            by << c.name();
        family << l.key.name() + QStringLiteral(" <- ") + by.join(QStringLiteral(", "));
        const QString table = l.key.table.toUpper();
        const bool windowed = std::any_of(std::begin(kWindows), std::end(kWindows),
                                          [&](const Window &w) { return table == QLatin1String(w.table); });
        if (!windowed && !kNoWindow.contains(table))
            unwindowed << l.key.name();
    }
    if (qEnvironmentVariableIsSet("ZEV_SHOW_FAMILY"))
        std::cout << "code lists carried by other tables:\n  " << family.join(QStringLiteral("\n  ")).toStdString()
                  << std::endl;
    EXPECT_TRUE(unwindowed.isEmpty()) << "code lists carried elsewhere with neither a window here nor a reason:\n  "
                                      << unwindowed.join(QStringLiteral("\n  ")).toStdString();

    for (const Window &w : kWindows) {
        const auto list = std::find_if(lists.begin(), lists.end(),
                                       [&](const CodeList &l) { return l.key.table.toUpper() == QLatin1String(w.table); });
        if (list == lists.end())
            continue; // the demo firm's rows carry none of the list's codes (the users)
        // A code of the list that rows elsewhere carry: the one carried most.
        QString code;
        int most = 0;
        for (const QString &c : list->codes) {
            int n = 0;
            for (const Column &by : list->carriedBy)
                n += count(by, c);
            if (n > most || (n == most && c < code))
                most = n, code = c;
        }
        ASSERT_GT(most, 0) << w.table;
        SCOPED_TRACE(std::string(w.table) + " " + code.toStdString());
        auto carried = [&](const QString &c) {
            int n = 0;
            for (const Column &by : list->carriedBy)
                n += count(by, c);
            return n;
        };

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
            EXPECT_EQ(count(list->key, code), 1);
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
            const QString told = prompts.calls()[0].text;
            EXPECT_TRUE(told.startsWith(QStringLiteral("Šifre %1 ni mogoče brisati, ker je v uporabi:").arg(code)))
                << told.toStdString();
            for (const Column &by : list->carriedBy)
                if (count(by, code) > 0)
                    EXPECT_TRUE(told.contains(by.table + QLatin1Char('.') + by.column)) << by.name().toStdString();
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
            auto *cell = QApplication::focusWidget();
            for (const QChar ch : QString::fromLatin1(w.newCode))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            (void)cell;
            const QString newCode = QString::fromLatin1(w.newCode);
            if (w.onChange == OnChange::Refused) {
                EXPECT_EQ(window->Tabela->Col(), 0);
                ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
                EXPECT_TRUE(prompts.calls()[0].text.startsWith(
                    QStringLiteral("Šifre %1 ni mogoče spremeniti, ker je v uporabi:").arg(code)))
                    << prompts.calls()[0].text.toStdString();
                window->Tabela->setDataChanged(false);
                window->rs->CancelUpdate();
                EXPECT_EQ(count(list->key, code), 1);
                EXPECT_EQ(count(list->key, newCode), 0);
                EXPECT_EQ(carried(code), before);
            } else {
                EXPECT_EQ(window->Tabela->Col(), 1) << prompts.texts().join('\n').toStdString();
                EXPECT_EQ(count(list->key, code), 0);
                EXPECT_EQ(count(list->key, newCode), 1);
                EXPECT_EQ(carried(code), 0);
                EXPECT_EQ(carried(newCode), before);
            }
        }
        window->Tabela->setDataChanged(false);
        window->close();
    }
}

} // namespace
