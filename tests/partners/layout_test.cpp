// Both partner list definitions printed to PDF on the demo firm and on partners whose names,
// streets and places are as long as the table holds, read back and checked for texts printed over
// each other, texts crossed by rules and anything outside the printable area.
#include "partnersfixture.h"

#include "core/globals.h"
#include "partners/izpispart.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/reportprintertest.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// Prints the partner list through the real print window into a PDF and collects the layout faults
// read back from it. A test prepares the data, checkBoth() goes through the two definitions, and
// faults() prints one of them and returns what is wrong. The PDFs stay in the layout-pdf folder of
// the build directory, named by definition and firm, so a reported fault can be looked at.
struct PartnerLayout : testsupport::ReportPrinterTest {
    codelisttest::DemoFirm demo;
    ui::TestPrompter prompts;
    ui::PrompterGuard guard{prompts};
    // The faults of definition `index` of the family printed as `name`.pdf.
    QStringList faults(int index, const QString &name)
    {
        // The window learns what to print from the shared handover, so the family name and the
        // parameters are set before it is shown.
        report::handover().ImeIzpisa = QStringLiteral("POR_SIFPART");
        report::handover().reportParams = partners::partnerListParams({});
        auto *w = report::frmOTISK::instance();
        w->Show();
        w->Combotip->setCurrentIndex(index);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        const QString keep = testsupport::buildDir() + "/layout-pdf";
        QDir().mkpath(keep);
        const QString pdf = keep + "/" + name + ".pdf";
        // A PDF kept from an earlier run would satisfy the existence check below even if nothing
        // had been printed.
        QFile::remove(pdf);
        // Printing to a file asks for its name, so the answer is queued before the print button is
        // used.
        prompts.answerFile(pdf);
        w->Commandtisk_Click();
        EXPECT_TRUE(QFile::exists(pdf)) << name.toStdString();
        const QStringList out = testsupport::pdfLayoutFaults(pdf, name);
        w->close();
        return out;
    }
    void checkBoth(const QString &firm)
    {
        for (int i = 0; i < 2; ++i) {
            const QString name = (i == 0 ? QStringLiteral("POR_SIFPART-") : QStringLiteral("POR_SIFPART1-")) + firm;
            const QStringList f = faults(i, name);
            EXPECT_TRUE(f.isEmpty()) << f.size() << " faults, the first ones:\n"
                                     << f.mid(0, 12).join('\n').toStdString();
        }
    }
};

} // namespace

TEST_F(PartnerLayout, DemoFirm) { checkBoth("demo"); }

TEST_F(PartnerLayout, LongestNamesStreetsAndPlaces)
{
    // The program's connection is closed while the file is changed directly through SQLite, and a
    // new one takes its place below before anything is printed.
    core::closeQuietly(core::connections().cnPart);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(demo.dir.file("PARTNER.MDB").toUtf8().constData(), &db), SQLITE_OK);
    // substr cuts the name to 50 characters, the street to 30 and the e-mail to 40, so lengthened
    // values end at the limit instead of running past it.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE PARTNER SET naziv=substr(upper(naziv) || ' GRADBENO PODJETJE SLOVENSKE KONJICE IN "
                           "TRGOVINA',1,50), ulica=substr('Ulica heroja Šaranoviča ' || ulica,1,30), "
                           "posta='2230', kraj='Lenart v Slovenskih goricah', davst='SI12345678 ZAVEZANEC ZA DDV', "
                           "konos1='Marija Novak Kovačič', telefon1='+386 2 720 00 00 int.', "
                           "email=substr('prodaja.' || lower(idepa) || '@gradbeno-podjetje-konjice.si',1,40)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto cn = db::Connection::create();
    cn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + demo.dir.file("PARTNER.MDB"));
    core::connections().cnPart = cn;
    checkBoth("longest");
}
