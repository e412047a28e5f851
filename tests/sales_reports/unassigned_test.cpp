// Stock belongs to no cost centre: a user limited to some cost centres is not shown stock lists
// summed over the movements of their cost centres alone (the receipts carry none, so every
// article would show negative stock). Without one of their cost centres typed the stock lists are
// refused in words when chosen in the report printer, while the price list of the same family,
// which holds no figure of anyone's, prints as the director's; with a centre typed, the list is
// that cost centre's, as the director's is, and its header says whose cost centres it holds.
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
    Handed request(const QString &condition, const QString &centre, bool keepPrinter = false)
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
        if (!keepPrinter)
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

    // Without a centre the request is handed over: the price list of the family holds no stock;
    // the report printer refuses the stock lists (below).
    h = request(QStringLiteral("nalog like '4%'"), QString());
    EXPECT_EQ(h.name, "POR_invlista");
    EXPECT_TRUE(h.refusal.isEmpty()) << h.refusal.toStdString();
    EXPECT_TRUE(report::handover().figuresRefusal.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom")));

    h = request(QStringLiteral("nalog like '4%'"), QStringLiteral("41001"));
    EXPECT_EQ(h.name, "POR_invlista");
    EXPECT_TRUE(h.refusal.isEmpty()) << h.refusal.toStdString();
    EXPECT_TRUE(h.header.contains(QString::fromUtf8("Stroškovno mesto: 41001"))) << h.header.toStdString();
    EXPECT_TRUE(h.header.contains(QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA"))) << h.header.toStdString();
}

TEST_F(UnassignedFiguresTest, ALimitedUserPrintsThePriceListAsTheDirectorDoesButNoStockList)
{
    // The director's price list on the user's projection of the stock database.
    const QString realGax = gax, projection = dir.file("GAXP.MDB");
    QStringList quoted;
    for (const QString &c : column(dir.file("TOLSIF.MDB"), QStringLiteral("SELECT nalog FROM NALOGI WHERE nalog like '4%'")))
        quoted << "'" + c + "'";
    ASSERT_FALSE(quoted.isEmpty());
    ASSERT_TRUE(QFile::copy(realGax, projection));
    for (const char *table : {"promet", "gladok", "racuni"})
        sql(projection, QString("DELETE FROM %1 WHERE nalog IS NULL OR nalog NOT IN (%2)").arg(table, quoted.join(',')));
    core::settings().gaxConnStr = ledgertest::jet(projection);
    core::settings().gaxShapeConnStr = ledgertest::shape(projection);
    request(QString(), QString(), true);
    testsupport::printShownReportToPdf(prompter, QStringLiteral("POR_invlista1.INI"), dir.file("cenik-direktor.pdf"),
                                       QStringLiteral("cenik-direktor"), QStringLiteral("sales-reports-pdf"));
    const QString director = testsupport::pdfText(dir.file("cenik-direktor.pdf"));
    report::frmOTISK::instance()->close();
    QApplication::processEvents();
    core::settings().gaxConnStr = ledgertest::jet(realGax);
    core::settings().gaxShapeConnStr = ledgertest::shape(realGax);

    // KOMERCIALA's, no centre typed: the price list, the director's but for the caption.
    const Handed h = request(QStringLiteral("nalog like '4%'"), QString(), true);
    ASSERT_EQ(h.name, "POR_invlista");
    ASSERT_TRUE(h.refusal.isEmpty()) << h.refusal.toStdString();
    testsupport::printShownReportToPdf(prompter, QStringLiteral("POR_invlista1.INI"), dir.file("cenik-komerciala.pdf"),
                                       QStringLiteral("cenik-komerciala"), QStringLiteral("sales-reports-pdf"));
    QString mine = testsupport::pdfText(dir.file("cenik-komerciala.pdf"));
    EXPECT_TRUE(mine.contains(QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA")));
    mine.remove(QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA"));
    const auto lines = [](const QString &text) {
        QStringList out;
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.simplified().isEmpty())
                out << line.simplified();
        return out;
    };
    EXPECT_EQ(lines(mine), lines(director));
    EXPECT_GT(lines(director).size(), 5);

    // The count list and the stock list of the family: refused in words, nothing printed.
    auto *w = report::frmOTISK::instance();
    for (const char *file : {"POR_invlista.INI", "POR_invlista2.INI"}) {
        SCOPED_TRACE(file);
        request(QStringLiteral("nalog like '4%'"), QString(), true);
        ASSERT_TRUE(w->isLoaded());
        const int i = int(w->definitionFiles.indexOf(QString::fromLatin1(file)));
        ASSERT_GE(i, 0);
        w->Combotip->setCurrentIndex(i);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        const QString pdf = dir.file(QString::fromLatin1(file) + ".pdf");
        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Commandtisk_Click();
        ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join('|').toStdString();
        const QString said = prompter.calls().front().text;
        EXPECT_TRUE(said.contains(QString::fromUtf8("ne pripadajo stroškovnim mestom"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8("uporabnik brez omejitve stroškovnih mest"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8("Cenik artiklov"))) << said.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        // Nor to the screen or to a file.
        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Command2->click();
        EXPECT_EQ(prompter.calls().size(), 1u) << prompter.texts().join('|').toStdString();
        EXPECT_TRUE(w->isLoaded());
        w->close();
        QApplication::processEvents();
    }
    prompter.clear();
    core::user().costCondition.clear();
}
