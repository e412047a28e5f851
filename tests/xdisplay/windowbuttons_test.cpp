// A window's own buttons that save or close it, on a real display, with a value typed into a cell
// of its grid and left open: the button settles the cell first, as the window's own close does.
// The partner database is read before anything else closes the windows.
#include "xdisplay/gridtyping.h"

#include "communication/dogovori.h"
#include "communication/klavzula.h"
#include "communication/richtextbox.h"
#include "core/globals.h"
#include "core/tols.h"
#include "partners/frmvstranke.h"
#include "partners/sifstranke.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ButtonsOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath(QStringLiteral("PARTNER.MDB")),
                                dir.file(QStringLiteral("PARTNER.MDB"))));
        core::resetGlobals();
        core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
        list = std::make_unique<partners::sifStranke>();
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(xdisplay::activate(list.get()));
        list->rs->MoveFirst();
        code = core::NzString(list->rs->Fields(QStringLiteral("Idepa")).Value());
    }
    void TearDown() override
    {
        delete agreements.data();
        list.reset();
        xdisplay::drain();
        core::resetGlobals();
    }
    QString count(const QString &sql) const
    {
        return xdisplay::firstValue(dir.file(QStringLiteral("PARTNER.MDB")), sql);
    }

    testsupport::TempDir dir;
    std::unique_ptr<partners::sifStranke> list;
    QPointer<communication::Dogovori> agreements;
    QString code;
};

} // namespace

// Partnerji › a partner › "Postavke", page "Telefoni", a new phone typed, back to the first page,
// "Zapri": stored.
TEST_F(ButtonsOnRealDisplay, PartnerEditorZapriStoresThePhoneBeingTyped)
{
    list->mnupostavke_Click();
    QPointer<partners::frmVStranke> ed = list->editor();
    ASSERT_TRUE(ed);
    ASSERT_TRUE(xdisplay::activate(ed));
    QTabBar *tabs = ed->SSTab1->tabBar();
    xdisplay::click(tabs, tabs->tabRect(4).center());
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 4 && ed->Tabela->isVisible(); }));
    const QString phone = QStringLiteral("SELECT count(*) FROM telefoni WHERE idepa = '%1' AND telefon = '041 999 888'").arg(code);
    ASSERT_EQ(count(phone), QStringLiteral("0"));
    // The line for a new phone, below the stored ones.
    xdisplay::typeIntoCell(ed->Tabela, ed->Tabela->model()->rowCount() - 1, "telefon", QStringLiteral("041 999 888"));

    // "Zapri" stands on the first page.
    xdisplay::click(tabs, tabs->tabRect(0).center());
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->Zapri->isVisible(); }));
    xdisplay::click(ed->Zapri);
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !ed || !ed->isVisible(); }));
    EXPECT_EQ(count(phone), QStringLiteral("1"));
}

// Dogovori: a new agreement, its hours typed into the list, a click into the text, "Posodobi":
// the agreement is stored with its hours.
TEST_F(ButtonsOnRealDisplay, AgreementsPosodobiStoresTheHoursBeingTyped)
{
    agreements = new communication::Dogovori;
    ASSERT_TRUE(xdisplay::activate(agreements));
    const QString before = count(QStringLiteral("SELECT count(*) FROM DOGOVORI WHERE idepa = '%1'").arg(code));
    if (agreements->rs->EditMode() != db::adEditAdd)
        xdisplay::click(agreements->Novi);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return agreements->rs->EditMode() == db::adEditAdd; }));
    auto *g = agreements->Tabela;
    const int row = g->currentIndex().row() < 0 ? g->model()->rowCount() - 1 : g->currentIndex().row();
    xdisplay::typeIntoCell(g, row, "ur", QStringLiteral("7"));
    xdisplay::click(agreements->klavzula->RACTXT);
    xdisplay::click(agreements->OK);
    ASSERT_TRUE(agreements && agreements->isVisible());
    // Stored once the button's click has been handled.
    EXPECT_TRUE(xdisplay::waitUntil([&] {
        return count(QStringLiteral("SELECT count(*) FROM DOGOVORI WHERE idepa = '%1'").arg(code)) == QString::number(before.toInt() + 1);
    }));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM DOGOVORI WHERE idepa = '%1' AND ur = 7").arg(code)), QStringLiteral("1"));
}
