// Printing the open-items windows through their print dialog to a PDF file: the documents
// window stays while its grid is printed (the save dialog moves the focus away from it), and
// the summary window prints its column bound to no field.
#include "ledger_reports/openitems.h"
#include "ledgerfixture.h"

#include "dialogs/frmtisk.h"
#include "platform/grid/toolbar.h"
#include "support/pdfprinter.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <functional>

using ledger_reports::OpenItemsWindow;
using ledger_reports::Side;

namespace {

// A prompter whose save dialog lets something happen while it is open, as a real one does.
class SaveDialogPrompter : public ui::ScriptedPrompter {
public:
    std::function<void()> whileOpen;
    QString saveFileName(const ui::FileDialogOptions &o) override
    {
        if (whileOpen)
            whileOpen();
        return ScriptedPrompter::saveFileName(o);
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class OpenItemsPrintTest : public ledgertest::LedgerTest {
protected:
    // The print dialog of `w`'s grid on the PDF printer, "Tiskaj" pressed.
    void printToPdf(OpenItemsWindow &w, const QString &pdf)
    {
        w.Gumbi->click(*w.Gumbi->buttonByDescription("Tiskanje"));
        ASSERT_TRUE(dialogs::frmTISK::isLoaded());
        dialogs::frmTISK *t = dialogs::frmTISK::instance();
        const int index = testsupport::pdfPrinterIndex();
        ASSERT_GE(index, 0);
        t->Comboprt->setCurrentIndex(index);
        Q_EMIT t->Comboprt->activated(index);
        QApplication::setActiveWindow(t);
        settle();
        prompts.answerFile(pdf);
        t->Commandtisk->click();
        settle();
    }
    SaveDialogPrompter prompts;
    ui::PrompterGuard guard{prompts};
};

} // namespace

TEST_F(OpenItemsPrintTest, DocumentsWindowStaysWhileItsGridIsPrinted)
{
    QPointer<OpenItemsWindow> z = new OpenItemsWindow(Side::Customers);
    z->show();
    z->rs->MoveFirst();
    z->postavke();
    QPointer<OpenItemsWindow> a = z->documents();
    ASSERT_TRUE(a);
    QApplication::setActiveWindow(a);
    settle();
    const QString title = a->windowTitle();
    a->rs->MoveFirst();
    const QString document = a->rs->Fields("STEVDOK").Value().toString();
    ASSERT_FALSE(document.isEmpty());

    // While the file name is asked for, the focus goes to the summary window.
    prompts.whileOpen = [&] {
        QApplication::setActiveWindow(z);
        settle();
    };
    const QString pdf = dir.file("postavke.pdf");
    printToPdf(*a, pdf);
    prompts.whileOpen = nullptr;
    for (const auto &c : prompts.calls())
        EXPECT_NE(c.text, "MED TISKOM JE PRIŠLO DO NAPAKE!");
    ASSERT_TRUE(QFileInfo(pdf).isFile());
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("ŠT. RAČUNA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(document)) << text.toStdString();
    EXPECT_FALSE(dialogs::frmTISK::isLoaded() && dialogs::frmTISK::instance()->isVisible());

    // With the print done, the window goes on the next change of focus as before.
    ASSERT_TRUE(a);
    QApplication::setActiveWindow(a);
    settle();
    QApplication::setActiveWindow(z);
    settle();
    EXPECT_TRUE(a.isNull());
    delete z;
}

// The summary prints every column of its grid, the number of open invoices included.
TEST_F(OpenItemsPrintTest, SummaryPrintsEveryColumnWithTheInvoiceCount)
{
    for (const Side side : {Side::Customers, Side::Suppliers}) {
        QPointer<OpenItemsWindow> z = new OpenItemsWindow(side);
        ASSERT_TRUE(z->rs && !z->rs->EOF());
        z->rs->MoveFirst();
        const QString firstName = z->rs->Fields("naziv").Value().toString();
        const QString firstCount = z->rs->Fields("RACUNOV").Value().toString();
        z->show();
        QApplication::setActiveWindow(z);
        settle();
        prompts.clear();
        const QString pdf = dir.file(side == Side::Customers ? "kupci.pdf" : "dobavitelji.pdf");
        printToPdf(*z, pdf);
        EXPECT_TRUE(prompts.texts().filter("NAPAKE").isEmpty()) << prompts.texts().join("; ").toStdString();
        ASSERT_TRUE(QFileInfo(pdf).isFile());
        const QString text = testsupport::pdfText(pdf, side == Side::Customers ? "openitems-kupci" : QString());
        EXPECT_TRUE(text.contains(QString::fromUtf8("RAČUNOV"))) << text.toStdString();
        const QStringList lines = text.split('\n').filter(firstName);
        ASSERT_FALSE(lines.isEmpty()) << firstName.toStdString();
        EXPECT_TRUE(lines.first().trimmed().endsWith(" " + firstCount)) << lines.first().toStdString();
        delete z;
    }
}
