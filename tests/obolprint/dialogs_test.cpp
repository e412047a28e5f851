// The print dialogs against a window of the test's own: the range validation and the list it
// moves, the picker's filter, the refused counts and ranges, the run that waits for the report
// printer (cancelled during the wait), and a statement table that is not there.
#include "obol/obolfixture.h"

#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/printsource.h"
#include "dialogs/gridr.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/keys/poster.h"
#include "support/testprompter.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <QTimer>

using namespace oboltest;

namespace {

// A statement window: its list of cost centres, a grid of one column per list row and the
// total column, print recordsets with one line.
class FakeWindow : public obolprint::PrintSource {
public:
    explicit FakeWindow(const QStringList &codes)
    {
        rs = std::make_shared<db::Recordset>();
        rs->Fields().Append("nalog", db::adVarWChar, 15);
        rs->Fields().Append("Opis", db::adVarWChar, 50);
        rs->Open();
        for (const QString &c : codes)
            rs->AddNew({"nalog", "Opis"}, {vb::Variant(c), vb::Variant("Opis " + c)});
        rs->MoveFirst();
        col = 2;
    }
    QWidget *window() const override { return widget.data(); }
    std::shared_ptr<db::Recordset> list() const override { return rs; }
    int gridCols() const override { return int(rs->RecordCount()) + 3; }
    int gridCol() const override { return col; }
    void setGridCol(int c) override { col = c; }
    bool comparison() const override { return primerjava; }
    bool plan() const override { return false; }
    QString datumod() const override { return "01.03.2025"; }
    QString datumdo() const override { return "31.03.2025"; }
    QString datumodP() const override { return {}; }
    QString datumdop() const override { return {}; }
    vb::Date obdobjeOd() const override { return vb::DateSerial(2025, 3, 1); }
    vb::Date obdobjeDo() const override { return vb::DateSerial(2025, 3, 31); }
    void kreiraj_RS(int &n, const QString &maxstrm) override
    {
        int s = gridCols() - 1;
        if (col < gridCols() - 1) {
            s = int(rs->AbsolutePosition()) + 1;
            if (n + s >= gridCols())
                n = gridCols() - s - 1;
            for (int b = 1; b <= n; ++b)
                if (header(s + b - 1) > maxstrm) {
                    n = b - 1;
                    break;
                }
            col = s + n;
        } else {
            n = 1;
        }
        sheets << QString::number(s) + ":" + QString::number(n);
        makeRs0(n);
    }
    void kreiraj_RSP() override { makeRs0(3); }
    std::shared_ptr<db::Recordset> Rs0() const override { return rs0; }

    QString header(int c) const
    {
        if (c >= gridCols() - 1)
            return "SKUPAJ";
        auto clone = rs->Clone();
        clone->setAbsolutePosition(c - 1);
        return clone->Fields("nalog").Value().toString();
    }
    void makeRs0(int n)
    {
        rs0 = std::make_shared<db::Recordset>();
        rs0->Fields().Append("VSP", db::adVarWChar, 8);
        rs0->Fields().Append("Opis", db::adVarWChar, 50);
        for (int k = 1; k <= n; ++k)
            rs0->Fields().Append(QString("Z%1").arg(k), db::adCurrency);
        rs0->Open();
    }
    QString current() const { return rs->EOF() || rs->BOF() ? "EOF" : rs->Fields("nalog").Value().toString(); }

    std::shared_ptr<db::Recordset> rs, rs0;
    int col = 2;
    bool primerjava = false;
    QStringList sheets;
    QPointer<QWidget> widget = new QWidget;
};

struct DialogFirm : Firm {
    DialogFirm()
    {
        sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('11','Obdelava'), ('11001','Rezanje'),"
                          " ('11002','Varjenje'), ('12','Montaža'), ('A''B','Z narekovajem');");
        report::resetHandover();
        obolprint::PrintFrame::setWaitInterval(5);
    }
    ~DialogFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith("izpisOBOL"))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        obolprint::PrintFrame::setWaitInterval(1000);
        report::resetHandover();
        delete window->widget;
    }
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>(QStringList{"1", "11", "11001", "11002", "12"});
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

