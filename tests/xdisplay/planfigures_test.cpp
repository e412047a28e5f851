// Amounts typed into the plan windows on a real display whose sums or products an amount cannot
// hold: the value is refused by its field's name with the focus kept in it, nothing of it is
// stored (the database read afterwards), and the program goes on. The analytic plan shows the
// planned and the actual part of each kind's sum apart.
#include "xdisplay/planwindowfixture.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "planning/analytic_fixture.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class PlanFiguresOnRealDisplay : public xdisplay::PlanWindowOnRealDisplay<int> {
protected:
    QLineEdit *box(const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }

    // Clicks a box, types `text` over what it holds and leaves it by Tab.
    void typeAndTab(const char *name, const QString &text)
    {
        QLineEdit *b = box(name);
        ASSERT_TRUE(b);
        xdisplay::click(b);
        ASSERT_TRUE(xdisplay::waitUntil([b] { return b->hasFocus(); }));
        xdisplay::keys("ctrl+a");
        xdisplay::type(text);
        ASSERT_TRUE(xdisplay::waitUntil([b, &text] { return b->text() == text; })) << b->text().toStdString();
    }

    // Runs `act` and expects one refusal of `field` by name, answered with Enter, after which
    // the focus is back in `name` with the typed text.
    void expectRefused(const std::function<void()> &act, const char *field, const char *name, const QString &typed)
    {
        {
            xdisplay::ModalAnswer ok("Return", {});
            act();
            ASSERT_TRUE(ok.waitAnswered());
            EXPECT_EQ(ok.text, QStringLiteral("Število v polju \"%1\" je preveliko!").arg(QString::fromUtf8(field)));
        }
        QLineEdit *b = box(name);
        EXPECT_TRUE(xdisplay::waitUntil([b] { return b->hasFocus(); })) << name;
        EXPECT_EQ(b->text(), typed);
    }
};

const QString kNear = QStringLiteral("900000000000000"); // fits an amount; twice does not

} // namespace

// Two items that fit one by one, but not their direct sum: the second is refused by its label,
// "Shrani" stores none of them, and the figures stay as they were.
TEST_F(PlanFiguresOnRealDisplay, ItemsWhoseSumCannotBeHeldAreRefusedByNameAndNotStored)
{
    w = new planning::vplan;
    ASSERT_TRUE(xdisplay::activate(w));
    const QString material = stored("material1"), delo = stored("delo");
    typeAndTab("material1", kNear);
    xdisplay::keys("Tab");
    xdisplay::drain();
    const QString direct = box("direktnistroski")->text();
    typeAndTab("delo", kNear);
    expectRefused([] { xdisplay::keys("Tab"); }, "Delo", "delo", kNear);
    EXPECT_EQ(box("direktnistroski")->text(), direct);

    expectRefused([&] { xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("shrani"))); }, "Delo", "delo", kNear);
    xdisplay::drain();
    EXPECT_EQ(stored("delo"), delo);
    EXPECT_EQ(stored("material1"), material);
}

// A factor whose products cannot be held: "Preračunaj" refuses it by name and recomputes
// nothing; "Shrani" stores neither the factor nor any recomputed item.
TEST_F(PlanFiguresOnRealDisplay, AFactorWhoseProductsCannotBeHeldIsRefusedAndNothingIsRecomputed)
{
    firm.execute(QStringLiteral("UPDATE stroskovniplan SET material1 = 500000, delo = 1000, faktor = 1.1 WHERE projekt = '80001'"));
    w = new planning::vplan;
    ASSERT_TRUE(xdisplay::activate(w));
    const char *recomputed[] = {"fmaterial1", "fdelo", "fmehanizacija1"};
    QStringList before;
    for (const char *name : recomputed)
        before << box(name)->text();
    const QString faktor = stored("faktor"), fdelo = stored("fdelo"), fmaterial = stored("fmaterial1");
    const QString typed = QStringLiteral("9999999999");

    typeAndTab("faktor", typed);
    expectRefused([&] { xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("preracunaj"))); }, "Faktor",
                  "faktor", typed);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(box(recomputed[i])->text(), before[i]) << recomputed[i];

    expectRefused([&] { xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("shrani"))); }, "Faktor", "faktor",
                  typed);
    xdisplay::drain();
    EXPECT_EQ(stored("faktor"), faktor);
    EXPECT_EQ(stored("fdelo"), fdelo);
    EXPECT_EQ(stored("fmaterial1"), fmaterial);

    // A factor that can be held is taken as before.
    typeAndTab("faktor", QStringLiteral("2"));
    xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("preracunaj")));
    EXPECT_TRUE(xdisplay::waitUntil([&] { return box("fdelo")->text() == QStringLiteral("2.000,00"); }))
        << box("fdelo")->text().toStdString();
}

