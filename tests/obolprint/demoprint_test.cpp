// The printouts of the cumulative window on the demo firm: each dialog from its menu entry,
// its sheets printed to PDF, read back as text and saved as pictures for review.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/menus.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/convert.h"

#include <QAction>
#include <cmath>
#include <QCoreApplication>
#include <QEvent>

#include <iostream>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

using namespace printtest;

namespace {

// Prints every sheet the report printer gets while a run waits, numbered from `first`.
class SheetPrinter {
public:
    SheetPrinter(ui::ScriptedPrompter &prompter, const QString &folder, const QString &name)
        : prompter_(prompter), folder_(folder), name_(name)
    {
        // The lambda keeps this, and the timer is a member, so the ticks end with the object. It
        // must stay alive for the whole run it serves.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Not while the report printer is still loading (it lets events run then).
            if (report::frmOTISK::instance()->isVisible() && !busy_) {
                // Printing may let events run, and a tick arriving then would print the same sheet
                // again before its text is added.
                busy_ = true;
                // The number comes from the texts gathered so far, and the text is added only
                // after printing, so the PDF and the name given to pdfText agree: the first sheet
                // gets 1, the next 2.
                const QString pdf = folder_ + QStringLiteral("/%1-%2.pdf").arg(name_).arg(texts.size() + 1);
                texts << pdfText(printToPdf(prompter_, pdf), QStringLiteral("%1-%2").arg(name_).arg(texts.size() + 1));
                busy_ = false;
            }
        });
        // Ticks arrive only when events are processed, which during a run means inside the click
        // that waits for the report printer.
        timer_.start(5);
    }
    QStringList texts;

private:
    ui::ScriptedPrompter &prompter_;
    QString folder_, name_;
    QTimer timer_;
    bool busy_ = false;
};

// True once a closed dialog is deleted.
template <class T>
bool gone(const QPointer<T> &p)
{
    // A dialog that deletes itself on close only posts that deletion, and the test body never
    // returns to an event loop that would carry it out. Sending the posted event here lets the
    // QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !p;
}

// Members are built in the order written, so the firm and the prompter guard are in place before
// the constructor body builds the window. They are destroyed in reverse, the window ahead of the
// firm whose database it uses.
struct Fixture {
    Fixture()
    {
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        prompter.allowUnusedAnswers();
        w = builtZevObol("01.03.2025", "31.03.2025");
    }
    ~Fixture()
    {
        // The window was built with deletion on close turned off, so this only closes it and the
        // unique_ptr deletes it afterwards.
        w->close();
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
    }
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    std::unique_ptr<obol::ZevObol> w;
    testsupport::TempDir out;
};

} // namespace

TEST(ObolPrintDemo, StatementSheetOfThreeCostCentres)
{
    Fixture x;
    x.w->Option1->setChecked(true);
    x.w->Option1_Click();
    auto list = x.w->DATA2->Recordset();
    // The sheet takes three centres beginning with the second row, so the list must reach at least
    // row four.
    ASSERT_GT(list->RecordCount(), 4);
    // Makes the second row current. The dialog is expected to begin at the list's current row,
    // which a test on the first row could not tell from a fixed start.
    list->MoveFirst();
    list->MoveNext();
    const QString second = list->Fields("nalog").Value().toString();
    x.w->menutiskaj->trigger();
    // Returns the dialog the menu entry has just opened, with no print source passed again.
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->nalog[0]->currentText(), second);
    EXPECT_FALSE(d->Nalopis[0]->text().isEmpty());
    EXPECT_TRUE(d->grab().save(screenshot("izpisOBOLKUM")));
    d->Combo1->setEditText("3");
    // The dialog may be deleted after the click, so from there on only this pointer may be asked
    // about it, not d.
    QPointer<obolprint::IzpisObol> alive(d);
    d->Dodaj->click();
    EXPECT_TRUE(gone(alive)); // one sheet: the dialog closes at once
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_FALSE(report::frmOTISK::instance()->Command3->isVisible()); // no fax for a statement sheet
    const auto &p = report::handover().reportParams;
    ASSERT_EQ(p.size(), 3u + 64 + 1);
    // Three cost centres plus two; a sheet of two centres gives 4 by the same count.
    EXPECT_EQ(p[3].toInteger(), 5);
    EXPECT_EQ(p[2].toInteger(), 8);
    EXPECT_TRUE(p[5].toString().endsWith("STRM: " + second));
    EXPECT_FALSE(p[21].toString().isEmpty());
    // With a single sheet the click returns while the report printer is still loaded, so the sheet
    // can be printed here without a timer.
    const QString text = pdfText(printToPdf(x.prompter, x.out.file("obol1.pdf")), "POR_OBOL1-3");
    EXPECT_TRUE(text.contains("IZKAZ OBOL")) << text.toStdString();
    EXPECT_TRUE(text.contains("STRM: " + second)) << text.toStdString();
    EXPECT_TRUE(text.contains("PRIHODKI SKUPAJ")) << text.toStdString();
}

