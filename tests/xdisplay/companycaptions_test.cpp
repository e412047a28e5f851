// Podatki o podjetju on a real display: a value its column cannot hold, typed with real keys and
// saved with "Shrani in zapri", is refused by the caption the user sees beside the box, the
// window stays and nothing is written.
#include "xdisplay/realinput.h"

#include "codelists/vmaticni.h"
#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CompanyDataOnRealDisplay, ATooLongMediumNumberIsRefusedByItsCaption)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path());
    core::settings().iniFile = QDir(dir.path()).filePath(QStringLiteral("ZEV.ini"));
    core::settings().delovniImenik = dir.path() + QLatin1Char('/');
    QPointer<codelists::Vmaticni> w = new codelists::Vmaticni;
    ASSERT_TRUE(xdisplay::activate(w));
    xdisplay::click(w->Stmedija);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->Stmedija->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("12345678901234567890"));
    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::click(w->zapri);
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.text, QStringLiteral("Polje \"Št.medija\" sprejme največ 15 znakov!"));
    }
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(xdisplay::waitUntil([&] { return w->Stmedija->hasFocus(); }));
    auto cn = db::Connection::create();
    cn->Open(testsupport::demoJet(QDir(dir.path()).filePath(QStringLiteral("TOLSIF.MDB"))));
    EXPECT_NE(core::NzString(cn->ExecuteRecordset(QStringLiteral("SELECT stmedija FROM maticni"))->Fields(0).Value()),
              QStringLiteral("123456789012345"));
    cn->Close();
    w->cancel();
    delete w.data();
    xdisplay::drain();
    testsupport::closeDemoFirm();
}
