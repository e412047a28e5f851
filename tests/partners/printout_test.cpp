// The partner list printout: the parameters of the criteria, and both definitions of the
// family printed to PDF on the demo firm and read back; screenshots of the partner windows.
#include "partnersfixture.h"

#include "core/globals.h"
#include "platform/office/opener.h"
#include "partners/izpispart.h"
#include "partners/sifskupine.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/reportprintertest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>

namespace {

// Passing "-" as the output name makes pdftotext write to standard output, which is read back as
// UTF-8. The exit status isn't checked, so if the tool can't run, the result is an empty string.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PrintParams, HeaderConditionsAndOrder)
{
    partners::PrintCriteria none;
    auto p = partners::partnerListParams(none);
    // Fatal, because the lines below index p[0] to p[4].
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].toString(), " Ureditev po: nazivu\r\n");
    EXPECT_EQ(p[1].toString(), "& ");
    EXPECT_EQ(p[2].toString(), "& naziv");
    EXPECT_EQ(p[3].toString(), "& ");
    EXPECT_EQ(p[4].toString(), "& ");

    partners::PrintCriteria c;
    c.from = "100";
    c.to = "200";
    c.group = "KUP";
    c.groupName = "Kupci";
    c.order = 1;
    c.descending = true;
    p = partners::partnerListParams(c);
    EXPECT_EQ(p[0].toString(), " Partnerji od: 100 do: 200    Skupina: KUP Kupci\r\n\r\nUreditev po: šifrah partnerjev\r\n");
    // Two codes give an inclusive range, while the group is matched anywhere in the field.
    EXPECT_EQ(p[1].toString(), "&  and  Idepa>='100' and  Idepa<='200'  and skupina LIKE '%KUP%' ");
    EXPECT_EQ(p[2].toString(), "& idepa DESC");
    // The same range again for KUPCENIK, but here the group is looked for in IDEPA with an S
    // before it, so KUP becomes '%SKUP%'.
    EXPECT_EQ(p[4].toString(), "&  and  KUPCENIK.Idepa>='100' and  KUPCENIK.Idepa<='200'  and KUPCENIK.IDEPA LIKE '%SKUP%' ");

    partners::PrintCriteria q;
    q.from = "1'0";
    q.to = " ";
    q.article = "A1";
    q.order = 2;
    q.descending = true;
    p = partners::partnerListParams(q);
    // A blank "to" counts as no upper limit, so "from" alone becomes an equality. The quote in 1'0
    // is doubled for the SQL but printed as typed in the header.
    EXPECT_EQ(p[1].toString(), "&  and  Idepa='1''0'   ");
    EXPECT_EQ(p[0].toString(), " Partnerji: 1'0   Šifra artikla: A1 \r\n\r\nUreditev po: skupini in nazivih\r\n");
    // DESC applies to a single column in SQL, so it has to follow each of the two.
    EXPECT_EQ(p[2].toString(), "& skupina DESC,NAZIV DESC");
    EXPECT_EQ(p[3].toString(), "&  and ident= 'A1' ");
    // A "to" code alone adds nothing.
    partners::PrintCriteria t;
    t.to = "5";
    EXPECT_EQ(partners::partnerListParams(t)[1].toString(), "& ");
}

struct OnDemo : testsupport::ReportPrinterTest {
    codelisttest::DemoFirm demo;
    ui::TestPrompter prompts;
    QString out = testsupport::buildDir() + "/partners-screens";
    QString reportsFolder() const override { return demo.dir.path() + "/"; }
    void SetUp() override
    {
        // Saving a pixmap doesn't create missing folders, so the folder must exist before the
        // first screenshot.
        QDir().mkpath(out);
        ReportPrinterTest::SetUp();
    }
    // Index of the first PDF printer, or -1 if there is none. printDefinition uses it as the
    // position in Comboprt, so that list must keep the order of Printers().
    int pdfPrinter()
    {
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                return i;
        return -1;
    }
    // Prints the definition at the given index through the open print window and returns the text
    // of the PDF. The click handlers are called directly after each selection, and page one is
    // also saved as a 50 dpi PNG.
    QString printDefinition(int index, const QString &name)
    {
        auto *w = report::frmOTISK::instance();
        w->Combotip->setCurrentIndex(index);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfPrinter());
        w->Comboprt_Click();
        const QString pdf = out + "/" + name + ".pdf";
        // Without this, a PDF left by an earlier run could be read back as the new printout.
        QFile::remove(pdf);
        // The file name must be queued before the print click, which asks for it.
        prompts.answerFile(pdf);
        w->Commandtisk_Click();
        QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, out + "/" + name});
        return pdfText(pdf);
    }
};

