// A stock list is refused to a user limited to some cost centres by what its definition reads, not
// by how it is written: a definition put into the reports folder beside the installed ones that
// sums the stock movements without the elements that select them (its own condition instead of
// #P4#) would print the movements of the user's centres alone (the receipts carry none, so every
// article negative) under the title of the whole stock. It is refused in the words of the stock
// lists; the price list of the same family, which reads the articles alone, still prints.
#include "sales_reports/izpisi_invliste.h"
#include "sales_reports/salesfixture.h"

#include "codelists/sessionwriterule.h"
#include "core/userlevel.h"
#include "platform/db/writerule.h"
#include "platform/grid/maskeddatebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>

using namespace sales_reports;

namespace {

class CraftedStockDefinition : public salestest::SalesTest {
protected:
    void TearDown() override
    {
        db::setSessionWriteRule(std::nullopt);
        core::setWriteRuleTables(tablesBefore);
        core::user().costCondition.clear();
        salestest::SalesTest::TearDown();
    }

    // The installed definitions of the stock lists and one more, written into a reports folder
    // of the test's own.
    void writeReports(const QString &name, const QString &text)
    {
        const QString folder = dir.file("porocila");
        QDir().mkpath(folder);
        const QDir installed(core::settings().reportsFolder);
        for (const QString &f : installed.entryList({QStringLiteral("POR_invlista*.INI")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(installed.filePath(f), QDir(folder).filePath(f)));
        QFile out(QDir(folder).filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toLatin1());
        out.close();
        core::settings().reportsFolder = folder + QLatin1Char('/');
    }

    // KOMERCIALA ("nalog like '4%'", logged in: the session reads and writes her centres only)
    // asks for the stock lists without a centre; the report printer is left open.
    void request()
    {
        core::user().userName = QStringLiteral("KOMERCIALA");
        core::user().costCondition = QStringLiteral("nalog like '4%'");
        tablesBefore = core::writeRuleTables();
        codelists::registerSessionWriteRule();
        core::applySessionWriteRule();
        ASSERT_TRUE(db::sessionWriteRuleActive());
        auto *w = new Izpisi_invliste;
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("30.11.2025"));
        prompter.answer(ui::vbOK);
        w->Dodaj->click();
        QApplication::processEvents();
        prompter.clear();
        delete w;
        ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    }

    QList<db::GuardedTable> tablesBefore;

    // Prints the definition `file` to the PDF `pdf` (a refusal answered OK when `refused`); the
    // words the user was given.
    QStringList print(const QString &file, const QString &pdf, bool refused)
    {
        auto *w = report::frmOTISK::instance();
        const int i = int(w->definitionFiles.indexOf(file));
        EXPECT_GE(i, 0) << file.toStdString();
        w->Combotip->setCurrentIndex(i);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
        w->Comboprt_Click();
        prompter.clear();
        if (refused)
            prompter.answer(ui::vbOK);
        else
            prompter.answerFile(pdf);
        w->Commandtisk_Click();
        QApplication::processEvents();
        return prompter.texts();
    }
};

} // namespace

TEST_F(CraftedStockDefinition, AStockListWithoutTheElementsIsRefusedByTheTableItReads)
{
    // The count list with its own condition in place of #P4#, under a title of its own.
    QFile installed(QDir(core::settings().reportsFolder).filePath(QStringLiteral("POR_invlista.INI")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(installed.readAll());
    ASSERT_TRUE(text.contains(QStringLiteral("#P4#")));
    text.replace(QStringLiteral("#P4#"), QStringLiteral("[Promet].Status<>'S'"));
    text.replace(QStringLiteral("imeizpisa=Popisna lista"), QStringLiteral("imeizpisa=Zaloga podjetja"));
    for (const char *element : {"#P3#", "#P5#", "PAR(3)", "PAR(4)", "PAR(5)"})
        ASSERT_FALSE(text.contains(QLatin1String(element), Qt::CaseInsensitive)) << element;
    writeReports(QStringLiteral("POR_invlista9.INI"), text);

    request();
    const QString pdf = dir.file("zaloga.pdf");
    const QStringList said = print(QStringLiteral("POR_invlista9.INI"), pdf, true);
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said.front().contains(QString::fromUtf8("ne pripadajo stroškovnim mestom"))) << said.front().toStdString();
    EXPECT_TRUE(said.front().contains(QString::fromUtf8("Cenik artiklov"))) << said.front().toStdString();
    report::frmOTISK::instance()->close();
    QApplication::processEvents();

    // The price list, which reads the articles alone, prints.
    request();
    const QString cenik = dir.file("cenik.pdf");
    const QStringList priced = print(QStringLiteral("POR_invlista1.INI"), cenik, false);
    EXPECT_TRUE(QFile::exists(cenik)) << priced.join('|').toStdString();
}
