// The mass printout's range after a statement sheet of every cost centre: that sheet leaves
// the window's cost-centre list past its last row, and the mass dialog opened next must still
// offer the whole list.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/printframe.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

using namespace printtest;

TEST(ObolMassRange, AfterASheetOfEveryCostCentreTheMassDialogOffersTheWholeList)
{
    DemoFirm f;
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    // Enomestno: a handful of cost centres, all of them on one sheet of ten.
    w->Option3->setChecked(true);
    w->Option3_Click();
    auto list = w->DATA2->Recordset();
    ASSERT_GT(list->RecordCount(), 1);
    ASSERT_LE(list->RecordCount(), 10);
    list->MoveFirst();
    const QString first = list->Fields("nalog").Value().toString();
    list->MoveLast();
    const QString last = list->Fields("nalog").Value().toString();
    list->MoveFirst();

    // The report printer is closed as soon as it shows a sheet.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (report::frmOTISK::instance()->isVisible())
            report::frmOTISK::instance()->close();
    });
    closer.start(5);
    w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    d->Combo1->setEditText("10");
    d->Dodaj->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closer.stop();
    // A sheet that does not wait may still be in the printer: it is closed, as the user would.
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();

    w->mnuMASizpis->trigger();
    auto *m = obolprint::IzpisObolMas::instance(true, nullptr);
    ASSERT_TRUE(m->isVisible());
    EXPECT_EQ(m->nalog[0]->currentText(), first);
    EXPECT_EQ(m->nalog[1]->currentText(), last);
    EXPECT_FALSE(m->Nalopis[0]->text().isEmpty());

    // "V redu" prints: a sheet reaches the report printer.
    report::resetHandover();
    closer.start(5);
    QPointer<obolprint::IzpisObolMas> alive(m);
    m->Combo1->setEditText("10");
    m->Dodaj->click();
    closer.stop();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOL1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    w->close();
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
}

// The statement dialog after a sheet of every cost centre of the list ("Izpis za izbrano
// stroškovno mesto" with all of them on one sheet): the list is past its last row, and the next
// dialog still opens with a range of the list and prints.
TEST(ObolMassRange, AfterASheetOfEveryCostCentreTheStatementDialogOffersARangeAndPrints)
{
    DemoFirm f;
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    w->Option3->setChecked(true);
    w->Option3_Click();
    auto list = w->DATA2->Recordset();
    const int count = list->RecordCount();
    ASSERT_GT(count, 1);
    ASSERT_LE(count, 16);
    list->MoveFirst();
    const QString first = list->Fields("nalog").Value().toString();
    list->MoveLast();
    const QString last = list->Fields("nalog").Value().toString();
    list->MoveFirst();

    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (report::frmOTISK::instance()->isVisible())
            report::frmOTISK::instance()->close();
    });
    closer.start(5);
    w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    ASSERT_TRUE(d->Option1->isChecked());
    d->Combo1->setEditText(QString::number(count));
    d->Dodaj->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closer.stop();
    // A sheet that does not wait may still be in the printer: it is closed, as the user would.
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    ASSERT_TRUE(list->EOF() || list->BOF());

    w->menutiskaj->trigger();
    d = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->nalog[0]->currentText(), first);
    EXPECT_EQ(d->nalog[1]->currentText(), last);
    EXPECT_FALSE(d->Nalopis[0]->text().isEmpty());

    report::resetHandover();
    closer.start(5);
    QPointer<obolprint::IzpisObol> alive(d);
    d->Combo1->setEditText(QString::number(count));
    d->Dodaj->click();
    closer.stop();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOL1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // The fixed report's dialog, opened on the list past its end, offers the whole list too.
    ASSERT_TRUE(list->EOF() || list->BOF());
    w->mnuportisk->trigger();
    auto *por = obolprint::IzpisObolPor::instance(nullptr);
    ASSERT_TRUE(por->isVisible());
    EXPECT_EQ(por->nalog[0]->currentText(), first);
    EXPECT_EQ(por->nalog[1]->currentText(), last);
    por->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->close();
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
}

// The mass printout of a period whose statement was never built (the period window's dates typed,
// nothing built): "V redu" says the statement is not built, as the statement windows say it, and
// hands nothing over; no error box of the database's missing table.
TEST(ObolMassRange, APeriodNotBuiltIsToldAsNotBuiltNotAsAMissingTable)
{
    DemoFirm f;
    obolprint::registerWindows();
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->datumod->setMaskedText("01.01.2025");
    w->datumdo->setMaskedText("30.11.2025");
    w->mnuMASizpis->trigger();
    auto *m = obolprint::IzpisObolMas::instance(false, nullptr);
    ASSERT_TRUE(m->isVisible());
    report::resetHandover();
    prompter.clear();
    prompter.answer(ui::vbOK);
    m->Combo1->setEditText("1");
    m->Dodaj->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_EQ(prompter.calls().back().text,
              QStringLiteral("OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nKreira ga lahko le uporabnik s stopnjo 00 ali 01."));
    for (const auto &c : prompter.calls())
        EXPECT_FALSE(c.text.contains(QStringLiteral("Številka napake"))) << c.text.toStdString();
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    if (obolprint::IzpisObolMas::instance(false, nullptr)->isVisible())
        obolprint::IzpisObolMas::instance(false, nullptr)->close();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