TEST(ObolPrintDemo, MassPrintoutSheetAfterSheet)
{
    Fixture x;
    x.w->Option1->setChecked(true);
    x.w->Option1_Click();
    x.w->mnuMASizpis->trigger();
    auto *d = obolprint::IzpisObolMas::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_TRUE(d->Check1->isChecked() && d->Check2->isChecked() && d->Check3->isChecked());
    EXPECT_EQ(d->imetab, "OBOL_KUMULATIVNI");
    EXPECT_TRUE(d->grab().save(screenshot("izpisOBOLMASKUM")));
    d->Combo1->setEditText("10");
    // Two of the three boxes found checked above are switched off; Check3 stays on for the run.
    d->Check1->setChecked(false);
    d->Check2->setChecked(false);
    // Must exist before the click, which returns only when the run is over and by then has needed
    // each sheet taken from the report printer.
    SheetPrinter printer(x.prompter, x.out.path(), "POR_OBOL1-mas");
    QPointer<obolprint::IzpisObolMas> alive(d);
    d->Dodaj->click();
    EXPECT_TRUE(gone(alive));
    ASSERT_GE(printer.texts.size(), 1);
    EXPECT_TRUE(printer.texts[0].contains("DOBIČEK") || printer.texts[0].contains("CELOTNI POSLOVNI IZID"))
        << printer.texts[0].toStdString();
}

TEST(ObolPrintDemo, FixedReportOfTheCurrentCostCentre)
{
    Fixture x;
    x.w->Option1->setChecked(true);
    x.w->Option1_Click();
    x.w->mnuportisk->trigger();
    auto *d = obolprint::IzpisObolPor::instance(nullptr);
    ASSERT_TRUE(d->isVisible());
    // Both ends start on the current cost centre, so the first report covers just that one.
    EXPECT_EQ(d->nalog[0]->currentText(), d->nalog[1]->currentText());
    EXPECT_TRUE(d->grab().save(screenshot("izpisOBOLPOR")));
    d->Dodaj->click();
    EXPECT_TRUE(d->isVisible()); // the dialog stays
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_TRUE(report::handover().Vsaknasvojostran);
    EXPECT_TRUE(report::frmOTISK::instance()->Command3->isVisible());
    // Each cost centre takes 13 rows. Zero rows would also leave no remainder, hence the check
    // after this one.
    EXPECT_EQ(report::handover().Rs0->RecordCount() % 13, 0);
    EXPECT_GT(report::handover().Rs0->RecordCount(), 0);
    const QString text = pdfText(printToPdf(x.prompter, x.out.file("por.pdf")), "POR_OBOLPOR");
    EXPECT_TRUE(text.contains("Uspešnost SM(c-3-8-9)")) << text.toStdString();
    // A range: every cost centre of the statement between the two codes.
    d->nalog[1]->setEditText("99999");
    // The dialog stayed open after the first report, so the same one is used again with a wider
    // range.
    d->Dodaj->click();
    // More than 13 rows means that more than one cost centre came through.
    EXPECT_GT(report::handover().Rs0->RecordCount(), 13);
    pdfText(printToPdf(x.prompter, x.out.file("por2.pdf")), "POR_OBOLPOR-range");
    d->close();
}

