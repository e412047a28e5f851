// Every page range of a three-page agreement and a three-page letter of the demo firm, in one,
// two and three copies, collated and not, printed to PDF through the windows a user prints them
// from (Partnerji › Dogovori › "Natisni izbrani dogovor"; the letters' "Nastavitve tiskalnika"):
// the program prints, the file holds the range's pages once per copy, and every page printed is
// the page of the full print of that number (the layout record: every text, line, picture and
// rich-text part in its place), also read back from the file.
#include "communication/dogovori.h"
#include "communication/dopisi.h"
#include "core/globals.h"
#include "longtextfirm.h"
#include "pagecompare.h"
#include "partners/sifstranke.h"
#include "platform/print/layoutrecord.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class RangeCopies : public ::testing::Test {
protected:
    // A full print and the prints of its ranges are compared page by page, the letter's date included.
    printwalk::StoppedClock clock;
    void SetUp() override
    {
        const longtextfirm::Firm &f = longtextfirm::firm();
        ASSERT_FALSE(f.partner.isEmpty()) << "the demo firm has an agreement";
        folder = f.folder;
        partner = f.partner;
        agreementKey = f.agreementKey;
        printwalk::loadFirm(folder, [](const QString &) { return true; });
        // The letter's body, where the letters window reads it.
        QFile body(QDir(core::settings().delovniImenik).filePath(QStringLiteral("Dopis.rtf")));
        ASSERT_TRUE(body.open(QIODevice::WriteOnly));
        body.write(longtextfirm::longRichText(QStringLiteral("Dopis"), 150));
        body.close();
        print::setLayoutRecording(true);
        prompter.allowUnusedAnswers();
        pdfIndex = testsupport::pdfPrinterIndex();
        ASSERT_GE(pdfIndex, 0);
    }
    void TearDown() override
    {
        list.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        printwalk::closeFirm();
    }

    // The partner list on the partner of the agreement, as the user leaves it before opening the
    // agreements or the letters.
    void onPartner()
    {
        list = std::make_unique<partners::sifStranke>();
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QApplication::setActiveWindow(list.get());
        QApplication::processEvents();
        list->rs->MoveFirst();
        list->rs->Find(QStringLiteral("Idepa='") + partner + QStringLiteral("'"));
        ASSERT_FALSE(list->rs->EOF());
    }

    // Prints pages `from` to `to` in `copies` copies on the PDF printer from the report printer
    // that `open` brings up; the pages the print laid out.
    std::vector<print::LaidPage> print(const std::function<void()> &open, int from, int to, int copies,
                                       bool collated, const QString &name)
    {
        open();
        auto *w = report::frmOTISK::instance();
        EXPECT_TRUE(w->isLoaded());
        if (!w->isLoaded())
            return {};
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->Stranod->setText(QString::number(from));
        w->Strando->setText(QString::number(to));
        w->Kopij->setCurrentText(QString::number(copies));
        w->Chkcop->setChecked(collated);
        const QString pdf = out.file(QStringLiteral("%1-%2-%3-%4%5.pdf").arg(name).arg(from).arg(to).arg(copies).arg(collated ? "z" : ""));
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        if (w->isLoaded())
            w->close();
        lastPdf = pdf;
        const print::LaidDocument *d = print::laidDocument(pdf);
        return d ? d->pages : std::vector<print::LaidPage>{};
    }

    // Every range of pages from..to of the full print, in 1 to 3 copies, collated and not: the
    // range's pages once per copy, each the full print's page of its number, also in the file.
    void everyRange(const std::function<void()> &open, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        const std::vector<print::LaidPage> full = print(open, 1, 99999, 1, false, name);
        const int n = int(full.size());
        ASSERT_GE(n, 3) << "the text runs over three pages";
        const QStringList fullText = testsupport::pdfText(lastPdf).split(QLatin1Char('\f'));
        ASSERT_GE(fullText.size(), n);
        for (int from = 1; from <= n; ++from)
            for (int to = from; to <= n; ++to)
                for (int copies = 1; copies <= 3; ++copies)
                    for (const bool collated : {false, true}) {
                        if (copies == 1 && collated)
                            continue; // one copy is the same collated or not
                        const QString what = QStringLiteral("strani %1-%2 od %3, %4 kopij%5")
                                                 .arg(from)
                                                 .arg(to)
                                                 .arg(n)
                                                 .arg(copies)
                                                 .arg(collated ? ", zbrano" : "");
                        SCOPED_TRACE(what.toStdString());
                        const std::vector<print::LaidPage> got = print(open, from, to, copies, collated, name);
                        const int count = to - from + 1;
                        ASSERT_EQ(int(got.size()), count * copies);
                        EXPECT_EQ(testsupport::pdfPageCount(lastPdf), count * copies);
                        const QStringList texts = testsupport::pdfText(lastPdf).split(QLatin1Char('\f'));
                        for (int k = 0; k < int(got.size()); ++k) {
                            const int page = from + k % count;
                            const QString diff = pagecompare::laidDifference(got[size_t(k)], full[size_t(page - 1)]);
                            EXPECT_TRUE(diff.isEmpty()) << "page " << page << " of copy " << k / count + 1 << ": "
                                                        << diff.toStdString();
                            ASSERT_GT(texts.size(), k);
                            EXPECT_EQ(texts[k].simplified(), fullText[page - 1].simplified())
                                << "page " << page << " of copy " << k / count + 1 << " read back";
                        }
                    }
    }

    testsupport::TempDir out, windir;
    testsupport::EnvGuard home{"ZEV_HOME", longtextfirm::firm().folder};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    QString folder, partner, agreementKey, lastPdf;
    int pdfIndex = -1;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    std::unique_ptr<partners::sifStranke> list;
};

TEST_F(RangeCopies, EveryRangeOfAThreePageAgreementThroughTheAgreementsWindow)
{
    onPartner();
    auto agreements = std::make_unique<communication::Dogovori>();
    agreements->setAttribute(Qt::WA_DeleteOnClose, false);
    agreements->show();
    QApplication::processEvents();
    ASSERT_GT(agreements->rs->RecordCount(), 0);
    agreements->rs->MoveFirst();
    agreements->rs->Find(QStringLiteral("KLJUC=") + agreementKey);
    ASSERT_FALSE(agreements->rs->EOF());
    everyRange([&] { agreements->mnutisk->trigger(); }, QStringLiteral("dogovor"));
    agreements->close();
}

TEST_F(RangeCopies, EveryRangeOfAThreePageLetterThroughTheLettersWindow)
{
    onPartner();
    auto letters = std::make_unique<communication::DOPISI>();
    letters->setAttribute(Qt::WA_DeleteOnClose, false);
    letters->show();
    QApplication::processEvents();
    everyRange([&] { letters->izpis->click(); }, QStringLiteral("dopis"));
    letters->close();
}

} // namespace