QString shot(const char *name) { return testsupport::shotFile(QString::fromLatin1(name)); }

template <class T>
bool gone(const QPointer<T> &p)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !p;
}

} // namespace

TEST(PrintDialogs, ValidationOfTheRangeAndTheListItMoves)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObol::instance(true, f.window);
    bool cancel = false;
    d->Nalopis[0]->setText("prej");
    d->nalog[0]->setEditText("11000"); // not a cost centre: nothing changes
    d->nalog_Validate(0, cancel);
    EXPECT_EQ(d->Nalopis[0]->text(), "prej");
    EXPECT_EQ(f.window->current(), "1");
    d->nalog[0]->setEditText("11001");
    d->nalog_Validate(0, cancel);
    EXPECT_EQ(d->Nalopis[0]->text(), "Rezanje");
    EXPECT_TRUE(d->nalog[1]->isEnabledTo(d->Frame2));
    EXPECT_EQ(f.window->current(), "11001");
    EXPECT_FALSE(cancel);
    d->nalog[1]->setEditText("11");
    d->nalog_Validate(1, cancel);
    EXPECT_TRUE(cancel); // below the lower end
    cancel = false;
    d->nalog[1]->setEditText("XYZ"); // not a cost centre: accepted
    d->nalog_Validate(1, cancel);
    EXPECT_FALSE(cancel);
    // An empty lower end clears and disables the upper end.
    d->nalog[0]->setEditText("");
    d->nalog_Validate(0, cancel);
    EXPECT_EQ(d->nalog[1]->currentText(), "");
    EXPECT_FALSE(d->nalog[1]->isEnabledTo(d->Frame2));
    EXPECT_EQ(d->Nalopis[0]->text(), "");
    EXPECT_EQ(d->Nalopis[1]->text(), "");
    // A code between two listed ones moves the list to the next one; an empty list stays.
    d->nalog[0]->setEditText("11");
    d->nalog_Validate(0, cancel);
    EXPECT_EQ(f.window->current(), "11");
    f.window->rs->Delete();
    while (!f.window->rs->EOF()) {
        f.window->rs->MoveFirst();
        if (!f.window->rs->EOF())
            f.window->rs->Delete();
    }
    d->nalog[0]->setEditText("12");
    d->nalog_Validate(0, cancel);
    EXPECT_EQ(d->Nalopis[0]->text(), "Montaža");
    d->close();
}

TEST(PrintDialogs, TypedLettersAreCapitalsAndAnApostropheStaysInThePickerFilter)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObolMas::instance(true, f.window);
    d->show();
    QApplication::setActiveWindow(d);
    d->nalog[0]->setFocus();
    QTest::keyClicks(d->nalog[0], "a'b");
    EXPECT_EQ(d->nalog[0]->currentText(), "A'B");
    d->nalog_DropDown(0);
    auto &p = dialogs::GridR::instance();
    ASSERT_TRUE(p.rs);
    EXPECT_TRUE(p.rs->Filter().toString().startsWith("Opis >='A''B'"));
    p.rs->MoveFirst();
    EXPECT_EQ(p.rs->Fields("Opis").Value().toString(), "Montaža"); // the first name from A'B on
    p.Unload();
    // A numeric text lists the codes from it on.
    d->nalog[0]->setEditText("11001");
    d->nalog_DropDown(0);
    ASSERT_TRUE(p.rs);
    p.rs->MoveFirst();
    EXPECT_EQ(p.rs->Fields("Nalog").Value().toString(), "11001");
    p.Unload();
    EXPECT_TRUE(d->grab().save(shot("izpisOBOLMAS")));
    d->close();
}

