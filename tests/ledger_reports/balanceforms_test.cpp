// The balance-sheet forms: passes, references, constants, rounding, the atomic store, the
// print recordset, and the demo forms against plain SQL.
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledgerfixture.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMap>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ledger_reports;

namespace {

class BalanceFormsTest : public ledgertest::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        sql("DELETE FROM PROMET; DELETE FROM izppost WHERE obrazec='T'; DELETE FROM defpost WHERE obrazec='T';"
            "INSERT INTO obrazci (obrazec, naslov, znes_nic, neg_znes) VALUES ('T', 'Test', 'D', 'N')");
    }
    void row(const QString &aop, int zamik = 0, const QString &opis = "Vrstica")
    {
        sql(QString("INSERT INTO izppost (obrazec, aop, Opis, zamik, oblika, ZNESEK1, defZNES1, ZNESEK2, defZNES2, "
                    "zeizracunan) VALUES ('T', '%1', '%2', %3, 'N', 99, 99, 0, 0, 1)")
                .arg(aop, opis)
                .arg(zamik));
    }
    void line(const QString &aop, int zap, int nivo, const QString &polje, const QString &sign, const QString &dk = "")
    {
        sql(QString("INSERT INTO defpost (obrazec, aop, zap, nivo, polje, PLUSMINUS, DK) VALUES "
                    "('T', '%1', %2, %3, '%4', '%5', '%6')")
                .arg(aop)
                .arg(zap)
                .arg(nivo)
                .arg(polje, sign, dk));
    }
    void posting(const QString &konto, double debit, double credit, const QString &dur = "2025-03-01",
                 const QString &status = "", const QString &strm = "")
    {
        sql(QString("INSERT INTO PROMET (konto, dur, sitdebet, sitkredit, status, strm) VALUES "
                    "('%1', '%2', %3, %4, '%5', '%6')")
                .arg(konto, dur)
                .arg(debit)
                .arg(credit)
                .arg(status, strm));
    }
    // aop -> "ZNESEK1/defZNES1/zeizracunan"
    QStringList stored(const QString &form = "T") const
    {
        return column("SELECT aop || '=' || printf('%.2f', ZNESEK1) || '/' || printf('%g', defZNES1) || '/' || "
                      "(zeizracunan <> 0) FROM izppost WHERE obrazec='" + form + "' ORDER BY aop");
    }
    BalanceFormInput input(bool negative = false) const
    {
        BalanceFormInput in;
        in.form = "T";
        in.to = vb::DateSerial(2025, 12, 31);
        in.negativeAllowed = negative;
        in.printZeroRows = true;
        return in;
    }
    int run(const BalanceFormInput &in, const BalanceFormHooks &h = {})
    {
        BalanceFormEvaluation e(core::connections().cnGK);
        return e.pripravi_podatke(in, h);
    }
};

} // namespace

TEST_F(BalanceFormsTest, RowsReferringForwardNeedASecondPass)
{
    posting("1200", 1000, 0);
    posting("2200", 0, 400);
    row("005");
    row("010");
    row("020");
    line("005", 1, 2, "020", "+");
    line("010", 1, 1, "12", "+", "B");
    line("010", 2, 1, "22", "-", "D");
    line("020", 1, 2, "010", "+");
    EXPECT_EQ(run(input()), 2);
    EXPECT_EQ(stored(), QStringList({"005=600.00/1/1", "010=600.00/1/1", "020=600.00/1/1"}));
}

TEST_F(BalanceFormsTest, RowsReferringToEachOtherStayUncomputed)
{
    posting("1200", 1000, 0);
    row("001");
    row("002");
    row("003"); // no lines: zero and computed
    line("001", 1, 2, "002", "+");
    line("001", 2, 1, "12", "+", "B");
    line("002", 1, 2, "001", "+");
    line("002", 2, 1, "12", "+", "B");
    EXPECT_EQ(run(input()), 2);
    EXPECT_EQ(stored(), QStringList({"001=1000.00/1/0", "002=1000.00/1/0", "003=0.00/0/1"}));
}

