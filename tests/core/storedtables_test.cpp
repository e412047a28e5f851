// Every table of the databases this program writes, found from the shipped schemas, with the
// rule that keeps what it stores from being shown across users: a table added to a schema fails
// here until its rule is named. The tables that hold computed figures are the ones whose rule
// names who may store them and who may read them.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// table (lower case) -> its rule
const QMap<QString, QString> &rules()
{
    static const QMap<QString, QString> r = {
        // The own database (ZEV.MDB): every table is this program's.
        {"obdobje", "no figures: the allowed period"},
        {"obol_kumulativni", "computed (statement build, allocation): rows by cost-centre code, read through the user's "
                             "cost centres; the allocation is run only by a user without a condition"},
        {"obol", "typed direct postings and computed allocation rows by cost-centre code, read through the user's cost "
                 "centres; allocation rows written only by a user without a condition"},
        {"plan", "typed annual plan by cost-centre code, read through the user's cost centres"},
        {"kazalniki", "computed: results stored only for the company (no cost centre chosen, a user without a condition) "
                      "with their periods; an evaluation for some cost centres stays in its window; a limited user's "
                      "definitions hold only their cost centres"},
        {"stroskovniplan", "typed project plan by project code, read through the user's cost centres"},
        {"porabamateriala", "typed project plan lines by project code, read through the user's cost centres"},
        {"porabastoritev", "typed project plan lines by project code, read through the user's cost centres"},
        {"porabadela", "typed project plan lines by project code, read through the user's cost centres"},
        {"porabamehanizacije", "typed project plan lines by project code, read through the user's cost centres"},
        {"porabaindirektnih", "typed project plan lines by project code, read through the user's cost centres"},
        // The ledger (GK.MDB): filled by the ledger program, but for the forms' computed rows.
        {"promet", "filled by the ledger program; read through the user's cost centres"},
        {"promets", "filled by the ledger program"},
        {"irac", "filled by the ledger program"},
        {"prac", "filled by the ledger program"},
        {"obolvsp", "no figures: kinds of revenue and expense"},
        {"obolvsp1", "no figures: kinds of revenue and expense"},
        {"obolvsp2", "no figures: kinds of revenue and expense"},
        {"obolvsp3", "no figures: kinds of revenue and expense"},
        {"eursit", "no figures: the home currency"},
        {"obrazci", "no figures: the forms, maintained by the ledger program"},
        {"defpost", "no figures: the forms' formula lines, maintained by the ledger program"},
        {"konst", "constants of the forms, maintained by the ledger program"},
        {"izppost", "computed: stored only by a user without a condition, with the period and the cost centre in "
                    "izppostobracun; a limited user computes the form in memory and never reads the stored rows; "
                    "printed without computing under the stored period and cost centre"},
        // The code lists (TOLSIF.MDB): the suite's, some columns written here.
        {"nalogi", "cost centres; plan totals and marks written by cost-centre row, read through the user's cost centres"},
        {"konti", "no figures: the chart of accounts"},
        {"uporabniki", "no figures: the users and their conditions"},
        {"maticni", "no figures: the company's data"},
        {"delitev", "allocation keys by cost centre"},
        {"opravila", "no figures: the tasks list"},
        {"prodm", "no figures: work places"},
    };
    return r;
}

QStringList tablesOf(const QString &schema)
{
    QFile f(QDir(testsupport::sourceDir()).filePath(QStringLiteral("data/schema/") + schema));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << schema.toStdString();
    QStringList out;
    const QRegularExpression create(QStringLiteral("CREATE TABLE\\s+\"?([A-Za-z0-9_]+)\"?"), QRegularExpression::CaseInsensitiveOption);
    auto it = create.globalMatch(QString::fromUtf8(f.readAll()));
    while (it.hasNext())
        out << it.next().captured(1).toLower();
    return out;
}

} // namespace

TEST(StoredTables, EveryTableThisProgramWritesHasItsRule)
{
    QSet<QString> seen;
    for (const char *schema : {"zev.sql", "gk.sql", "tolsif.sql"}) {
        const QStringList tables = tablesOf(QString::fromLatin1(schema));
        ASSERT_FALSE(tables.isEmpty()) << schema;
        for (const QString &t : tables) {
            EXPECT_TRUE(rules().contains(t)) << schema << ": " << t.toStdString() << " has no rule";
            seen.insert(t);
        }
    }
    for (auto it = rules().begin(); it != rules().end(); ++it)
        EXPECT_TRUE(seen.contains(it.key())) << it.key().toStdString() << " is in no schema";
}