TEST(PrintDialogs, CountsOutsideOneToSixteenAreRefused)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObol::instance(false, f.window);
    d->show();
    size_t tooMany = 0;
    for (const char *count : {"0", "-1", "17", "x"}) {
        d->Combo1->setEditText(count);
        // A count above 16 (the combo keeps "17" when "x" is typed over it) is answered by a message.
        if (d->Combo1->currentText() == "17") {
            f.prompter.answer(ui::vbOK);
            ++tooMany;
        }
        d->Option3->setChecked(true);
        d->Dodaj->click();
        EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty()) << count;
        EXPECT_TRUE(d->isVisible());
    }
    // More cost centres than an A4 sheet holds: the dialog says so instead of printing them off
    // the page; the other counts only beep.
    ASSERT_GE(tooMany, 1u);
    ASSERT_EQ(f.prompter.calls().size(), tooMany);
    for (const auto &c : f.prompter.calls())
        EXPECT_TRUE(c.text.contains(QString::fromUtf8("največ 16"))) << c.text.toStdString();
    EXPECT_TRUE(d->grab().save(shot("izpisOBOL")));
    d->close();
}

// A statement dialog without the window it prints from (opened with none, or its window closed
// since) says so on "&V redu" and prints nothing; the dialog stays open.
TEST(PrintDialogs, WithoutAStatementWindowVReduSaysSoAndPrintsNothing)
{
    const QString told = QString::fromUtf8("Ni okna z obolom, iz katerega bi se izpisalo. Odprite obol in izpis "
                                           "zaženite v njegovem oknu.");
    for (const bool closed : {false, true}) {
        DialogFirm f;
        if (closed)
            delete f.window->widget;
        const auto source = closed ? std::shared_ptr<obolprint::PrintSource>(f.window) : nullptr;
        const struct {
            const char *name;
            std::function<obolprint::PrintFrame *()> open;
        } dialogs[] = {
            {"izpisOBOL", [&] { return obolprint::IzpisObol::instance(false, source); }},
            {"izpisOBOLKUM", [&] { return obolprint::IzpisObol::instance(true, source); }},
            {"izpisOBOLMAS", [&] { return obolprint::IzpisObolMas::instance(true, source); }},
        };
        for (const auto &dialog : dialogs) {
            SCOPED_TRACE(std::string(dialog.name) + (closed ? ", its window closed" : ", no window"));
            obolprint::PrintFrame *d = dialog.open();
            d->show();
            f.prompter.clear();
            f.prompter.answer(ui::vbOK);
            d->Dodaj->click();
            ASSERT_EQ(f.prompter.calls().size(), 1u);
            EXPECT_EQ(f.prompter.last().text, told);
            EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
            EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
            EXPECT_TRUE(d->isVisible());
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST(PrintDialogs, RangeRunWaitsForEachSheetAndACancelEndsItAfterTheWait)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObol::instance(false, f.window);
    d->nalog[0]->setEditText("11");
    d->nalog[1]->setEditText("12");
    bool cancel = false;
    d->nalog_Validate(0, cancel);
    d->nalog_Validate(1, cancel);
    d->Option3->setChecked(true);
    d->Option3_Click();
    d->Combo1->setEditText("2");
    QPointer<obolprint::IzpisObol> alive(d);

    // The report printer stays open for a few looks, then closes; each sheet is recorded.
    QStringList seen;
    int looks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *rp = report::frmOTISK::instance();
        if (!rp->isVisible())
            return;
        if (++looks < 3)
            return;
        looks = 0;
        const auto &p = report::handover().reportParams;
        seen << p[1].toString().trimmed() + "|" + p[3].toString() + "|" + p[2].toString();
        rp->close();
    });
    timer.start(2);
    d->Dodaj->click();
    EXPECT_TRUE(gone(alive));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].startsWith("11   Opis 11")) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains("\t\t11001   Opis 11001")) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].endsWith("|4|10")) << seen[0].toStdString();
    EXPECT_TRUE(seen[1].startsWith("11002")) << seen[1].toStdString();
    EXPECT_TRUE(seen[1].endsWith("|4|10")) << seen[1].toStdString();
    EXPECT_EQ(f.window->sheets, (QStringList{"3:2", "5:2"}));

    // "&Prekliči" during the wait: the run ends after that sheet, then the dialog closes.
    f.window->rs->MoveFirst();
    f.window->col = 2;
    d = obolprint::IzpisObol::instance(false, f.window);
    alive = d;
    d->nalog[0]->setEditText("1");
    d->nalog[1]->setEditText("12");
    d->Option3->setChecked(true);
    d->Combo1->setEditText("1");
    seen.clear();
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *rp = report::frmOTISK::instance();
        if (!rp->isVisible() || !alive)
            return;
        if (++looks == 2) {
            alive->Preklici->click();
            alive->close(); // a close request during the run is only remembered too
            EXPECT_TRUE(alive);
        }
        if (looks < 4)
            return;
        looks = 0;
        seen << report::handover().reportParams[5].toString().trimmed();
        rp->close();
    });
    d->Dodaj->click();
    EXPECT_TRUE(gone(alive));
    EXPECT_EQ(seen, QStringList{"STRM: 1"});
}

