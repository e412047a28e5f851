// Stock belongs to no cost centre: a user limited to some cost centres is not shown stock lists
// summed over the movements of their cost centres alone (the receipts carry none, so every
// article would show negative stock). Without one of their cost centres typed the request is
// refused in words; with one, the list is that cost centre's, as the director's is, and its
// header says whose cost centres it holds.
#include "sales_reports/izpisi_invliste.h"
#include "salesfixture.h"

#include "platform/grid/maskeddatebox.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

using namespace sales_reports;

namespace {
class UnassignedFiguresTest : public salestest::SalesTest {
protected:
    struct Handed {
        QString name, header, refusal;
    };
    Handed request(const QString &condition, const QString &centre)
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QApplication::processEvents();
        report::resetHandover();
        core::user().userName = QStringLiteral("KOMERCIALA");
        core::user().costCondition = condition;
        Handed h;
        auto *w = new Izpisi_invliste;
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("30.11.2025"));
        w->nalog->combo->setEditText(centre);
        EXPECT_TRUE(w->nalog->combo->validateNow());
        const size_t before = prompter.calls().size();
        prompter.answer(ui::vbOK);
        w->Dodaj->click();
        QApplication::processEvents();
        if (prompter.calls().size() > before)
            h.refusal = prompter.calls().back().text;
        prompter.clear();
        h.name = report::handover().ImeIzpisa;
        if (!report::handover().reportParams.empty())
            h.header = report::handover().reportParams[0].toString();
        delete w;
        core::user().costCondition.clear();
        return h;
    }
};
} // namespace

TEST_F(UnassignedFiguresTest, ALimitedUsersStockListIsWholeOrRefusedInWords)
{
    Handed h = request(QString(), QString());
    EXPECT_EQ(h.name, "POR_invlista");
    EXPECT_TRUE(h.refusal.isEmpty()) << h.refusal.toStdString();
    EXPECT_FALSE(h.header.contains("uporabnika")) << h.header.toStdString();

    h = request(QStringLiteral("nalog like '4%'"), QString());
    EXPECT_TRUE(h.name.isEmpty());
    EXPECT_TRUE(h.refusal.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom"))) << h.refusal.toStdString();
    // It sends the user to no centre's list, which shows no stock (only the movements marked with
    // the centre), but to whom can print the true one.
    EXPECT_FALSE(h.refusal.contains(QString::fromUtf8("Vpišite eno od svojih"))) << h.refusal.toStdString();
    EXPECT_TRUE(h.refusal.contains(QString::fromUtf8("uporabnik brez omejitve stroškovnih mest"))) << h.refusal.toStdString();

    h = request(QStringLiteral("nalog like '4%'"), QStringLiteral("41001"));
    EXPECT_EQ(h.name, "POR_invlista");
    EXPECT_TRUE(h.refusal.isEmpty()) << h.refusal.toStdString();
    EXPECT_TRUE(h.header.contains(QString::fromUtf8("Stroškovno mesto: 41001"))) << h.header.toStdString();
    EXPECT_TRUE(h.header.contains(QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA"))) << h.header.toStdString();
}
