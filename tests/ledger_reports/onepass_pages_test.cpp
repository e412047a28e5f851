// The open-items reports by invoice and the balance lists read the partners and their invoices in
// one pass over the ledger. Printed on the demo firm, and written to CSV, they give what the same
// definitions give when they read the partners first and each partner's invoices after them (the
// definitions' data sections kept in twopass/): the same texts in the same fonts at the same places
// of the same pages, and the same CSV lines.
#include "ledger_reports/odprte.h"
#include "ledger_reports/salodprte.h"
#include "ledgerfixture.h"

#include "platform/print/printdevice.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/text/codepage.h"
#include "platform/ui/scriptedprompter.h"
#include "report/csvexport.h"
#include "report/document.h"
#include "report/handover.h"
#include "report/printersurface.h"

#include <QFile>

#include <functional>

using namespace ledger_reports;

namespace {

// What a printer was given, one line per text, line or page, in the order drawn.
class Recording : public print::PrintDevice {
public:
    // Keeps a reference to the caller's list, which must outlive the device.
    explicit Recording(QStringList &out) : out_(out) {}
    // With 1440 twips to the inch, 2.4 twips per pixel means 600 pixels to the inch. Being
    // constant, it makes both forms of a definition lay out at the same resolution.
    double twipsPerPixel() const override { return 2.4; }
    // The page mark makes a text that moves to another page show up as a difference even if its
    // coordinates stay the same.
    void newPage(const print::PageSetup &) override { out_ << QStringLiteral("-- page"); }
    void drawText(const print::TextRun &r) override
    {
        // Positions are rounded to a tenth, so 120.04 and 120.01 both read 120.0 and compare
        // equal. The font key and the text go in with one arg call, so that something like "%1"
        // inside a printed text is not taken for a placeholder.
        out_ << QStringLiteral("%1,%2 %3: %4").arg(r.topLeft.x(), 0, 'f', 1).arg(r.topLeft.y(), 0, 'f', 1).arg(r.font.key(), r.text);
    }
    void drawLine(QPointF a, QPointF b, double, const QColor &) override
    {
        // Only the end points are noted; the width and color of a line do not take part in the
        // comparison.
        out_ << QStringLiteral("line %1,%2 %3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
    }
    void drawRect(const QRectF &r, double, const QColor &, bool) override
    {
        out_ << QStringLiteral("rect %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    // An image is noted by its source alone, without its place or size.
    void drawImage(const QRectF &, const QImage &, const QString &source) override { out_ << QStringLiteral("image ") + source; }
    void drawRichText(const print::RichTextRun &r) override { out_ << QStringLiteral("rich ") + r.text; }

private:
    QStringList &out_;
};

// Runs one request through two definitions, the shipped one and one put together by definition(),
// and compares the recorded drawing and the CSV lines. Both runs go through the same global
// handover, so printed() and csv() each fill it anew before they start.
class OnePassPagesTest : public ledgertest::PrintingLedgerTest {
protected:
    // The shipped definition of `name` as it is, or with the data sections of its two-pass form.
    QString definition(const QString &name, bool twoPass)
    {
        const QString shipped = core::settings().reportsFolder + name + QStringLiteral(".INI");
        if (!twoPass)
            return shipped;
        // The twopass folder must hold a file of the same name as the shipped definition.
        QFile in(shipped), sections(testsupport::sourceDir() + QStringLiteral("/tests/ledger_reports/twopass/") + name
                                    + QStringLiteral(".INI"));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly) && sections.open(QIODevice::ReadOnly)) << name.toStdString();
        QStringList kept;
        bool data = false;
        // Copies all but the data sections. Each header line sets the switch anew: for the lines
        // [RS], a, [X], b the first two are dropped, while [X] turns copying on again and is
        // itself kept. Trimming also removes the carriage return that splitting at the line feed
        // leaves behind; the join below puts it back.
        for (const QString &line : text::decodeCp1250(in.readAll()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.startsWith(QLatin1Char('[')))
                data = l == QLatin1String("[RS]") || l == QLatin1String("[PARSET]");
            if (!data)
                kept << l;
        }
        // The file lies in the test's own folder, and a later case with the same name overwrites
        // it.
        const QString path = dir.file(name + QStringLiteral("-twopass.INI"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The line break after the kept lines lets the first appended section header start on its
        // own line. The appended bytes are written as read, without decoding.
        out.write(text::encodeCp1250(kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")) + sections.readAll());
        // Leaving the function closes the file and so flushes it before the caller has the engine
        // read it.
        return path;
    }

    // Fills the handover fields directly instead of calling handOver, so that the test can run the
    // engine itself with a definition of its choice.
    static void hand(const Request &r)
    {
        report::Handover &h = report::handover();
        h.ImeIzpisa = r.name;
        h.reportParams = r.params;
        h.DOKBREZPOSTAVK = r.withoutItems;
        // A request that does not set the page break per group counts as one without it.
        h.Vsaknasvojostran = r.pageEachGroup.value_or(false);
    }

    // Everything the definition drew for the request on a printer.
    QStringList printed(const Request &r, const QString &file)
    {
        hand(r);
        // Declared before the state and the printer, so that the list is still there when they are
        // destroyed.
        QStringList out;
        report::EngineState st;
        st.choices = std::make_shared<report::FixedChoices>();
        st.yield = [] {};
        // The recorder takes the place of a real device, and the paper comes from the PDF
        // printer's description, the same for both forms.
        auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
            std::make_unique<Recording>(out), QStringLiteral("Tiskalnik"), print::pdfPrinterInfo().paper));
        st.outputTarget = printer;
        st.printer = printer;
        st.outputDevice = QStringLiteral("PRINTER");
        st.definitionFile = file;
        report::DocumentRun run(st);
        // On failure the message shows what the prompter was told, since a refused report explains
        // itself in a box.
        EXPECT_EQ(report::runReport(run, prompter), report::RunResult::Done) << prompter.texts().join('\n').toStdString();
        return out;
    }

    // The lines of the CSV file the definition writes for the request.
    QStringList csv(const Request &r, const QString &file)
    {
        hand(r);
        report::EngineState st;
        st.choices = std::make_shared<report::FixedChoices>();
        st.yield = [] {};
        st.definitionFile = file;
        report::ExportCaller caller;
        // The export takes these two choices from its caller, so they are given here as well as in
        // the handover.
        caller.DOKBREZPOSTAVK = r.withoutItems;
        caller.Vsaknasvojostran = r.pageEachGroup.value_or(false);
        const QString path = dir.file(QStringLiteral("out.csv"));
        // Both forms write to the same path. Without the removal, a run that wrote nothing could
        // be compared using the lines of the run before it.
        QFile::remove(path);
        EXPECT_TRUE(report::csv_izpis(st, caller, path, prompter)) << prompter.texts().join('\n').toStdString();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // A line break at the end of the file yields one last empty entry, which does no harm
        // because both sides are split alike.
        return text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"));
    }

    // The request printed and written to CSV by both forms of its definition.
    void same(const QString &what, const Request &r)
    {
        SCOPED_TRACE(what.toStdString());
        // The name set by the builder picks the definition, so open and overdue requests can lead
        // to different files.
        const QStringList onePass = printed(r, definition(r.name, false));
        const QStringList twoPass = printed(r, definition(r.name, true));
        // Two nearly empty printouts would be equal without proving anything, so at least 41
        // recorded lines are required. A failure here ends only this case, and the loop goes on to
        // the next.
        ASSERT_GT(twoPass.size(), 40) << "too little printed to compare: " << twoPass.join('\n').toStdString();
        EXPECT_EQ(onePass, twoPass);
        EXPECT_EQ(csv(r, definition(r.name, false)), csv(r, definition(r.name, true)));
    }
};

// The starting point of the balance list cases: one account as of a day, with the other date left
// as a blank mask.
SalodprteInput balanceList()
{
    SalodprteInput in;
    in.datumdo = "30.06.2025";
    in.datumod = "  .  .    ";
    in.konto = "1200";
    return in;
}

} // namespace

TEST_F(OnePassPagesTest, OpenAndOverdueItemsByInvoice)
{
    // Each case pairs a trace text with a change to the common input. Going by the case names,
    // itemOrder 1 sorts by number, 2 by due date, 3 by balance and 4 by partner.
    const std::vector<std::pair<const char *, std::function<void(OdprteInput &)>>> cases = {
        {"as of a day", [](OdprteInput &) {}},
        {"partners by name, descending; items by balance, descending",
         [](OdprteInput &in) {
             in.partnersByName = in.partnersDescending = true;
             in.itemOrder = 3;
             in.itemsDescending = true;
         }},
        {"partners by code, descending", [](OdprteInput &in) { in.partnersDescending = true; }},
        {"items by number, a comparison day", [](OdprteInput &in) {
             in.itemOrder = 1;
             in.primerjavado = "31.03.2025";
         }},
        {"invoices issued in a range, due after a day, above a balance", [](OdprteInput &in) {
             in.mindur = "01.02.2025";
             in.maxdur = "31.05.2025";
             // Despite its name, minval holds a date, the one the due dates are compared with; the
             // lowest balance goes into minsaldo.
             in.minval = "01.03.2025";
             in.minsaldo = "1000";
         }},
        {"without items, a page for each partner", [](OdprteInput &in) {
             in.withoutItems = true;
             in.pageEachPartner = true;
         }},
        {"every account of 12, items by partner", [](OdprteInput &in) {
             // A shorter account number stands for every account that begins with it, so 12 takes
             // in 1200 as well.
             in.konto = "12";
             in.itemOrder = 4;
         }},
        {"overdue by ten days", [](OdprteInput &in) {
             in.samoZapadle = true;
             in.dni = "10";
         }},
        {"overdue, by due date, issued from a day", [](OdprteInput &in) {
             in.samoZapadle = true;
             in.itemOrder = 2;
             in.mindur = "01.03.2025";
         }},
        {"overdue, partners by name, descending", [](OdprteInput &in) {
             in.samoZapadle = true;
             in.partnersByName = in.partnersDescending = true;
         }},
    };
    for (const auto &[what, change] : cases) {
        // A fresh input for each case, so that the changes of one do not carry over into the next.
        OdprteInput in = ledgertest::customersOpenItems();
        change(in);
        same(QString::fromUtf8(what), buildOdprte(in));
    }
}

TEST_F(OnePassPagesTest, BalanceListsOfOpenAndOverdueItems)
{
    // Going by the case names, order 1 sorts by name and 2 by balance, and leaving it alone sorts
    // by code.
    const std::vector<std::pair<const char *, std::function<void(SalodprteInput &)>>> cases = {
        {"as of a day", [](SalodprteInput &) {}},
        {"by name, descending, every account of 12", [](SalodprteInput &in) {
             in.order = 1;
             in.descending = true;
             in.konto = "12";
         }},
        {"by balance, above a balance, invoices up to a day", [](SalodprteInput &in) {
             in.order = 2;
             in.minsaldo = "500";
             // In the balance lists datumod limits the invoices to those up to this day, which is
             // why the common input leaves it blank.
             in.datumod = "31.05.2025";
         }},
        {"by code, descending", [](SalodprteInput &in) { in.descending = true; }},
        {"without items", [](SalodprteInput &in) { in.withoutItems = true; }},
        {"overdue by five days", [](SalodprteInput &in) {
             in.samoZapadle = true;
             in.dni = "5";
         }},
        {"overdue, by name", [](SalodprteInput &in) {
             in.samoZapadle = true;
             in.order = 1;
         }},
    };
    for (const auto &[what, change] : cases) {
        SalodprteInput in = balanceList();
        change(in);
        same(QString::fromUtf8(what), buildSalodprte(in));
    }
}
