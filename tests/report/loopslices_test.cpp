// LOOP documents whose recordset query differs only in a field of recordset 0 compared with a
// column: the print run reads such a query once and gives each document its own rows. Every
// document must print what its own query gives, whatever form the query has.
#include "report/csvexport.h"
#include "report/document.h"
#include "reportfixture.h"
#include "salesfixture.h"

#include "support/hostilevalues.h"

#include "platform/ui/scriptedprompter.h"

#include <functional>

using reporttest::Drawn;
using reporttest::FakeSurface;
using reporttest::ReportTest;

namespace {

// The numbers printed, per document (each on a sheet of its own).
std::vector<QList<int>> printedDocuments(const FakeSurface &surface)
{
    std::vector<QList<int>> documents(1);
    for (const Drawn &d : surface.drawn) {
        if (d.kind == Drawn::NewPage)
            documents.emplace_back();
        bool number = false;
        const int n = d.text.trimmed().toInt(&number);
        if (d.kind == Drawn::Text && number)
            documents.back() << n;
    }
    return documents;
}

class LoopSlicesTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        db::registerDataShaping();
        zev = fixture.create("ZEV.MDB", reporttest::salesData(30).sql);
        dbtest::runSql(zev, QStringLiteral("UPDATE kupci SET naziv = 'Kos''s d.o.o.' WHERE id = 2"));
        core::connections().cnZev = fixture.open("ZEV.MDB");
        core::connections().cnZevShape = fixture.open("ZEV.MDB", true);
        report::handover().ImeIzpisa = QStringLiteral("POR_KUPCI");
        params({QString(), vb::Variant(), vb::Variant()});
    }

    struct Loop {
        QString sql01 = QStringLiteral("SELECT id, naziv FROM kupci ORDER BY id");
        QString moreParams; // a third parameter of section PARSET
        QString sql11;
        QString cn1 = QStringLiteral("CNZEV");
        QString sort;
        QString group; // a chapter of the recordset printed under each record
    };

    // A definition printing, per record of recordset 0, the invoice numbers of recordset 1.
    void defineLoop(const Loop &l)
    {
        define(QStringLiteral("[NASTAVITVE]\nNVAR=1\nVSAKNASVOJOSTRAN=DA\n"
                              "[RS]\nRS(0)=LOOP\nRSNUM=1\nSQL01=%1\nCN0=CNZEV\nSQL11=%2\nCN1=%3\nRSSORT1=%4\n"
                              "[PARSET]\nNPAR=%7\nPAR(1)=RS0.id\nPAR(2)=RS0.naziv\n%8"
                              "[TELO]\nNRS=1\n"
                              "[POLJA1]\nNP=1\nP1='Račun'\nP1D=%5\nPF=Arial,10\nPX=10\nPY=25\n"
                              "[TELO1]\nRS=1\nGRUPA1=%6\n")
                   .arg(l.sql01, l.sql11, l.cn1, l.sort, l.group.isEmpty() ? QStringLiteral("RS1.st") : QStringLiteral("RSG.st"),
                        l.group, l.moreParams.isEmpty() ? QStringLiteral("2") : QStringLiteral("3"), l.moreParams));
    }

    // The invoice numbers printed, per document (each on a sheet of its own).
    std::vector<QList<int>> run()
    {
        surface->clearLog();
        report::DocumentRun r(st);
        r.settings = settings;
        EXPECT_EQ(report::runReport(r, prompter), report::RunResult::Done) << prompter.texts().join('\n');
        return printedDocuments(*surface);
    }

    // The invoices of the fixture that `of` keeps, in the order of their numbers.
    static QList<int> invoices(std::function<bool(int)> of, bool descending = false)
    {
        QList<int> out;
        for (int i = 1; i <= 30; ++i)
            if (of(i))
                out << i;
        if (descending)
            std::reverse(out.begin(), out.end());
        return out;
    }
    static std::function<bool(int)> ofCustomer(int k)
    {
        return [k](int i) { return (i - 1) % 3 + 1 == k; };
    }

    dbtest::Fixture fixture;
    QString zev;
    report::RunSettings settings;
    ui::ScriptedPrompter prompter;
};

} // namespace