TEST_F(BalanceFormsTest, ConstantsThousandsAndTheNegativeRule)
{
    sql("DELETE FROM konst; INSERT INTO konst (sifra, vrednost1, vrednost2) VALUES ('K1', 123456, 7)");
    posting("1000", 1500, 0);
    posting("1100", 2500, 0);
    posting("1200", 2501, 0);
    posting("1300", 0, 2500);
    posting("1400", 100, 0, "2025-03-01", "S"); // cancelled
    posting("1500", 100, 0, "2026-01-01");      // after the to-date
    row("010");
    row("020");
    row("030");
    row("040");
    row("050");
    row("060");
    row("070");
    line("010", 1, 0, "K1", "-"); // constants are added whatever the sign
    line("020", 1, 1, "10", "+", "S");
    line("030", 1, 1, "11", "+", "S");
    line("040", 1, 1, "12", "+", "S");
    line("050", 1, 1, "13", "+", "S");
    line("060", 1, 1, "14", "+", "B");
    line("060", 2, 1, "15", "+", "B");
    line("060", 3, 0, "NI", "+"); // a missing constant never evaluates
    line("070", 1, 1, "1", "+", "X"); // an unknown total adds nothing
    run(input(true));
    EXPECT_EQ(stored(), QStringList({"010=123456.00/7/1", "020=1500.00/2/1", "030=2500.00/2/1", "040=2501.00/3/1",
                                     "050=-2500.00/-2/1", "060=0.00/0/0", "070=0.00/0/1"}));
    // Without negative rows the amount becomes 0, and so its thousands.
    run(input(false));
    EXPECT_EQ(stored().at(4), "050=0.00/0/1");
}

TEST_F(BalanceFormsTest, PeriodCostCentreAndBlankPrefix)
{
    posting("1200", 100, 0, "2025-01-15", "", "1");
    posting("1200", 10, 0, "2025-02-15", "", "10");
    posting("1200", 1, 0, "2025-03-15", "", "2");
    posting("1200", 1000, 0, "2024-12-31", "", "1A");
    row("010");
    row("020");
    line("010", 1, 1, "12", "+", "B");
    line("020", 1, 1, "", "+", "B"); // every account
    BalanceFormInput in = input();
    in.from = vb::DateSerial(2025, 1, 15);
    in.to = vb::DateSerial(2025, 2, 15);
    run(in);
    EXPECT_EQ(stored(), QStringList({"010=110.00/0/1", "020=110.00/0/1"}));
    in.from.reset();
    in.costCentre = "1";
    run(in);
    EXPECT_EQ(stored(), QStringList({"010=1110.00/1/1", "020=1110.00/1/1"}));
    // Blanks alone name no cost centre.
    in.costCentre = "  ";
    in.to = vb::DateSerial(2025, 12, 31);
    run(in);
    EXPECT_EQ(stored(), QStringList({"010=1111.00/1/1", "020=1111.00/1/1"}));
}

TEST_F(BalanceFormsTest, AFailureInThePassesChangesNoRow)
{
    posting("1200", 1000, 0);
    row("005");
    row("010");
    line("005", 1, 2, "010", "+");
    line("010", 1, 1, "12", "+", "B");
    const QStringList before = stored();
    BalanceFormHooks h;
    h.onRow = [](int pass, const QString &aop) {
        if (pass == 1 && aop == "010")
            throw vb::Error(5, "test", "Napaka sredi izračuna");
    };
    EXPECT_THROW(run(input(), h), vb::Error);
    EXPECT_EQ(stored(), before);
    // The connection is usable afterwards.
    EXPECT_EQ(run(input()), 2);
}

