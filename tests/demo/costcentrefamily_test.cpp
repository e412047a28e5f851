// Who reads figures by cost centre. The tables come from the demo firm's databases (every
// column whose values are codes of NALOGI), the readers from the sources (every file whose SQL
// or whose report definition reads one of those tables): each reader either limits its rows by
// the user's cost centres (core/userlevel) or is named below with why it needs no limit. A new
// reader of such a table fails here until it does one or the other.
#include "demo_fixture.h"

#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// The tables (upper case) with a column of cost-centre codes, found by the columns' values in
// every database of the demo firm. A column counts when at least half of its distinct texts are
// codes of NALOGI and one of them is an analytic code (five characters): a short code alone
// ("1", "2") is as likely a kind or a number.
QStringList costCentreTables(QStringList *columns)
{
    const QString folder = demotest::installation();
    demotest::Db tol(QDir(folder).filePath(QStringLiteral("TOLSIF.MDB")));
    QSet<QString> codes;
    for (const QString &c : tol.rows(QStringLiteral("SELECT DISTINCT trim(nalog) FROM NALOGI WHERE nalog IS NOT NULL")))
        codes.insert(c);
    QSet<QString> tables;
    QDirIterator it(folder, {QStringLiteral("*.MDB")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        demotest::Db db(path);
        for (const QString &table : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            for (const QString &info : db.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
                const QString column = info.section(QLatin1Char('|'), 1, 1);
                const QStringList values = db.rows(QStringLiteral("SELECT DISTINCT trim(\"%1\") FROM \"%2\" WHERE "
                                                                  "typeof(\"%1\")='text' AND trim(\"%1\")<>'' LIMIT 500")
                                                       .arg(column, table));
                int hits = 0;
                bool analytic = false;
                for (const QString &v : values)
                    if (codes.contains(v)) {
                        ++hits;
                        analytic = analytic || v.size() >= 5;
                    }
                if (analytic && 2 * hits >= values.size()) {
                    tables.insert(table.toUpper());
                    if (columns)
                        *columns << QFileInfo(path).fileName() + QLatin1Char(' ') + table + QLatin1Char('.') + column;
                }
            }
        }
    }
    QStringList sorted(tables.begin(), tables.end());
    sorted.sort();
    return sorted;
}

// The text of a file's string literals (those of its code: a line that is a comment quotes
// nothing the program runs).
QString literals(const QString &source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression commentLine(QStringLiteral(R"(^\s*//.*$)"), QRegularExpression::MultilineOption);
    const QString code = QString(source).remove(commentLine);
    QString all;
    for (auto m = literal.globalMatch(code); m.hasNext();)
        all += m.next().captured(1) + QLatin1Char('\n');
    return all;
}

QRegularExpression readsTable(const QString &table)
{
    return QRegularExpression(QStringLiteral(R"((from|join|update|into)\s+\[?%1\b|^\s*%1\s*$)").arg(table),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
}

// What a file calls when it limits rows or codes by the user's cost centres.
const QRegularExpression kLimits(QStringLiteral(
    R"(core::(costCentreRestriction|nalogiCondition|userCostCentres|restrictedCostCentres|acceptCostCentre|costCentresRestricted|costCentreCondition|costCentreAllowed|statementListCondition|statementListCentres)|costCentreTerms)"));

// Readers that need no limit, and why.
const QMap<QString, const char *> kNeedNone = {
    {"src/allocation/keytablerun.cpp", "the allocation run: level 01"},
    {"src/allocation/runsupport.cpp", "the allocation run: level 01"},
    {"src/allocation/utility.cpp", "the utility allocation run: level 01"},
    {"src/allocation/utilitysupport.cpp", "the utility allocation run: level 01"},
    {"src/allocation/writers.cpp", "the allocation run's writes: level 01"},
    {"src/core/lookups.cpp", "the description of a code the caller already holds"},
    {"src/core/registry.cpp", "names the variant's statement table; reads no rows"},
    {"src/indicators/sifkazalnik.cpp", "the definitions of the indicators (accounts, not figures)"},
    {"src/indicators/ledger.cpp", "checks that the ledger's amounts can be summed at all before any figure; "
                                  "shows no figure"},
    {"src/obol/levels.cpp", "takes the condition from its callers (rukobol, zevobol)"},
    {"src/obol/kreirajobol.cpp", "builds the statement's rows; every window lists only the user's centres of them"},
    {"src/obol/obolsql.cpp", "the statement's SQL; its windows and printouts limit the centres they show"},
    {"src/partners/maintenance.cpp", "renumbers a partner's code in every table; shows no figures"},
    {"src/partners/frmvstranke_contract.cpp", "a partner's contract names its cost centre; no figures by centre"},
    {"src/planning/analytic.cpp", "the analytic plan of a centre chosen through vplananalitika's check"},
    {"src/allocation/defaultrun.cpp", "the allocation run: level 01"},
    {"src/allocation/sectorrun.cpp", "the allocation run: level 01"},
    {"src/allocation/factorrun.cpp", "the allocation run: level 01"},
    {"src/codelists/renamecascade.cpp", "renames a code in every table that holds it; shows no figures"},
    {"src/codelists/renamejournal.cpp", "names the renamed list in its message; the rename itself is renamecascade's"},
    {"src/core/ownindexes.cpp", "adds missing indexes to the plan's table; reads none of its rows"},
    {"src/obol/comparisongrid.cpp", "the plan of the centres of the window's list, which holds the user's only"},
    {"src/obolprint/realization.cpp", "hands its request to obol::printRealization, which limits the centres"},
    {"src/core/userlevel.cpp", "the rule itself: reads the user's codes from NALOGI"},
    {"src/report/families.cpp", "names the report definitions; reads no rows"},
    {"src/indicators/evaluation.cpp", "asks only whether an account holds postings of no cost centre; its "
                                      "figures come through the ledger queries, which limit"},
    {"src/core/ledgersums.cpp", "checks that the ledger's amounts can be added up; shows no figure"},
    {"src/obol/obolsources.cpp", "reads the statement build's sources and checks their amounts can be added; "
                                 "every window lists only the user's centres of the rows built"},
    {"src/sales_reports/stocksums.cpp", "checks that the sales and stock amounts a report sums can be added; shows "
                                        "no figure"},
    {"src/codelists/codecatalogue.cpp", "names the columns that hold each code list; reads no rows"},
    {"src/obol/monthrecord.cpp", "records what a statement month read of the ledger (counts and sums of the "
                                 "whole month); shows no figure"},
    {"src/codelists/kindsinuse.cpp", "asks whether a kind is named by any row; shows no figures"},
    {"src/codelists/sessionwriterule.cpp", "the write rule itself: reads which tables hold a centre and the "
                                           "user's codes"},
    // Names that are no SQL (captions, settings keys, column names, links made at first start).
    {"src/shell/akazalo.cpp", "captions of the menu and buttons"},
    {"src/shell/prvic.cpp", "settings keys and the tables linked at the first start"},
    {"src/obol/periodgrid.cpp", "a column caption"},
    {"src/obolprint/sheetparams.cpp", "a column caption"},
    {"src/obolprint/printsource.h", "a check box's caption"},
    {"src/codelists/sifkonti.cpp", "the accounts' statement-kind column"},
    {"src/codelists/kindsrebuild.cpp", "the accounts' statement-kind column"},
    {"src/codelists/sifzaloge.cpp", "a menu caption"},
    {"src/core/accountgroups.cpp", "the accounts' statement-kind column"},
    {"src/oboledit/planimport.cpp", "replaces the whole plan; its window (sifplan) runs it only for a user "
                                    "without a condition"},
};

} // namespace

TEST(CostCentreFamily, EveryReaderOfACostCentreTableLimitsItOrIsNamed)
{
    QStringList columns;
    const QStringList tables = costCentreTables(&columns);
    // The demo's tables of figures by cost centre are found (not a list kept here).
    for (const char *t : {"PROMET", "NALOGI", "PLAN", "OBOL", "GLADOK", "RACUNI", "STROSKOVNIPLAN"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t))) << t << " not in " << tables.join(',').toStdString();

    const QString root = testsupport::sourceDir();
    // Report definitions that read such a table: their builders (the files naming them) read it.
    QMap<QString, QStringList> definitionsReading;
    for (const QFileInfo &def : QDir(root + QStringLiteral("/data/reports")).entryInfoList({QStringLiteral("*.INI")})) {
        QFile f(def.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(f.readAll());
        for (const QString &t : tables)
            if (text.contains(readsTable(t)))
                definitionsReading[def.completeBaseName()] << t;
    }

    QStringList unlisted, members;
    // Headers too: an inline reader there is a reader like any other.
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        const QString sql = literals(source);
        QStringList read;
        for (const QString &t : tables)
            if (sql.contains(readsTable(t)))
                read << t;
        for (auto d = definitionsReading.cbegin(); d != definitionsReading.cend(); ++d)
            if (sql.contains(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(d.key())),
                                                QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)))
                read << d.key() + QLatin1Char('(') + d.value().join(QLatin1Char(',')) + QLatin1Char(')');
        if (read.isEmpty())
            continue;
        const QString rel = QDir(root).relativeFilePath(path);
        const bool limits = source.contains(kLimits);
        members << (limits ? QStringLiteral("limits  ") : QStringLiteral("named   ")) + rel + QStringLiteral(": ")
                       + read.join(QLatin1Char(','));
        if (!limits && !kNeedNone.contains(rel))
            unlisted << rel + QStringLiteral(": ") + read.join(QLatin1Char(','));
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "readers of cost-centre tables that neither limit by the user's cost centres "
                                       "nor are named:\n  "
                                    << unlisted.join(QStringLiteral("\n  ")).toStdString();
    if (qEnvironmentVariableIsSet("ZEV_SHOW_FAMILY"))
        std::cout << "columns:\n  " << columns.join(QStringLiteral("\n  ")).toStdString() << "\nmembers:\n  "
                  << members.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}
