// Every ledger report definition printed to PDF on the demo firm and on a firm whose names and
// amounts are as long as the tables allow, read back and checked for texts printed over each
// other, texts crossed by rules and anything outside the printable area.
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/layoutcheck.h"
#include "support/reportpdf.h"

#include <functional>

using namespace ledger_reports;

namespace {

class LedgerLayoutTest : public ledgertest::PrintingLedgerTest {
protected:
    // The faults of the request printed with its definition `file`, each line led by the file.
    QStringList faults(const Request &r, const QString &file, const QString &firm)
    {
        handOver(r);
        const QString name = file.section('.', 0, 0) + "-" + firm;
        const QString pdf = dir.file(name + ".pdf");
        testsupport::printShownReportToPdf(prompter, file, pdf, name, QStringLiteral("layout-pdf"));
        return testsupport::pdfLayoutFaults(pdf, file);
    }

    // Names, places and amounts as long as the columns hold: partner names of 50 letters in capitals,
    // document numbers of 10 characters, and amounts in the hundreds of millions.
    void makeLongest()
    {
        sql(dir.file("PARTNER.MDB"),
            "UPDATE PARTNER SET naziv=substr(upper(naziv) || ' GRADBENO PODJETJE SLOVENSKE KONJICE IN TRGOVINA',1,50), "
            "kraj='Lenart v Slovenskih goricah', ulica=substr('Ulica heroja Šaranoviča ' || ulica,1,30)");
        // Form lines indented as far as their texts allow.
        sql("UPDATE izppost SET zamik=8, Opis=substr(Opis || ' in drugi prihodki iz poslovanja skupaj',1,50) "
            "WHERE ifnull(oblika,'')<>'B'");
        sql("UPDATE PROMET SET sitdebet=sitdebet*987.65, sitkredit=sitkredit*987.65, "
            "stevdok=substr(stevdok || '9999999999',1,10)");
    }

    struct Case {
        const char *file;
        std::function<Request()> make;
    };
    std::vector<Case> cases() const
    {
        std::vector<Case> c;
        OdprteInput o;
        o.datumdo = "30.06.2025";
        o.mindur = o.maxdur = o.minval = "  .  .    ";
        o.primerjavado = "31.03.2025";
        o.konto = "1200";
        o.kontoLabel = "Kupci";
        c.push_back({"POR_odprte.INI", [o] { return buildOdprte(o); }});
        c.push_back({"POR_zapadle.INI", [o]() mutable {
                         o.samoZapadle = true;
                         o.dni = "10";
                         return buildOdprte(o);
                     }});
        SalodprteInput s;
        s.datumdo = "30.06.2025";
        s.datumod = "  .  .    ";
        s.konto = "12";
        c.push_back({"POR_salodprte.INI", [s] { return buildSalodprte(s); }});
        c.push_back({"POR_salzapadle.INI", [s]() mutable {
                         s.samoZapadle = true;
                         s.dni = "5";
                         return buildSalodprte(s);
                     }});
        c.push_back({"POR_saldevodprte.INI", [s]() mutable {
                         s.skl = "USD";
                         return buildSalodprte(s);
                     }});
        c.push_back({"POR_saldevzapadle.INI", [s]() mutable {
                         s.skl = "USD";
                         s.samoZapadle = true;
                         return buildSalodprte(s);
                     }});
        SalprometaInput p;
        p.datumod = "01.01.2025";
        p.datumdo = "30.06.2025";
        p.datumodP = "01.01.2024";
        p.datumdoP = "30.06.2024";
        p.konto = "120";
        p.konto2 = "220";
        c.push_back({"POR_salprometa.INI", [p] { return buildSalprometa(p); }});
        c.push_back({"POR_salprometa1.INI", [p]() mutable {
                         p.onlyWithBalance = true;
                         return buildSalprometa(p);
                     }});
        for (const bool thousands : {false, true})
            c.push_back({thousands ? "POR_biltisoc.INI" : "POR_bilobrazci.INI",
                         [thousands] { return ledgertest::incomeStatementRequest(thousands); }});
        return c;
    }

    void checkAll(const QString &firm)
    {
        for (const Case &c : cases()) {
            SCOPED_TRACE(c.file);
            const QStringList f = faults(c.make(), QString::fromLatin1(c.file), firm);
            EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n"
                                     << f.mid(0, 12).join('\n').toStdString();
            if (report::frmOTISK::instance()->isLoaded())
                report::frmOTISK::instance()->close();
        }
    }
};

} // namespace

TEST_F(LedgerLayoutTest, DemoFirm) { checkAll("demo"); }

TEST_F(LedgerLayoutTest, LongestNamesAndAmounts)
{
    makeLongest();
    checkAll("longest");
}