TEST_F(BalanceFormsTest, PrintRecordset)
{
    row("010", 4, "Zaloge");
    row("020", 0, "Nič");
    row("030", 60, QString(50, 'x'));
    sql("UPDATE izppost SET ZNESEK1 = 1234.5, defZNES1 = 1, ZNESEK2 = NULL, defZNES2 = NULL WHERE aop = '010';"
        "UPDATE izppost SET ZNESEK1 = 0, defZNES1 = 3, ZNESEK2 = 0, defZNES2 = 0 WHERE aop = '020';"
        "UPDATE izppost SET ZNESEK1 = 0, defZNES1 = 0, ZNESEK2 = 0, defZNES2 = 0, oblika = NULL WHERE aop = '030'");
    BalanceFormEvaluation e(core::connections().cnGK);
    BalanceFormInput in = input();
    auto rs = e.sestaviRS(in);
    ASSERT_EQ(rs->Fields().Count(), 5);
    const QStringList names = {"aop", "Opis", "Znesek1", "Znesek2", "oblika"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rs->Fields(i).Name(), names[i]);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Fields("Opis").Value().toString().trimmed(), "Zaloge");
    EXPECT_TRUE(rs->Fields("Opis").Value().toString().startsWith("\t    Zaloge"));
    EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("Znesek1").Value()), 1234.5);
    EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("Znesek2").Value()), 0.0);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("Opis").Value().toString().trimmed(), "");
    EXPECT_TRUE(rs->Fields("Opis").Value().toString().startsWith("\t" + QString(49, ' ')));

    in.printZeroRows = false;
    rs = e.sestaviRS(in);
    EXPECT_EQ(rs->RecordCount(), 1); // units: only 010
    in.thousands = true;
    rs = e.sestaviRS(in);
    EXPECT_EQ(rs->RecordCount(), 2); // thousands: 010 and 020
    rs->MoveLast();
    EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("Znesek1").Value()), 3.0);
}

TEST_F(BalanceFormsTest, RequestTexts)
{
    BilobrazciInput in;
    in.obrazec = "BS";
    in.obropis = "Bilanca stanja";
    in.datumod = "01.01.2012";
    in.datumdo = "31.12.2012";
    in.eurSit = true;
    Request r = buildBilobrazci(in);
    EXPECT_EQ(r.name, "POR_bilobrazci");
    EXPECT_EQ(r.params[0].toString(), " Na dan: 31.12.2012   \r\n");
    EXPECT_EQ(r.params[1].toString(), "& STATUS<>'S'");
    EXPECT_EQ(r.params[2].toString(), "& aop");
    EXPECT_EQ(r.params[3].toString(), "Bilanca stanja");
    EXPECT_EQ(r.params[4].toString(), "Zneski v EUR");
    EXPECT_TRUE(isZeroDate(*r.dateFrom));

    in.obrazec = "IPI";
    in.nalog = "1";
    in.nalopis = "Uprava";
    in.thousands = true;
    in.descending = true;
    r = buildBilobrazci(in);
    EXPECT_EQ(r.name, "POR_biltisoc");
    EXPECT_EQ(r.params[0].toString(), QString::fromUtf8(" Obdobje od: 01.01.2012   do: 31.12.2012   \r\n Stroškovno mesto: 1  Uprava"));
    EXPECT_EQ(r.params[1].toString(), "& STATUS<>'S' and  dur>= datevalue('1.1.2012')  and  dur<=datevalue('31.12.2012') ");
    EXPECT_EQ(r.params[2].toString(), "& aop DESC");
    EXPECT_EQ(r.params[4].toString(), "Zneski v 1000 EUR");
    in.eurSit = false;
    EXPECT_EQ(buildBilobrazci(in).params[4].toString(), "Zneski v 1000 SIT");
    in.datumod = "  .  .    ";
    EXPECT_TRUE(buildBilobrazci(in).params[0].toString().startsWith(" Na dan: 31.12.2012   \r\n"));

    struct Case {
        const char *datumdo, *obrazec, *error;
    } cases[] = {{"  .  .    ", "BS", "VNESI DATUM!"},
                 {"31.02.2012", "BS", "VNESI DATUM!"},
                 {"31.12.2012", "", "VNESI OBRAZEC!"},
                 {"31.12.2012", " BS", "VNESI OBRAZEC!"},
                 {"31.12.2012", "BS", ""}};
    for (const auto &c : cases) {
        BilobrazciInput i;
        i.datumdo = c.datumdo;
        i.obrazec = c.obrazec;
        EXPECT_EQ(bilobrazciError(i), QString::fromUtf8(c.error)) << c.datumdo << c.obrazec;
    }
}