TEST(PrintDialogs, RangeRunPrintsTheCentresFixedAtItsStartWhereverTheUserMovesTheList)
{
    // While the report printer shows a sheet, the user clicks another cost centre in the
    // statement window's list: the last one after the first sheet, the first one after the second.
    // Every cost centre of the range is printed once, in order.
    for (const bool toLast : {true, false}) {
        SCOPED_TRACE(toLast ? "a click on the last cost centre" : "a click on the first cost centre");
        DialogFirm f;
        f.window->rs->MoveFirst();
        auto *d = obolprint::IzpisObol::instance(false, f.window);
        QPointer<obolprint::IzpisObol> alive(d);
        d->nalog[0]->setEditText("1");
        d->nalog[1]->setEditText("12");
        bool cancel = false;
        d->nalog_Validate(0, cancel);
        d->nalog_Validate(1, cancel);
        d->Option3->setChecked(true);
        d->Option3_Click();
        d->Combo1->setEditText("1");
        QStringList seen;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *rp = report::frmOTISK::instance();
            if (!rp->isVisible())
                return;
            seen << report::handover().reportParams[5].toString().trimmed();
            if (toLast && seen.size() == 1)
                f.window->rs->MoveLast();
            else if (!toLast && seen.size() == 2)
                f.window->rs->MoveFirst();
            rp->close();
        });
        timer.start(2);
        d->Dodaj->click();
        EXPECT_TRUE(gone(alive));
        EXPECT_EQ(seen, (QStringList{"STRM: 1", "STRM: 11", "STRM: 11001", "STRM: 11002", "STRM: 12"}));
        EXPECT_TRUE(f.prompter.calls().empty());
    }
}

TEST(PrintDialogs, MissingPeriodTableIsToldAsNotBuiltAndNothingIsHandedOver)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObolMas::instance(false, f.window);
    d->imetab = "Obol_01012012_31012012";
    d->nalog[0]->setEditText("1");
    d->nalog[1]->setEditText("12");
    d->Check1->setChecked(true);
    f.prompter.answer(ui::vbOK);
    d->Dodaj->click();
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_TRUE(f.prompter.calls()[0].text.startsWith(QStringLiteral("OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!")))
        << f.prompter.calls()[0].text.toStdString();
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    EXPECT_TRUE(d->isVisible() || !gone(QPointer<obolprint::IzpisObolMas>(d)));
    EXPECT_TRUE(d->Dodaj->isEnabled());
    d->close();
}

TEST(PrintDialogs, FixedReportRefusesARangeBeginningWithAnAmpersandAndADateThatIsNone)
{
    DialogFirm f;
    // The month the report reads is built (a month not built is refused on its own).
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES ('202503','P','101','11',5)");
    auto *d = obolprint::IzpisObolPor::instance(f.window);
    d->show();
    d->datumod->setMaskedText("01.03.2025");
    d->datumdo->setMaskedText("31.03.2025");
    d->nalog[0]->setEditText("&X");
    d->Dodaj->click();
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    d->nalog[0]->setEditText("11");
    d->datumdo->setMaskedText("");
    d->Dodaj->click();
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    d->datumdo->setMaskedText("31.03.2025");
    d->Dodaj->click();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOLPOR");
    EXPECT_TRUE(report::handover().Vsaknasvojostran);
    EXPECT_TRUE(d->isVisible()); // stays with its entries
    d->close();
}