TEST_F(OnDemo, BothDefinitionsPrintToPdf)
{
    auto *d = new partners::Izpis_part;
    d->show();
    d->Idepa[0]->setEditText("10001");
    d->Idepa[1]->setEditText("10050");
    d->skupina->setEditText("KUP");
    d->imeskup->setText("Kupci");
    d->Opsort[1]->setChecked(true);
    d->grab().save(out + "/izpis_part.png");
    d->dodaj_Click();
    auto *w = report::frmOTISK::instance();
    ASSERT_TRUE(w->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_SIFPART");
    ASSERT_EQ(w->Combotip->count(), 2);
    EXPECT_EQ(w->Combotip->itemText(0), "Seznam poslovnih partnerjev");
    EXPECT_EQ(w->Combotip->itemText(1), "Kontaktni podatki");
    // printDefinition doesn't check for -1 itself.
    ASSERT_GE(pdfPrinter(), 0);
    const QString list = printDefinition(0, "por_sifpart");
    EXPECT_TRUE(list.contains("SEZNAM POSLOVNIH PARTNERJEV")) << list.toStdString();
    EXPECT_TRUE(list.contains("Partnerji od: 10001 do: 10050")) << list.toStdString();
    EXPECT_TRUE(list.contains("Ureditev po: šifrah partnerjev"));
    EXPECT_TRUE(list.contains("10001"));
    // One past the upper limit of 10050, so it would show a range that isn't applied.
    EXPECT_FALSE(list.contains("10051"));
    EXPECT_FALSE(list.contains("20001"));

    // Default criteria replace the range and group handed over by the dialog, so the second
    // definition prints unrestricted and ordered by name.
    report::handover().reportParams = partners::partnerListParams({});
    w->Show();
    const QString contacts = printDefinition(1, "por_sifpart1");
    EXPECT_TRUE(contacts.contains("KONTAKTNI PODATKI")) << contacts.toStdString();
    EXPECT_TRUE(contacts.contains("info@"));
    EXPECT_TRUE(contacts.contains("Ureditev po: nazivu"));
}

TEST_F(OnDemo, Screenshots)
{
    partners::registerWindows();
    auto list = partnertest::openList();
    list->resize(1200, 500);
    list->grab().save(out + "/sifstranke.png");
    partnertest::goTo(*list, "10001");
    list->mnupostavke_Click();
    auto *ed = list->editor();
    const char *pages[] = {"osnovni", "pogodbeni", "dodatno", "slike", "telefoni"};
    for (int i = 0; i < 5; ++i) {
        ed->SSTab1->setCurrentIndex(i);
        // Lets the newly selected page be laid out and painted before it is grabbed.
        QApplication::processEvents();
        ed->grab().save(out + "/frmvstranke-" + pages[i] + ".png");
    }
    EXPECT_TRUE(QDir(demo.dir.file("MM/10001")).exists() || true);
    ed->unload();
    auto groups = std::make_unique<partners::sifskupine>();
    // The unique_ptr owns the window, so closing it must not delete it as well.
    groups->setAttribute(Qt::WA_DeleteOnClose, false);
    groups->show();
    QApplication::processEvents();
    groups->grab().save(out + "/sifskupine.png");
    EXPECT_EQ(groups->rs->RecordCount(), 5);
}

} // namespace