namespace {

// The demo forms: an accounts line sums the postings of its prefix by plain SQL.
class DemoFormsTest : public ledgertest::LedgerTest {
protected:
    double lineSum(const QString &prefix, const QString &dk, const QString &from, const QString &to) const
    {
        QString q = "SELECT printf('%.2f', ifnull(SUM(" +
                    QString(dk == "B" ? "sitdebet" : dk == "D" ? "sitkredit" : "sitdebet-sitkredit") +
                    "), 0)) FROM PROMET WHERE konto LIKE '" + prefix + "%' AND ifnull(status,'') <> 'S' AND dur <= '" +
                    to + "'";
        if (!from.isEmpty())
            q += " AND dur >= '" + from + "'";
        return column(q + centres).value(0).toDouble();
    }
    // A condition on the postings' cost centre that the expected amounts meet.
    QString centres;
    // Each row's expected amount from its lines, rows referring to rows computed first.
    QMap<QString, double> expected(const QString &form, const QString &from, const QString &to) const
    {
        QMap<QString, double> amounts;
        for (int pass = 0; pass < 3; ++pass) {
            for (const QString &aop : column("SELECT aop FROM izppost WHERE obrazec='" + form + "' ORDER BY aop")) {
                double sum = 0;
                bool ok = true;
                for (const QString &l : column("SELECT nivo || '|' || polje || '|' || PLUSMINUS || '|' || DK FROM "
                                               "defpost WHERE obrazec='" + form + "' AND aop='" + aop + "' ORDER BY zap")) {
                    const QStringList p = l.split('|');
                    const double sign = p[2] == "+" ? 1 : -1;
                    if (p[0] == "0") {
                        sum += column("SELECT vrednost1 FROM konst WHERE sifra='" + p[1] + "'").value(0).toDouble();
                    } else if (p[0] == "1") {
                        sum += sign * lineSum(p[1], p[3], from, to);
                    } else if (amounts.contains(p[1])) {
                        sum += sign * amounts[p[1]];
                    } else {
                        ok = false;
                    }
                }
                if (ok)
                    amounts[aop] = sum;
            }
        }
        return amounts;
    }
};

} // namespace

TEST_F(DemoFormsTest, BalanceSheetAndIncomeStatementEqualTheLedger)
{
    auto *w = new Izpis_bilobrazcev;
    w->show();
    w->datumod->setMaskedText("01.02.2025");
    w->datumdo->setMaskedText("30.09.2025");
    for (const QString form : {"BS", "IPI"}) {
        w->obrazec->combo->setEditText(form);
        ASSERT_TRUE(w->obrazec->combo->validateNow());
        w->pripravi_podatke();
        // "BS" counts from the beginning (its header says "Na dan"), "IPI" the period.
        const auto want = expected(form, form == "BS" ? "" : "2025-02-01", "2025-09-30");
        const QStringList got = column("SELECT aop || '=' || printf('%.2f', ZNESEK1) || '/' || (zeizracunan <> 0) FROM izppost "
                                       "WHERE obrazec='" + form + "' ORDER BY aop");
        ASSERT_EQ(got.size(), want.size()) << form.toStdString();
        for (const QString &g : got) {
            const QString aop = g.section('=', 0, 0);
            EXPECT_NEAR(g.section('=', 1).section('/', 0, 0).toDouble(), want.value(aop), 0.005) << g.toStdString();
            EXPECT_TRUE(g.endsWith("/1")) << g.toStdString();
        }
    }
    delete w;
}

