// The open-items request window on the demo firm: its fields, checks, form memory and the
// hand-over to the report printer.
#include "ledger_reports/izpis_odprtih.h"
#include "dialogs/gridr.h"
#include "ledgerfixture.h"

#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTest>

using ledger_reports::Izpis_odprtih;

namespace {

// Types characters one by one (also those QTest has no key for).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.isLetter() && c.unicode() < 128 ? c.toUpper().unicode() : (c == '_' ? Qt::Key_Underscore : 0);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class IzpisOdprtihTest : public ledgertest::LedgerTest {
protected:
    Izpis_odprtih *openWindow()
    {
        auto *w = new Izpis_odprtih;
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }
    QString formMemory() const { return dir.file("ZE_FORME.INI"); }
};

} // namespace

TEST_F(IzpisOdprtihTest, DateFieldsCompleteOrBeep)
{
    QPointer<Izpis_odprtih> w = openWindow();
    EXPECT_EQ(w->Datumdo->Text(), "12.05.2025");
    w->Mindur->setFocus();
    w->Mindur->setSelStart(0);
    QTest::keyClicks(w->Mindur, "5");
    EXPECT_TRUE(w->Mindur->validateNow());
    EXPECT_EQ(w->Mindur->Text(), "05.05.2025");
    EXPECT_EQ(beeps, 0);

    // A date that is no date is refused by the field's name and stays as typed.
    w->Maxdur->setMaskedText("31.02.2025");
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(w->Maxdur->validateNow());
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.last().text.contains("\"31.02.2025\"")) << prompter.last().text.toStdString();
    EXPECT_EQ(w->Maxdur->Text(), "31.02.2025");

    // An untouched field is accepted as it is.
    EXPECT_TRUE(w->Minval->validateNow());
    EXPECT_EQ(w->Minval->Text(), "  .  .    ");

    // "&Prekliči" closes whatever the fields hold, and saves nothing.
    w->Maxdur->setFocus();
    w->Preklici->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(prompter.calls().size(), 1u);
    EXPECT_FALSE(QFile::exists(formMemory()));
}

TEST_F(IzpisOdprtihTest, CodeFieldsLookUpAndUpperCase)
{
    QPointer<Izpis_odprtih> w = openWindow();
    auto &konto = *w->konto;
    konto.combo->setEditText("1200");
    EXPECT_TRUE(konto.combo->validateNow());
    EXPECT_EQ(konto.label->text(), QString::fromUtf8(ledgertest::LedgerTest::column(dir.file("TOLSIF.MDB"),
                                                        "SELECT naziv FROM KONTI WHERE konto='1200'")
                                                         .value(0)
                                                         .toUtf8()));
    konto.combo->setEditText("NIČ");
    EXPECT_FALSE(konto.combo->validateNow());
    EXPECT_EQ(beeps, 0);
    konto.combo->setEditText(" ");
    EXPECT_TRUE(konto.combo->validateNow());

    // Typed characters above "Z" are upper-cased in the code fields, not in the currency.
    w->Idepa->combo->setFocus();
    w->Idepa->combo->setEditText(QString());
    typeText(w->Idepa->combo, QString::fromUtf8("ab_š"));
    EXPECT_EQ(w->Idepa->combo->currentText(), QString::fromUtf8("AB_Š"));
    w->Skl->combo->setFocus();
    typeText(w->Skl->combo, "usd");
    EXPECT_EQ(w->Skl->combo->currentText(), "usd");

    // The home currency means no currency; another one shows its description.
    w->Skl->combo->setEditText("EUR");
    EXPECT_TRUE(w->Skl->combo->validateNow());
    EXPECT_EQ(w->Skl->combo->currentText(), "");
    w->Skl->combo->setEditText("USD");
    EXPECT_TRUE(w->Skl->combo->validateNow());
    EXPECT_FALSE(w->Skl->label->text().isEmpty());
    delete w;
}