TEST_F(LoopSlicesTest, EachDocumentPrintsWhatItsOwnQueryGives)
{
    const QString byCustomer = QStringLiteral("SELECT st, kupec FROM racuni WHERE racuni.kupec = #P1# ORDER BY st");
    const QString chapters = QStringLiteral("SHAPE {SELECT st, kupec, znesek FROM racuni WHERE racuni.kupec = #P1# "
                                            "ORDER BY st} AS r COMPUTE r, SUM(r.znesek) AS vsota BY kupec");
    struct Case {
        const char *what;
        Loop loop;
        std::function<QList<int>(int)> expected; // per document 1 to 3
    };
    const Case cases[] = {
        {"the customer's invoices", {.sql11 = byCustomer}, [](int k) { return invoices(ofCustomer(k)); }},
        {"unqualified column", {.sql11 = "SELECT st FROM racuni WHERE kupec = #P1# ORDER BY st"},
         [](int k) { return invoices(ofCustomer(k)); }},
        {"sorted", {.sql11 = byCustomer, .sort = "st DESC"}, [](int k) { return invoices(ofCustomer(k), true); }},
        {"a name with a quote",
         {.sql11 = "SELECT racuni.st, kupci.naziv FROM racuni INNER JOIN kupci ON racuni.kupec = kupci.id "
                   "WHERE kupci.naziv = #P2# ORDER BY racuni.st"},
         [](int k) { return invoices(ofCustomer(k)); }},
        // The comparison is one of two alternatives: invoice 1 belongs to every document.
        {"or another condition",
         {.sql11 = "SELECT st, kupec FROM racuni WHERE racuni.kupec = #P1# OR racuni.st = 1 ORDER BY st"},
         [](int k) { return invoices([k](int i) { return i == 1 || (i - 1) % 3 + 1 == k; }); }},
        {"negated", {.sql11 = "SELECT st, kupec FROM racuni WHERE NOT racuni.kupec = #P1# ORDER BY st"},
         [](int k) { return invoices([k](int i) { return (i - 1) % 3 + 1 != k; }); }},
        {"chapters", {.sql11 = chapters, .cn1 = "CNZEVSHAPE", .group = "r"},
         [](int k) { return invoices(ofCustomer(k)); }},
        // Within a query of its own that does not group by the customer: per document, as written.
        {"a query within",
         {.sql11 = "SELECT r.st, r.kupec FROM racuni AS r INNER JOIN (SELECT MIN(racuni.st) AS prvi FROM racuni "
                   "WHERE racuni.kupec = #P1#) AS m ON r.st = m.prvi"},
         [](int k) { return QList<int>{k}; }},
        // Counted without grouping by the customer: one row of the customer's ten invoices.
        {"a count", {.sql11 = "SELECT kupec, COUNT(racuni.st) AS st FROM racuni WHERE racuni.kupec = #P1#"},
         [](int) { return QList<int>{10}; }},
        {"a count per customer",
         {.sql11 = "SELECT kupec, COUNT(racuni.st) AS st FROM racuni WHERE racuni.kupec = #P1# GROUP BY racuni.kupec"},
         [](int) { return QList<int>{10}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defineLoop(c.loop);
        const auto documents = run();
        ASSERT_EQ(documents.size(), 3u);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(documents[size_t(k - 1)], c.expected(k)) << "document " << k;
    }
}

// A customer that comes twice, and a second copy of the run: its chapter is printed whole again.
TEST_F(LoopSlicesTest, AValueAgainOrACopyReadsItsChapterFromTheFirstRow)
{
    Loop loop;
    loop.sql01 = QStringLiteral("SELECT kupci.id, kupci.naziv FROM kupci, kupci AS k2 WHERE k2.id <= 2 ORDER BY kupci.id");
    loop.sql11 = QStringLiteral("SHAPE {SELECT st, kupec, znesek FROM racuni WHERE racuni.kupec = #P1# ORDER BY st} "
                                "AS r COMPUTE r, SUM(r.znesek) AS vsota BY kupec");
    loop.cn1 = QStringLiteral("CNZEVSHAPE");
    loop.group = QStringLiteral("r");
    defineLoop(loop);
    auto documents = run();
    ASSERT_EQ(documents.size(), 6u);
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(documents[size_t(d)], invoices(ofCustomer(d / 2 + 1))) << "document " << d;

    loop.sql01 = QStringLiteral("SELECT id, naziv FROM kupci ORDER BY id");
    defineLoop(loop);
    settings.copies = 2;
    settings.collated = true;
    documents = run();
    ASSERT_EQ(documents.size(), 6u);
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(documents[size_t(d)], invoices(ofCustomer(d % 3 + 1))) << "document " << d;
}

// The query for all documents is read on a connection of its own while recordset 0 is read. A
// parameter that the first document sets anew makes that reading stale: the query is read again
// with the document's value.
TEST_F(LoopSlicesTest, TheDocumentsQueryIsReadBesideTheDocumentList)
{
    Loop loop;
    loop.sql11 = QStringLiteral("SELECT st, kupec FROM racuni WHERE racuni.kupec = #P1# AND racuni.st <= #P3# ORDER BY st");
    const auto upTo = [](int k, int last) { return invoices([k, last](int i) { return ofCustomer(k)(i) && i <= last; }); };
    params({QString(), vb::Variant(), vb::Variant(), vb::Variant(20)});
    defineLoop(loop);
    {
        dbtest::StatementLog shared(core::connections().cnZev);
        const auto documents = run();
        ASSERT_EQ(documents.size(), 3u);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(documents[size_t(k - 1)], upTo(k, 20)) << "document " << k;
        EXPECT_FALSE(shared.statements.join(QLatin1Char('\n')).contains(QLatin1String("racuni"), Qt::CaseInsensitive))
            << shared.statements.join(QLatin1Char('\n')).toStdString();
    }

    loop.moreParams = QStringLiteral("PAR(3)=12\n");
    defineLoop(loop);
    const auto documents = run();
    ASSERT_EQ(documents.size(), 3u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(documents[size_t(k - 1)], upTo(k, 12)) << "document " << k;
}

namespace {

// Partners whose codes hold whatever a code may hold, and a LOOP definition printing, per
// partner, the numbers of its invoices. Each partner has invoices of its own; "P1" and "P1 "
// differ by a trailing blank, "abc" and "ABC" by letter case (texts compare without regard to
// case, so each of the two documents holds the invoices of both), one partner has no code, and
// some partners are not active.
class LoopCodesTest : public ReportTest {
protected:
    struct Partner {
        QString code; // a null text: no code
        bool active = true;
    };
    static std::vector<Partner> partners()
    {
        std::vector<Partner> list{{QStringLiteral("P1")}, {QStringLiteral("P1 "), false}, {QStringLiteral("abc")},
                                  {QStringLiteral("ABC"), false}, {QString()}};
        for (const QString &code : testsupport::hostileTexts())
            list.push_back({code, list.size() % 2 == 0});
        return list;
    }
    static QString literal(const QString &code)
    {
        if (code.isNull())
            return QStringLiteral("NULL");
        return QStringLiteral("'") + QString(code).replace(QLatin1Char('\''), QStringLiteral("''")).replace(QChar(0), QStringLiteral("'||char(0)||'")) + '\'';
    }

    void SetUp() override
    {
        ReportTest::SetUp();
        db::registerDataShaping();
        // Beside each partner's own invoices (k*10+1, k*10+2), rows a loose reading would take:
        // codes the partner's code matches as a pattern or as a column name.
        QString sql = QStringLiteral("CREATE TABLE decoys (k VARCHAR(400));");
        for (const QString &d : testsupport::hostileDecoys())
            sql += QStringLiteral("INSERT INTO decoys VALUES (%1);").arg(literal(d));
        sql += QStringLiteral("CREATE TABLE partner (idepa VARCHAR(400) COLLATE NOCASE, naziv VARCHAR(20) COLLATE NOCASE, "
                                     "aktiven INTEGER);"
                                     "CREATE TABLE promet (st INTEGER, idepa VARCHAR(400) COLLATE NOCASE, znesek DOUBLE);"
                                     "INSERT INTO promet SELECT 900 + rowid, k, 1 FROM decoys;");
        const auto list = partners();
        for (size_t k = 0; k < list.size(); ++k) {
            const QString code = literal(list[k].code);
            sql += QStringLiteral("INSERT INTO partner VALUES (%1, 'n%2', %3);").arg(code).arg(k + 10).arg(list[k].active ? 1 : 0);
            sql += QStringLiteral("INSERT INTO promet VALUES (%1, %3, 1), (%2, %3, 2);").arg((k + 1) * 10 + 1).arg((k + 1) * 10 + 2).arg(code);
        }
        zev = fixture.create("ZEV.MDB", sql);
        core::connections().cnZev = fixture.open("ZEV.MDB");
        core::connections().cnZevShape = fixture.open("ZEV.MDB", true);
        report::handover().ImeIzpisa = QStringLiteral("POR_KODE");
        params({QString(), vb::Variant(), vb::Variant()});
    }

    // The definition: one document per partner (by name), its recordset 1 given by `sql11`
    // (a chapter "r" of it printed when `group`). With `perDocument` the partner's code is set
    // again after the document's recordsets are open, which makes every document read its own
    // query: the reference a query read once must equal.
    void defineLoop(const QString &sql11, bool group, bool perDocument)
    {
        define(QStringLiteral("[NASTAVITVE]\nNVAR=1\nVSAKNASVOJOSTRAN=DA\n"
                              "[RS]\nRS(0)=LOOP\nRSNUM=1\nSQL01=SELECT idepa, naziv FROM partner ORDER BY naziv\nCN0=CNZEV\n"
                              "SQL11=%1\nCN1=%2\n"
                              "[PARSET]\nNPAR=2\nPAR(1)=RS0.idepa\nPAR(2)=RS0.naziv\n%3"
                              "[TELO]\nNRS=1\n"
                              "[POLJA1]\nNP=1\nP1='Račun'\nP1D=%4\nPF=Arial,10\nPX=10\nPY=25\n"
                              "[TELO1]\nRS=1\n%5")
                   .arg(sql11, group ? QStringLiteral("CNZEVSHAPE") : QStringLiteral("CNZEV"),
                        perDocument ? QStringLiteral("[PARSETF]\nNPAR=1\nPAR(1)=RS0.idepa\n") : QString(),
                        group ? QStringLiteral("RSG.st") : QStringLiteral("RS1.st"),
                        group ? QStringLiteral("GRUPA1=r\n") : QString()));
    }

    // The invoice numbers printed, per document, and how many statements read the invoices (the
    // query for all documents may be read beside the list of partners, on a connection of its own,
    // which is not counted).
    std::pair<std::vector<QList<int>>, int> run()
    {
        dbtest::StatementLog log(core::connections().cnZev), shapeLog(core::connections().cnZevShape);
        surface->clearLog();
        report::DocumentRun r(st);
        EXPECT_EQ(report::runReport(r, prompter), report::RunResult::Done) << prompter.texts().join('\n').toStdString();
        const std::vector<QList<int>> documents = printedDocuments(*surface);
        int reads = 0;
        for (const QString &s : log.statements + shapeLog.statements)
            reads += s.contains(QLatin1String("FROM promet"), Qt::CaseInsensitive) ? 1 : 0;
        return {documents, reads};
    }

    // Each partner's own invoices (its code equal to the partner's, without regard to case), in
    // the order of the names; a partner without invoices prints no document (but the first).
    static std::vector<QList<int>> ownInvoices()
    {
        const auto list = partners();
        std::vector<QList<int>> out;
        for (size_t k = 0; k < list.size(); ++k) {
            QList<int> mine;
            for (size_t j = 0; j < list.size(); ++j)
                if (!list[k].code.isNull() && !list[j].code.isNull()
                    && list[k].code.compare(list[j].code, Qt::CaseInsensitive) == 0)
                    mine << int(j + 1) * 10 + 1 << int(j + 1) * 10 + 2;
            std::sort(mine.begin(), mine.end());
            if (!mine.isEmpty() || out.empty())
                out.push_back(mine);
        }
        return out;
    }

    // Whether a run read the invoices once, or per document. A run that reads them once still
    // reads per document for the partner without a code (no filter keeps the rows "= Null" keeps:
    // none) and again for "ABC" after "abc" (the same rows, whose chapters were read), so it
    // counts a few statements, far fewer than the documents.
    static bool readOnce(int reads) { return reads < int(partners().size()) / 2; }

    dbtest::Fixture fixture;
    QString zev;
    ui::ScriptedPrompter prompter;
};

} // namespace

// Whatever a partner's code holds (a leading "&", quotes, wildcards, brackets, a semicolon, a NUL,
// a placeholder, 300 characters), its document holds its own invoices and no other, whether the
// query is read per document or once for the run; a partner without a code has no invoices.
TEST_F(LoopCodesTest, EachPartnerGetsItsOwnInvoicesWhateverItsCodeHolds)
{
    const QString own = QStringLiteral("SELECT promet.st, promet.idepa AS idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st");
    for (const bool perDocument : {true, false}) {
        SCOPED_TRACE(perDocument ? "per document" : "read once");
        defineLoop(own, false, perDocument);
        const auto [documents, reads] = run();
        EXPECT_EQ(documents, ownInvoices());
        EXPECT_EQ(readOnce(reads), !perDocument) << reads;
    }
}

// A query that begins with a placeholder takes the caller's texts as they stand (here its select
// list), but a partner's code set from the record is still a value.
TEST_F(LoopCodesTest, AQueryBeginningWithTheCallersTextTakesTheCodeAsAValue)
{
    params({QString(), vb::Variant(), vb::Variant(), QStringLiteral("SELECT promet.st")});
    defineLoop(QStringLiteral("#P3# FROM promet WHERE promet.idepa = #P1# ORDER BY st"), false, false);
    EXPECT_EQ(run().first, ownInvoices());
}

// A query is read once for the run only where the column of its rows that keeps a document's rows
// is the compared column itself; otherwise per document. Either way every document prints what
// its own query gives.
TEST_F(LoopCodesTest, ReadOnceOnlyWhereTheResultColumnIsTheComparedColumn)
{
    struct Case {
        const char *what;
        QString sql11;
        bool group;
        bool readOnce;
    };
    const Case cases[] = {
        {"the compared column", "SELECT promet.st, promet.idepa AS idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st",
         false, true},
        {"in other letter case", "SELECT PROMET.ST, [PROMET].[IDEPA] AS IDEPA FROM PROMET WHERE promet.idepa = #P1# ORDER BY st",
         false, true},
        {"unqualified, one table", "SELECT st, idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st", false, true},
        {"an alias over an expression", "SELECT promet.st, TRIM(promet.idepa) AS idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st",
         false, false},
        {"another table's column of a LEFT JOIN",
         "SELECT promet.st, partner.idepa AS idepa FROM promet LEFT JOIN partner ON (promet.idepa = partner.idepa AND "
         "partner.aktiven = 1) WHERE promet.idepa = #P1# ORDER BY promet.st",
         false, false},
        {"unqualified beside a join",
         "SELECT promet.st, idepa2 AS idepa FROM promet, (SELECT MIN(idepa) AS idepa2 FROM partner) AS p WHERE promet.idepa = #P1# ORDER BY promet.st",
         false, false},
        {"chapters by the compared column",
         "SHAPE {SELECT promet.st, promet.idepa AS idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st} AS r COMPUTE r BY idepa",
         true, true},
        {"chapters by an expression",
         "SHAPE {SELECT promet.st, UCASE(TRIM(promet.idepa)) AS idepa FROM promet WHERE promet.idepa = #P1# ORDER BY st} AS r "
         "COMPUTE r BY idepa",
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defineLoop(c.sql11, c.group, true);
        const auto [reference, perDocumentReads] = run();
        defineLoop(c.sql11, c.group, false);
        const auto [documents, reads] = run();
        EXPECT_EQ(documents, reference);
        EXPECT_EQ(readOnce(reads), c.readOnce) << reads;
        EXPECT_FALSE(readOnce(perDocumentReads)) << perDocumentReads;
    }
}

// A documents' query that is recordset 0's own query with its comparison left true (recordset 0
// lists the documents with their chapters and sums) is read once for the run, by recordset 0:
// each document takes its row from there. The print run and the CSV run alike.
TEST_F(LoopSlicesTest, TheDocumentListItselfServesTheDocuments)
{
    // Every reading of the query calls counted() once per invoice: a reading on a connection of
    // its own, which lacks the function, fails and is made again on the run's own connection.
    static int calls = 0;
    sqlite3_create_function(
        core::connections().cnZevShape->sqliteHandle(), "counted", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            ++calls;
            sqlite3_result_value(ctx, argv[0]);
        },
        nullptr, nullptr);
    const QString query = QStringLiteral(
        "SHAPE {SELECT racuni.st, racuni.kupec, kupci.naziv FROM racuni INNER JOIN kupci ON racuni.kupec = kupci.id "
        "WHERE counted(racuni.st) <= #P2# AND racuni.kupec = %1 ORDER BY racuni.st} AS r COMPUTE r, COUNT(r.st) AS n, "
        "CALC(n * 2) AS dva BY kupec, naziv");
    define(QStringLiteral("[NASTAVITVE]\nNVAR=1\nVSAKNASVOJOSTRAN=DA\n"
                          "[RS]\nRS(0)=LOOP\nRSNUM=1\nSQL01=%1\nCN0=CNZEVSHAPE\nRSSORT0=kupec DESC\n"
                          "SQL11=%2\nCN1=CNZEVSHAPE\n"
                          "[PARSET]\nNPAR=1\nPAR(1)=RS0.kupec\n"
                          "[TELO]\nNRS=1\n"
                          "[POLJA1]\nNP=1\nP1='Račun'\nP1D=RSG.st\nPF=Arial,10\nPX=10\nPY=25\n"
                          "[TELO1]\nRS=1\nGRUPA1=r\n")
               .arg(query.arg(QStringLiteral("racuni.kupec")), query.arg(QStringLiteral("#P1#"))));
    params({QString(), vb::Variant(), vb::Variant(24)});
    const auto upTo24 = [](int k) { return invoices([k](int i) { return ofCustomer(k)(i) && i <= 24; }); };
    calls = 0;
    const auto documents = run();
    ASSERT_EQ(documents.size(), 3u);
    for (int k = 3; k >= 1; --k)
        EXPECT_EQ(documents[size_t(3 - k)], upTo24(k)) << "customer " << k;
    EXPECT_EQ(calls, 30) << "the query was read " << calls / 30.0 << " times";

    calls = 0;
    report::ExportCaller caller;
    const QString out = fixture.dir.file(QStringLiteral("loop.csv"));
    ASSERT_TRUE(report::csv_izpis(st, caller, out, prompter)) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(calls, 30) << "the query was read " << calls / 30.0 << " times";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList numbers, wanted;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (bool number = false; line.trimmed().replace('"', "").toInt(&number), number)
            numbers << QString::fromLatin1(line.trimmed()).remove(QLatin1Char('"'));
    for (int k = 3; k >= 1; --k)
        for (int i : upTo24(k))
            wanted << QString::number(i);
    EXPECT_EQ(numbers, wanted);
}