TEST_F(DemoFormsTest, WindowComputesAndHandsTheRowsOver)
{
    QPointer<Izpis_bilobrazcev> w = new Izpis_bilobrazcev;
    w->show();
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_FALSE(w->fSort->isVisible());
    prompter.answer(ui::vbOK);
    w->Dodaj->click();
    EXPECT_EQ(prompter.last().text, "VNESI DATUM!");
    w->datumdo->setMaskedText("31.12.2025");
    prompter.answer(ui::vbOK);
    w->Dodaj->click();
    EXPECT_EQ(prompter.last().text, "VNESI OBRAZEC!");
    EXPECT_EQ(prompter.last().title, "NAPAKA PRI VNOSU");

    w->obrazec->combo->setEditText("IPI");
    ASSERT_TRUE(w->obrazec->combo->validateNow());
    EXPECT_EQ(w->obrazec->label->text(), QString::fromUtf8("Izkaz poslovnega izida (skrajšan)"));
    EXPECT_TRUE(w->znes_nic);
    EXPECT_TRUE(w->neg_znes);
    w->Option2->setChecked(true);
    w->Dodaj->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    const auto &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "POR_biltisoc");
    ASSERT_TRUE(h.Rs0);
    EXPECT_EQ(h.Rs0->RecordCount(), 7);
    EXPECT_EQ(h.reportParams[3].toString(), QString::fromUtf8("Izkaz poslovnega izida (skrajšan)"));
    EXPECT_EQ(h.reportParams[4].toString(), "Zneski v 1000 EUR");
}

TEST_F(DemoFormsTest, AFailingComputationPrintsNothing)
{
    QPointer<Izpis_bilobrazcev> w = new Izpis_bilobrazcev;
    w->show();
    w->datumdo->setMaskedText("31.12.2025");
    w->obrazec->combo->setEditText("BS");
    ASSERT_TRUE(w->obrazec->combo->validateNow());
    const QStringList before = column("SELECT aop || ZNESEK1 || zeizracunan FROM izppost ORDER BY obrazec, aop");
    w->hooks.onRow = [](int, const QString &aop) {
        if (aop == "005")
            throw vb::Error(3021, "test", "Napaka med izračunom");
    };
    prompter.answer(ui::vbOK);
    w->Dodaj->click();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(prompter.last().title, "Napaka");
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    EXPECT_EQ(column("SELECT aop || ZNESEK1 || zeizracunan FROM izppost ORDER BY obrazec, aop"), before);
    EXPECT_FALSE(w->busy);
    delete w;
}

TEST_F(DemoFormsTest, ALimitedUserSeesOnlyTheirCostCentresInTheForms)
{
    core::user().costCondition = "nalog like '4%'";
    auto *w = new Izpis_bilobrazcev;
    w->show();
    // The picker offers the user's cost centres only.
    ASSERT_TRUE(w->nalog->pair && w->nalog->pair->list);
    db::Recordset &list = *w->nalog->pair->list;
    ASSERT_GT(list.RecordCount(), 0);
    for (list.MoveFirst(); !list.EOF(); list.MoveNext())
        EXPECT_TRUE(list.Fields("Nalog").Value().toString().startsWith('4')) << list.Fields("Nalog").Value().toString().toStdString();
    // Another cost centre typed is refused by name, when the field is left and at "V redu".
    w->datumod->setMaskedText("01.02.2025");
    w->datumdo->setMaskedText("30.09.2025");
    w->obrazec->combo->setEditText("IPI");
    ASSERT_TRUE(w->obrazec->combo->validateNow());
    w->nalog->combo->setEditText("1");
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(w->nalog->combo->validateNow());
    EXPECT_TRUE(prompter.last().text.contains("Stroškovno mesto 1 ")) << prompter.last().text.toStdString();
    prompter.answer(ui::vbOK);
    w->Dodaj->click();
    EXPECT_TRUE(prompter.last().text.contains("Stroškovno mesto 1 "));
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());

    // A blank field: the user's cost centres, not the whole company, computed into memory only
    // (the stored rows are the company's).
    w->nalog->combo->setEditText("");
    const QStringList storedBefore = column("SELECT aop || ZNESEK1 || defZNES1 || zeizracunan FROM izppost ORDER BY obrazec, aop");
    w->pripravi_podatke();
    w->sestaviRS();
    EXPECT_EQ(column("SELECT aop || ZNESEK1 || defZNES1 || zeizracunan FROM izppost ORDER BY obrazec, aop"), storedBefore);
    centres = " AND strm LIKE '4%'";
    const auto want = expected("IPI", "2025-02-01", "2025-09-30");
    centres.clear();
    const auto company = expected("IPI", "2025-02-01", "2025-09-30");
    QStringList got;
    ASSERT_TRUE(w->Rs0);
    for (w->Rs0->MoveFirst(); !w->Rs0->EOF(); w->Rs0->MoveNext())
        got << w->Rs0->Fields("aop").Value().toString().trimmed() + "=" + QString::number(vb::CDbl(w->Rs0->Fields("Znesek1").Value()), 'f', 2);
    ASSERT_EQ(got.size(), want.size());
    bool differs = false;
    for (const QString &g : got) {
        const QString aop = g.section('=', 0, 0);
        EXPECT_NEAR(g.section('=', 1).toDouble(), want.value(aop), 0.005) << g.toStdString();
        differs = differs || std::abs(want.value(aop) - company.value(aop)) > 0.005;
    }
    EXPECT_TRUE(differs); // the demo's other centres have figures of their own
    delete w;
}