TEST_F(IzpisOdprtihTest, MissingAccountStopsTheRequest)
{
    QPointer<Izpis_odprtih> w = openWindow();
    prompter.answer(ui::vbOK);
    w->Dodaj->click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().text, "VNESI KONTO!");
    EXPECT_EQ(prompter.last().title, "NAPAKA PRI VNOSU");
    EXPECT_EQ(prompter.last().style, ui::vbOKOnly);
    EXPECT_FALSE(w.isNull());
    EXPECT_FALSE(QFile::exists(formMemory()));
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    delete w;
}

TEST_F(IzpisOdprtihTest, RequestGoesToThePrinterAndIsRemembered)
{
    QPointer<Izpis_odprtih> w = openWindow();
    w->konto->combo->setEditText("1200");
    ASSERT_TRUE(w->konto->combo->validateNow());
    w->minsaldo->setText("1234,5");
    Q_EMIT w->minsaldo->editingFinished();
    EXPECT_EQ(w->minsaldo->text(), "1.234,50");
    w->dni->setText("30");
    Q_EMIT w->dni->editingFinished();
    EXPECT_TRUE(w->Check2->isChecked());
    w->Option2->setChecked(true);
    w->Dodaj->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());

    auto *printer = report::frmOTISK::instance();
    EXPECT_TRUE(printer->isLoaded());
    EXPECT_TRUE(printer->isVisible());
    const auto &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "POR_zapadle");
    ASSERT_EQ(h.reportParams.size(), 17u);
    EXPECT_EQ(h.reportParams[7].toString(), "& datevalue('12.4.2025')");
    EXPECT_EQ(h.reportParams[15].toString(), "& datevalue('12.5.2025')"); // the days overdue count to the as-of date
    EXPECT_TRUE(h.DOKBREZPOSTAVK);
    EXPECT_FALSE(h.Vsaknasvojostran);
    EXPECT_EQ(vb::toQDate(ledger_reports::reportDates().to), QDate(2025, 5, 12));
    auto *fax = printer->findChild<QPushButton *>("Command3");
    ASSERT_TRUE(fax);
    EXPECT_FALSE(fax->isVisible());

    // Opened again today: the entries are back, the labels empty.
    w = openWindow();
    EXPECT_EQ(w->konto->combo->currentText(), "1200");
    EXPECT_EQ(w->konto->label->text(), "");
    EXPECT_EQ(w->minsaldo->text(), "1.234,50");
    EXPECT_TRUE(w->Option2->isChecked());
    delete w;

    // Tomorrow: the defaults; a double click brings the entries back.
    vb::setClockForTesting(QDateTime(QDate(2025, 5, 13), QTime(10, 0)));
    w = openWindow();
    EXPECT_EQ(w->konto->combo->currentText(), "");
    EXPECT_EQ(w->Datumdo->Text(), "13.05.2025");
    EXPECT_TRUE(w->Option1->isChecked());
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(2, w->height() - 2));
    EXPECT_EQ(w->konto->combo->currentText(), "1200");
    EXPECT_EQ(w->Datumdo->Text(), "12.05.2025");
    delete w;
}

// The printer holds one report: another request while it waits is refused with a word, and the
// waiting report keeps its definitions, its parameters and its dates; once it is closed the
// other one is taken.
TEST_F(IzpisOdprtihTest, AnotherReportWhileOneWaitsIsRefused)
{
    auto *printer = report::frmOTISK::instance();
    ledger_reports::Request r;
    r.name = "POR_odprte";
    r.params.assign(15, vb::Variant(QStringLiteral("odprte")));
    r.dateTo = vb::DateSerial(2025, 3, 31);
    ASSERT_TRUE(ledger_reports::handOver(r));
    ASSERT_TRUE(printer->isLoaded());
    const QStringList first = printer->definitionFiles;
    const QString title = printer->Combotip->currentText();

    ledger_reports::Request other;
    other.name = "POR_salprometa";
    other.params.assign(15, vb::Variant(QStringLiteral("salprometa")));
    other.dateTo = vb::DateSerial(2024, 12, 31);
    prompter.answer(ui::vbOK);
    EXPECT_FALSE(ledger_reports::handOver(other));
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.calls()[0].text.contains(title)) << prompter.calls()[0].text.toStdString();
    EXPECT_TRUE(printer->isLoaded());
    EXPECT_EQ(printer->definitionFiles, first);
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_odprte");
    EXPECT_EQ(report::handover().reportParams[1].toString(), "odprte");
    EXPECT_EQ(ledger_reports::reportDates().to, vb::DateSerial(2025, 3, 31));

    printer->close();
    EXPECT_TRUE(ledger_reports::handOver(other));
    for (const QString &f : printer->definitionFiles)
        EXPECT_TRUE(f.startsWith("POR_salprometa", Qt::CaseInsensitive)) << f.toStdString();
    EXPECT_EQ(report::handover().reportParams[1].toString(), "salprometa");
    EXPECT_EQ(ledger_reports::reportDates().to, vb::DateSerial(2024, 12, 31));
}