TEST(PrintDialogs, FixedReportRefusesAPeriodTheWrongWayRound)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObolPor::instance(f.window);
    d->show();
    d->datumod->setMaskedText("31.03.2025");
    d->datumdo->setMaskedText("01.03.2025");
    d->nalog[0]->setEditText("11");
    d->nalog[1]->setEditText("12");
    f.prompter.answer(ui::vbOK);
    d->Dodaj->click();
    ASSERT_EQ(f.prompter.calls().size(), 1u);
    EXPECT_TRUE(f.prompter.calls()[0].text.contains("datum od je kasnejši od datuma do"));
    EXPECT_EQ(f.prompter.calls()[0].title, "Opozorilo");
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
    EXPECT_TRUE(d->isVisible());
    d->close();
}

TEST(PrintDialogs, UpAndDownMoveThroughTheFieldsAndDownOpensThePickerOfARangeField)
{
    DialogFirm f;
    auto *d = obolprint::IzpisObolMas::instance(true, f.window);
    d->show();
    QApplication::setActiveWindow(d);
    auto *check1 = d->findChild<QCheckBox *>("Check1");
    auto *check2 = d->findChild<QCheckBox *>("Check2");
    auto *from = d->findChild<QComboBox *>("nalog_0");
    ASSERT_TRUE(check1 && check2 && from);
    auto &picker = dialogs::GridR::instance();
    picker.Unload();
    auto press = [&](QWidget *w, Qt::Key key) {
        w->setFocus();
        QTest::keyClick(w, key);
        keys::flush();
        QCoreApplication::processEvents();
    };
    // Outside the range fields the keys only move: Down forward, Up back.
    press(check1, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), check2);
    press(check2, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), check1);
    EXPECT_FALSE(picker.rs);
    // Down in a range field opens the picker on that field, listing from its text on.
    from->setEditText("11001");
    press(from, Qt::Key_Down);
    ASSERT_TRUE(picker.rs);
    EXPECT_EQ(picker.xcombo, from);
    picker.rs->MoveFirst();
    EXPECT_EQ(picker.rs->Fields("Nalog").Value().toString(), "11001");
    picker.Unload();
    d->close();
}

// Esc closes every statement print dialog that has "Prekliči", as that button does, wherever the
// focus is in it.
TEST(PrintDialogs, EscClosesEveryDialogWithPreklici)
{
    DialogFirm f;
    const std::function<obolprint::PrintFrame *()> open[] = {
        [&] { return obolprint::IzpisObol::instance(false, f.window); },
        [&] { return obolprint::IzpisObol::instance(true, f.window); },
        [&] { return obolprint::IzpisObolMas::instance(false, f.window); },
        [&] { return obolprint::IzpisObolMas::instance(true, f.window); },
        [&] { return obolprint::IzpisObolPor::instance(f.window); },
    };
    for (const auto &make : open) {
        QPointer<obolprint::PrintFrame> d = make();
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        QApplication::setActiveWindow(d);
        d->Dodaj->setFocus();
        QTest::keyClick(d->Dodaj, Qt::Key_Escape);
        EXPECT_TRUE(!d || !d->isVisible()) << "Esc left the dialog open";
        gone(d);
    }
}

// The count of cost centres on a sheet that no number holds is refused by the box's caption by
// "V redu" (a click or its access key), and nothing is handed over.
TEST(PrintDialogs, ACountNoNumberHoldsIsRefusedByTheBoxsName)
{
    DialogFirm f;
    for (const bool mass : {false, true}) {
        obolprint::PrintFrame *d = mass ? static_cast<obolprint::PrintFrame *>(obolprint::IzpisObolMas::instance(false, f.window))
                                        : obolprint::IzpisObol::instance(false, f.window);
        d->show();
        QComboBox *count = d->findChild<QComboBox *>("Combo1");
        ASSERT_TRUE(count);
        for (const char *value : {"1E400", "-1E400", "NaN"}) {
            SCOPED_TRACE(std::string(mass ? "mass " : "single ") + value);
            f.prompter.clear();
            f.prompter.answer(ui::vbOK);
            count->setEditText(value);
            ASSERT_NO_THROW(d->Dodaj->click());
            EXPECT_EQ(f.prompter.texts(),
                      QStringList{"Število v polju \"Število stroškovnih mest na enem listu\" je preveliko!"});
            EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
            EXPECT_TRUE(d->isVisible());
        }
        d->close();
    }
}