TEST(ObolPrintDemo, PlanSheetOfTheCurrentCostCentre)
{
    Fixture x;
    x.w->Option1->setChecked(true);
    x.w->Option1_Click();
    x.w->datumodP->setMaskedText("01.03.2025"); // a built month: one not built is refused
    x.w->datumdop->setMaskedText("31.03.2025");
    // A click, unlike setChecked, also emits clicked, as when the user ticks the box. The click at
    // the end of the test takes the tick off again.
    x.w->Check3->click();
    x.w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    // The number of centres on a sheet cannot be chosen for the plan sheet.
    EXPECT_FALSE(d->Combo1->isEnabled());
    d->Dodaj->click();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOLP");
    EXPECT_EQ(report::handover().reportParams[3].toInteger(), 5);
    const QString text = pdfText(printToPdf(x.prompter, x.out.file("obolp.pdf")), "POR_OBOLP");
    EXPECT_TRUE(text.contains("Primerjava")) << text.toStdString();
    x.w->Check3->click();
}

// The sheets go out under the period of the statement the window shows: dates typed since,
// whether refused (the wrong way round) or only not applied yet, reach neither the header nor
// the months the mass printout reads.
TEST(ObolPrintDemo, SheetsGoOutUnderThePeriodShown)
{
    Fixture x;
    x.w->Option1->setChecked(true);
    x.w->Option1_Click();
    const QString shown = "Obdobje od: 01.03.2025 do: 31.03.2025";
    // The first case ends before it begins and is refused when the end date is left. The second is
    // a valid period, but the field is never left, so it stays typed and not applied.
    const struct {
        const char *od, *dd;
        bool leave; // the end date left, so that the window tries to apply it
    } cases[] = {
        {"31.05.2025", "01.05.2025", true},
        {"01.01.2025", "31.01.2025", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        // Queued for the message a refused period brings; the fixture allows answers that are
        // never asked for.
        x.prompter.answer(ui::vbOK);
        x.w->datumod->setMaskedText(c.od);
        x.w->datumdo->setMaskedText(c.dd);
        if (c.leave)
            x.w->datumdo_LostFocus();

        x.w->menutiskaj->trigger();
        auto *d = obolprint::IzpisObol::instance(true, nullptr);
        ASSERT_TRUE(d->isVisible());
        d->Combo1->setEditText("1");
        d->Option1->setChecked(true);
        d->Dodaj->click();
        ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
        EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOL1");
        EXPECT_EQ(report::handover().reportParams[0].toString(), shown);
        // Closed before the mass printout starts, so that the ticks below see only sheets of that
        // run.
        report::frmOTISK::instance()->close();

        x.w->mnuMASizpis->trigger();
        auto *m = obolprint::IzpisObolMas::instance(true, nullptr);
        m->Combo1->setEditText("10");
        m->Check1->setChecked(false);
        m->Check2->setChecked(false);
        QStringList heads;
        double sum = 0;
        QTimer timer;
        // Stands in for the user during the run: it reads what was handed over for each sheet,
        // then closes the report printer unprinted so that the next sheet can come.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *rp = report::frmOTISK::instance();
            if (!rp->isVisible())
                return;
            const auto &h = report::handover();
            heads << h.reportParams[0].toString();
            // Adds up the fields after the first one as absolute values, so that amounts of
            // opposite sign cannot cancel: 5 and -5 count as 10, not 0.
            for (h.Rs0->MoveFirst(); !h.Rs0->EOF(); h.Rs0->MoveNext())
                for (int k = 1; k < h.Rs0->fieldCount(); ++k)
                    sum += std::abs(vb::Val(h.Rs0->Fields(k).Value().toString()));
            rp->close();
        });
        timer.start(5);
        m->Dodaj->click();
        timer.stop();
        // Without a single sheet the loop over the headers would check nothing and pass.
        ASSERT_FALSE(heads.isEmpty());
        for (const QString &h : heads)
            EXPECT_EQ(h, shown);
        EXPECT_GT(sum, 0); // March's figures, not an empty range
    }
}