TEST_F(IzpisOdprtihTest, PickersFilterAndPosition)
{
    QPointer<Izpis_odprtih> w = openWindow();
    auto &picker = dialogs::GridR::instance();

    // (The recordset keeps its filter trimmed.) Partners of a group whose names contain the text; the first row's code in the field at once.
    w->Idepa->combo->setEditText("A kovin");
    w->openPicker(*w->Idepa);
    ASSERT_TRUE(picker.isLoaded());
    EXPECT_EQ(picker.rs->Filter().toString(), "Skupina LIKE '*A*' and  NAZIV LIKE '*kovin*'");
    EXPECT_EQ(picker.rs->Sort(), "naziv");
    if (!picker.rs->EOF()) {
        EXPECT_EQ(w->Idepa->combo->currentText(), picker.rs->Fields("Šifra").Value().toString());
    }
    picker.Unload();

    // A code from the typed one on; an apostrophe is only a character.
    w->Idepa->combo->setEditText("#102");
    w->openPicker(*w->Idepa);
    EXPECT_EQ(picker.rs->Filter().toString(), "Šifra >='102'");
    ASSERT_FALSE(picker.rs->EOF());
    EXPECT_GE(picker.rs->Fields("Šifra").Value().toString(), QString("102"));
    picker.Unload();
    w->Idepa->combo->setEditText("O'B");
    w->openPicker(*w->Idepa);
    EXPECT_EQ(picker.rs->Filter().toString(), "NAZIV >='O''B'");
    picker.Unload();

    // Accounts are never filtered: the list stands on the first account at or after the text,
    // or on the first one.
    w->konto->combo->setEditText("120");
    w->openPicker(*w->konto);
    EXPECT_GE(picker.rs->RecordCount(), 50);
    EXPECT_GE(picker.rs->Fields("konto").Value().toString(), QString("120"));
    EXPECT_EQ(w->konto->combo->currentText(), picker.rs->Fields("konto").Value().toString());
    picker.Unload();
    w->konto->combo->setEditText("ZZZ");
    w->openPicker(*w->konto);
    EXPECT_EQ(picker.rs->AbsolutePosition(), 1);
    picker.Unload();
    delete w;
}

#include "ledger_reports/izpis_salodprtih.h"

namespace {

// The balance list request: a comparison-period date that is no date keeps the focus (as every
// date field does), and the minimum-balance box left without typing reads 0.
TEST_F(IzpisOdprtihTest, BalanceListChecksItsComparisonDatesAndTheMinimumBalance)
{
    QPointer<ledger_reports::Izpis_salprometa> w = new ledger_reports::Izpis_salprometa;
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    for (grid::MaskedDateBox *date : {w->DatumodP, w->DatumdoP}) {
        SCOPED_TRACE(date->objectName().toStdString());
        date->setFocus();
        QApplication::processEvents();
        date->setSelStart(0);
        QTest::keyClicks(date, "32");
        prompter.clear();
        prompter.answer(ui::vbOK);
        QTest::keyClick(date, Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), date);
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_TRUE(prompter.last().text.startsWith("Datum v polju")) << prompter.last().text.toStdString();
        date->setMaskedText(QString());
    }

    w->minsaldo->setText(QString());
    w->minsaldo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->minsaldo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), w->minsaldo);
    EXPECT_EQ(w->minsaldo->text(), "0");
    delete w.data();
}

} // namespace
