// Qt's print dialog speaks Slovenian once the program has loaded Qt's catalogue.
#include "platform/ui/qttranslations.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

TEST(SlovenianPrintDialog, CaptionsAndButtons)
{
    // The translation must be in place before the dialog is built, because its widgets take their
    // captions while they are being constructed.
    ASSERT_TRUE(ui::installSlovenianQt(*qApp));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog d(&printer);
    d.setOption(QAbstractPrintDialog::PrintToFile);
    d.show();
    QApplication::processEvents();
    QStringList texts;
    // Captions on hidden pages or panels are left out, so only what the user would see is judged.
    for (const QLabel *l : d.findChildren<QLabel *>())
        if (l->isVisible())
            texts << l->text();
    for (const QAbstractButton *b : d.findChildren<QAbstractButton *>())
        if (b->isVisible())
            texts << b->text();
    const QString all = texts.join(QLatin1Char('|'));
    // The list is searched for whole entries, so the ampersand and the colon count as part of the
    // caption.
    for (const char *english : {"&Print", "Cancel", "Copies", "&Name:", "Print range", "&Options >>"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << all.toStdString();
    const QString out = testsupport::buildDir() + QStringLiteral("/ui-screens");
    QDir().mkpath(out);
    d.grab().save(out + QStringLiteral("/printdialog-sl.png"));
    d.close();
    // The application object is shared by the whole test program, so the translation is taken out
    // again.
    ui::removeSlovenianQt();
}

} // namespace