// The material of a project already holds a line near an amount's limit: a second line whose value
// fits but whose sum with it does not is refused by the column's name before it is stored; the
// sums on screen count every line, and show the planned and the actual lines apart.
TEST_F(PlanFiguresOnRealDisplay, AnalyticLineWhoseSumCannotBeHeldIsRefusedAndTheSumsCountEveryLine)
{
    firm.execute(QStringLiteral("DELETE FROM porabamateriala WHERE nalog = '80001'"));
    firm.execute(QStringLiteral("INSERT INTO porabamateriala (nalog, datum, dp, sifra, naziv, cena, kolicina, vrednost) VALUES "
                                "('80001', '2026-03-01', 'P', 'M1', 'Beton', 1, 87019, 87019), "
                                "('80001', '2026-03-02', 'D', 'M2', 'Opeka', 1, 32915, 32915), "
                                "('80001', '2026-03-03', 'P', 'M3', 'Jeklo', 1, 900000000000000, 900000000000000)"));
    w = new planning::vplananalitika;
    ASSERT_TRUE(xdisplay::activate(w));
    auto *lines = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela1"));
    ASSERT_TRUE(lines && lines->isVisible());
    auto label = [&](const char *name) {
        auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    };
    // The tab's total is its planned lines', the actual ones stand apart.
    const QString all = QStringLiteral("900.000.000.087.019,00");
    EXPECT_EQ(label("vsota1"), all);
    EXPECT_EQ(label("planirano1"), QStringLiteral("900.000.000.087.019,00"));
    EXPECT_EQ(label("dejansko1"), QStringLiteral("32.915,00"));
    // The total counts the material with the other kinds.
    EXPECT_TRUE(box("stroskiskupaj")->text().startsWith(QStringLiteral("900.000.00"))) << box("stroskiskupaj")->text().toStdString();

    // The first line (87.019,00) made as large: each value fits, the sum does not.
    lines->Recordset()->MoveFirst();
    xdisplay::drain();
    int col = -1;
    for (int c = 0; c < lines->columnCountOf(); ++c)
        if (lines->Columns(c).DataField().compare(QLatin1String("kolicina"), Qt::CaseInsensitive) == 0)
            col = c;
    ASSERT_GE(col, 0);
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::click(lines->viewport(), lines->visualRect(lines->model()->index(0, col)).center());
        xdisplay::waitUntil([&] { return lines->Col() == col; });
        xdisplay::keys("ctrl+a");
        xdisplay::type(kNear);
        xdisplay::keys("Tab");
        EXPECT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.text, QStringLiteral("Število v polju \"Količina\" je preveliko!"));
    }
    xdisplay::drain();
    EXPECT_EQ(lines->Col(), col);
    EXPECT_EQ(core::NzString(firm.scalar(QStringLiteral(
                  "SELECT count(*) FROM porabamateriala WHERE nalog='80001' AND kolicina > 100000 AND naziv = 'Beton'"))),
              QStringLiteral("0"));
    EXPECT_EQ(label("vsota1"), all);
}

// The window as a user sees it at 1024 x 768, kept for a look.
TEST_F(PlanFiguresOnRealDisplay, AnalyticPlanShowsThePlannedAndTheActualSumApart)
{
    firm.execute(QStringLiteral("DELETE FROM porabamateriala WHERE nalog = '80001'"));
    firm.execute(QStringLiteral("INSERT INTO porabamateriala (nalog, datum, dp, sifra, naziv, cena, kolicina, vrednost) VALUES "
                                "('80001', '2026-03-01', 'P', 'M1', 'Beton', 1, 87019, 87019), "
                                "('80001', '2026-03-02', 'D', 'M2', 'Opeka', 1, 32915, 32915)"));
    w = new planning::vplananalitika;
    ASSERT_TRUE(xdisplay::activate(w));
    auto label = [&](const char *name) {
        auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    };
    // "Material skupaj" is the planned material: planned and actual added would be neither.
    EXPECT_EQ(label("vsota1"), QStringLiteral("87.019,00"));
    EXPECT_EQ(label("planirano1"), QStringLiteral("87.019,00"));
    EXPECT_EQ(label("dejansko1"), QStringLiteral("32.915,00"));
    for (const char *name : {"planirano1", "dejansko1", "vsota1"}) {
        auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_TRUE(l) << name;
        EXPECT_TRUE(l->isVisible()) << name;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << name;
    }
    const QString shot = qEnvironmentVariable("ZEV_SHOTS");
    if (!shot.isEmpty())
        w->grab().save(shot + QStringLiteral("/vplananalitika-sums.png"));
}