namespace {

// The forms through the window as a user would print them: the rows handed to the printer and
// the header, or the words of a refusal.
class StoredFormsTest : public DemoFormsTest {
protected:
    struct Printed {
        QMap<QString, double> rows; // aop -> Znesek1
        QString header;
        QString refusal;
    };
    Printed print(const QString &condition, const QString &form, const QString &from, const QString &to,
                  const QString &centre, bool compute, bool thousands = false)
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        report::resetHandover();
        core::user().costCondition = condition;
        Printed p;
        QPointer<Izpis_bilobrazcev> w = new Izpis_bilobrazcev;
        w->show();
        w->obrazec->combo->setEditText(form);
        EXPECT_TRUE(w->obrazec->combo->validateNow());
        w->datumod->setMaskedText(from);
        w->datumdo->setMaskedText(to);
        w->nalog->combo->setEditText(centre);
        EXPECT_TRUE(w->nalog->combo->validateNow());
        w->Check2->setChecked(compute);
        (thousands ? w->Option2 : w->Option1)->setChecked(true);
        const size_t before = prompter.calls().size();
        prompter.answer(ui::vbOK);
        w->Dodaj->click();
        QApplication::processEvents();
        if (prompter.calls().size() > before) {
            p.refusal = prompter.calls().back().text;
        } else {
            prompter.clear();
            const auto &h = report::handover();
            EXPECT_TRUE(h.Rs0);
            if (h.Rs0) {
                for (h.Rs0->MoveFirst(); !h.Rs0->EOF(); h.Rs0->MoveNext())
                    p.rows[h.Rs0->Fields("aop").Value().toString().trimmed()] = vb::CDbl(h.Rs0->Fields("Znesek1").Value());
            }
            p.header = h.reportParams.empty() ? QString() : h.reportParams[0].toString();
        }
        delete w;
        core::user().costCondition.clear();
        return p;
    }
    // Whether the form's accounts hold postings of no cost centre up to 30.9.2025 (from 1.2. but
    // for the balance sheet), by plain SQL.
    bool hasUnassigned(const QString &form) const
    {
        const QString from = form == "BS" ? QString() : QStringLiteral(" AND p.dur >= '2025-02-01'");
        return column("SELECT count(*) FROM PROMET p JOIN defpost d ON d.obrazec='" + form + "' AND d.nivo=1 AND "
                      "trim(d.polje) <> '' AND substr(p.konto, 1, length(trim(d.polje))) = trim(d.polje) WHERE "
                      "ifnull(p.status,'') <> 'S' AND p.dur <= '2025-09-30'" + from + " AND ifnull(p.strm,'') <= ' '")
                   .value(0)
                   .toInt()
               > 0;
    }
    QStringList storedRows() const
    {
        return column("SELECT obrazec || aop || '=' || ifnull(ZNESEK1,'') || '/' || ifnull(defZNES1,'') || '/' || "
                      "ifnull(zeizracunan,'') FROM izppost ORDER BY obrazec, aop");
    }
    static void expectRows(const QMap<QString, double> &got, const QMap<QString, double> &want)
    {
        EXPECT_EQ(got.keys(), want.keys());
        for (auto it = want.begin(); it != want.end(); ++it)
            EXPECT_NEAR(got.value(it.key()), it.value(), 0.005) << it.key().toStdString();
    }
};

} // namespace

