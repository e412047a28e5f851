// The open items of customers or suppliers opened by a user limited to some cost centres: the
// refusal says why and who can see them, and the window closes instead of staying open empty.
#include "ledger_reports/openitems.h"
#include "ledgerfixture.h"

#include "core/globals.h"

#include <QApplication>
#include <QPointer>

using namespace ledger_reports;

namespace {

class OpenItemsLimited : public ledgertest::LedgerTest {};

TEST_F(OpenItemsLimited, TheRefusedWindowClosesAfterItsBox)
{
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    for (const Side side : {Side::Customers, Side::Suppliers}) {
        prompter.clear();
        prompter.answer(ui::vbOK);
        QPointer<OpenItemsWindow> w = new OpenItemsWindow(side);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_TRUE(prompter.calls().front().text.endsWith(
            QStringLiteral("Odprte postavke lahko pregleda uporabnik brez omejitve stroškovnih mest.")))
            << prompter.calls().front().text.toStdString();
        delete w.data();
    }
    core::user().costCondition.clear();
}

} // namespace
