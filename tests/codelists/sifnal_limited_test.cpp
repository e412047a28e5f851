// The code list of cost centres as a user limited to some of them: it lists, prints and exports
// the codes and figures (the contract value, the factors) of the user's centres only, its sums of
// the factors too, and its exports say whose centres they hold.
#include "codelists/sifnal.h"
#include "codelistsfixture.h"

#include "dialogs/frmtisk.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "core/export.h"
#include "platform/office/opener.h"
#include "support/pdfprinters.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

TEST(NalLimitedUser, ListsAndPrintsOnlyTheUsersCostCentres)
{
    codelisttest::Firm firm;
    ui::TestPrompter prompts;
    testsupport::PdfOnlyPrinters pdf;
    firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, pprihodki, faktor) VALUES"
                           " ('4','TRGOVINA',NULL,NULL), ('41001','Veleprodaja Celje',123456.78,0.4),"
                           " ('80001','Projekt Koper',480000,0.35), ('11001','Obrat',NULL,0.25);");
    core::user().userName = QStringLiteral("KOMERCIALA");
    core::user().userLevel = QStringLiteral("03");
    core::user().costCondition = QStringLiteral("nalog like '4%'");
    codelists::sifNAL w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::processEvents();
    QStringList listed;
    for (w.rs->MoveFirst(); !w.rs->EOF(); w.rs->MoveNext())
        listed << w.rs->Fields("nalog").Value().toString();
    EXPECT_EQ(listed, QStringList({"4", "41001"}));
    // "SEŠTEVKI FAKTORJEV" sum the factors the list shows (0,4 of 41001), not the company's 1, and
    // say whose centres they are.
    EXPECT_EQ(w.F1->text(), "0,4");
    EXPECT_TRUE(w.Frame1->title().contains(QStringLiteral("Stroškovna mesta uporabnika KOMERCIALA")))
        << w.Frame1->title().toStdString();

    // The bar's print button.
    ASSERT_TRUE(w.Gumbi->buttonByDescription("Tiskanje"));
    w.Gumbi->click(*w.Gumbi->buttonByDescription("Tiskanje"));
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    const QString file = testsupport::shotFile(QStringLiteral("sifnal-limited")).chopped(4) + QStringLiteral(".pdf");
    QFile::remove(file);
    prompts.answerNo(); // the list is wider than the page: printed as it is
    prompts.answerFile(file);
    dialogs::frmTISK::instance()->Commandtisk->click();
    QApplication::processEvents();
    const QString text = testsupport::pdfText(file);
    EXPECT_TRUE(text.contains("123.456,78")) << text.toStdString();
    for (const char *hidden : {"80001", "480.000,00", "Projekt Koper", "11001", "0,35", "0,25"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden << "\n" << text.toStdString();
    // The bar's Excel button: the sheet says whose cost centres it holds, as the printout does.
    testsupport::TempDir out;
    core::setExportFolder(out.path());
    office::setFileOpener([](const QString &) { return true; });
    const auto exported = [&](codelists::sifNAL &list) {
        for (const QString &f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f));
        list.Gumbi->click(*list.Gumbi->buttonByDescription("Excel"));
        const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QList<QStringList>()
                               : testsupport::sheetRows(testsupport::readXlsx(QDir(out.path()).filePath(files[0])));
    };
    const QString caption = QString::fromUtf8("Stroškovna mesta uporabnika KOMERCIALA");
    const QList<QStringList> sheet = exported(w);
    ASSERT_GE(sheet.size(), 2);
    EXPECT_TRUE(sheet[1].contains(caption)) << sheet[1].join('|').toStdString();
    w.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The director's panel: the company's sums, under the panel's own caption.
    core::user().costCondition.clear();
    codelists::sifNAL all;
    all.setAttribute(Qt::WA_DeleteOnClose, false);
    all.show();
    QApplication::processEvents();
    EXPECT_EQ(all.F1->text(), "1");
    EXPECT_EQ(all.Frame1->title(), QString::fromUtf8("SEŠTEVKI FAKTORJEV"));
    for (const QStringList &row : exported(all))
        EXPECT_FALSE(row.join('|').contains(QStringLiteral("Stroškovna mesta"))) << row.join('|').toStdString();
    office::setFileOpener({});
    core::setExportFolder(QString());
    all.close();
}

} // namespace