// The stored rows of a form are the company's, shown only under the period and the cost centre
// they were computed for: a limited user neither reads nor writes them (their form is computed
// for them every time), and the director's form printed without computing says the stored
// period and cost centre, whatever is typed now; with no known period it is refused in words.
TEST_F(StoredFormsTest, StoredRowsCarryTheirPeriodAndAreNeverShownAcrossUsers)
{
    const QString trade = QStringLiteral("nalog like '4%'");
    // Nothing stored with a period yet: the director is asked to compute.
    Printed p = print(QString(), "IPI", "01.02.2025", "30.09.2025", "", false);
    EXPECT_TRUE(p.refusal.contains(QString::fromUtf8("Označite »Obračunaj«"))) << p.refusal.toStdString();

    // The director computes the company's form.
    p = print(QString(), "IPI", "01.02.2025", "30.09.2025", "", true);
    const auto company = expected("IPI", "2025-02-01", "2025-09-30");
    expectRows(p.rows, company);
    const QStringList stored = storedRows();

    // The trade user, with and without "Obračunaj": their own centres' form, nothing stored.
    centres = " AND strm LIKE '4%'";
    const auto tradeRows = expected("IPI", "2025-02-01", "2025-09-30");
    centres.clear();
    for (const bool compute : {false, true}) {
        SCOPED_TRACE(compute);
        p = print(trade, "IPI", "01.02.2025", "30.09.2025", "", compute);
        EXPECT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
        expectRows(p.rows, tradeRows);
        EXPECT_TRUE(p.header.contains("Stroškovna mesta uporabnika")) << p.header.toStdString();
        EXPECT_EQ(storedRows(), stored);
    }

    // The balance sheet's accounts (bank, receivables) hold postings of no cost centre: refused
    // to the trade user in words unless one of their centres is named, and nothing is stored.
    ASSERT_TRUE(hasUnassigned("BS"));
    p = print(trade, "BS", "01.02.2025", "30.09.2025", "", true);
    EXPECT_TRUE(p.refusal.contains(QString::fromUtf8("ne pripadajo nobenemu stroškovnemu mestu"))) << p.refusal.toStdString();
    EXPECT_TRUE(p.rows.isEmpty());
    p = print(trade, "BS", "01.02.2025", "30.09.2025", "41001", true);
    EXPECT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
    EXPECT_EQ(storedRows(), stored);

    // The director without computing, another period typed: the stored form under its period.
    p = print(QString(), "IPI", "01.01.2025", "31.12.2025", "", false);
    expectRows(p.rows, company);
    EXPECT_TRUE(p.header.contains("od: 01.02.2025") && p.header.contains("do: 30.09.2025")) << p.header.toStdString();
    EXPECT_FALSE(p.header.contains("Stroškovno mesto")) << p.header.toStdString();

    // The director computes centre 1; printed later without computing, the header names it.
    p = print(QString(), "IPI", "01.02.2025", "30.09.2025", "1", true);
    p = print(QString(), "IPI", "01.02.2025", "30.09.2025", "", false);
    centres = " AND strm LIKE '1%'";
    expectRows(p.rows, expected("IPI", "2025-02-01", "2025-09-30"));
    centres.clear();
    EXPECT_TRUE(p.header.contains("Stroškovno mesto: 1")) << p.header.toStdString();
    // The trade user still sees only their own centres' form.
    p = print(trade, "IPI", "01.02.2025", "30.09.2025", "", false);
    expectRows(p.rows, tradeRows);
}

// The projection: for each limited user (and one whose condition on the description admits the
// group 42 but not its member 42001), a copy of the ledger without every posting that is not of
// their cost centres. After the director has computed and stored the company's forms, the
// user's forms on the real ledger, with "Obračunaj" and the rounding in both states, and with a
// group typed, equal the director's forms on the copy (headers aside).
TEST_F(StoredFormsTest, ALimitedUsersFormsEqualTheDirectorsOnTheirProjection)
{
    const QString tolsif = dir.file("TOLSIF.MDB");
    const struct {
        const char *condition, *typed;
    } users[] = {{"nalog like '1%'", "11"}, {"nalog like '4%'", "42"}, {"opis like '%PRODAJ%'", "42"}};
    // The firm's own filter (as a firm switched to and back leaves it) restricts nobody.
    core::settings().dnFilter = QStringLiteral("nalog like '9%'");
    for (const QString form : {"IPI", "BS"})
        print(QString(), form, "01.02.2025", "30.09.2025", "", true);
    const auto real = core::connections().cnGK;
    for (const auto &u : users) {
        SCOPED_TRACE(u.condition);
        // The user's cost centres by plain SQL on the code list.
        QStringList quoted;
        for (const QString &c : column(tolsif, QString("SELECT nalog FROM NALOGI WHERE ") + u.condition))
            quoted << "'" + c + "'";
        ASSERT_FALSE(quoted.isEmpty());
        if (QString(u.condition).startsWith("opis")) {
            EXPECT_TRUE(quoted.contains("'42'"));
            EXPECT_FALSE(quoted.contains("'42001'"));
        }
        const QString projection = dir.file(QString("projection%1.MDB").arg(&u - users));
        QFile::remove(projection);
        ASSERT_TRUE(QFile::copy(gk, projection));
        sql(projection, "DELETE FROM PROMET WHERE strm IS NULL OR strm NOT IN (" + quoted.join(',') + ")");
        ASSERT_GT(column(projection, "SELECT count(*) FROM PROMET").value(0).toInt(), 0);
        // The other centres have postings of their own (42001 among them for the description's user).
        EXPECT_GT(column("SELECT count(*) FROM PROMET").value(0).toInt(),
                  column(projection, "SELECT count(*) FROM PROMET").value(0).toInt());
        EXPECT_GT(column("SELECT count(*) FROM PROMET WHERE strm='42001'").value(0).toInt(), 0);
        bool seenFigures = false; // the comparison is of figures, not only of zeros
        for (const QString form : {"IPI", "BS"}) {
            for (const QString &typed : {QString(), QString::fromLatin1(u.typed)}) {
                for (const bool thousands : {false, true}) {
                    std::vector<Printed> mine;
                    for (const bool compute : {false, true})
                        mine.push_back(print(QString::fromLatin1(u.condition), form, "01.02.2025", "30.09.2025", typed,
                                             compute, thousands));
                    core::connections().cnGK = open(ledgertest::jet(projection));
                    const Printed director = print(QString(), form, "01.02.2025", "30.09.2025", typed, true, thousands);
                    core::closeQuietly(core::connections().cnGK);
                    core::connections().cnGK = real;
                    seenFigures = seenFigures || std::any_of(director.rows.begin(), director.rows.end(),
                                                             [](double v) { return std::abs(v) > 0.005; });
                    if (!thousands && !director.rows.isEmpty()) {
                        const auto biggest = std::max_element(director.rows.begin(), director.rows.end(),
                                                              [](double a, double b) { return std::abs(a) < std::abs(b); });
                        std::printf("%s, %s, centre '%s': %d rows compared, largest %s = %.2f\n", u.condition,
                                    form.toUtf8().constData(), typed.toUtf8().constData(), int(director.rows.size()),
                                    biggest.key().toUtf8().constData(), *biggest);
                    }
                    for (const Printed &m : mine) {
                        SCOPED_TRACE((form + "/" + typed + (thousands ? "/1000" : "")).toStdString());
                        // Without a cost centre named, a form whose accounts hold postings of no
                        // cost centre (the balance sheet's bank, receivables) is refused in words.
                        const bool unassigned = typed.isEmpty() && hasUnassigned(form);
                        if (unassigned) {
                            EXPECT_TRUE(m.refusal.contains(QString::fromUtf8("ne pripadajo nobenemu stroškovnemu mestu")))
                                << m.refusal.toStdString();
                            EXPECT_TRUE(m.rows.isEmpty());
                            continue;
                        }
                        EXPECT_TRUE(m.refusal.isEmpty()) << m.refusal.toStdString();
                        expectRows(m.rows, director.rows);
                    }
                }
            }
        }
        EXPECT_TRUE(seenFigures);
    }
}
