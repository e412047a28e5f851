// The agreements window's printouts: the list through the grid printer, one agreement of a demo
// partner on the PDF printer; and a spy on the database file that shows browsing writes nothing.
#include "commfixture.h"

#include "communication/dogovori.h"
#include "dialogs/frmtisk.h"
#include "platform/office/opener.h"
#include "support/layoutcheck.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <sqlite3.h>

namespace {

using commtest::CommFixture;

// Adds three agreements to the data of the base fixture and opens the window on a chosen partner.
// The base has to be set up first, since its database takes the rows, and torn down last, after
// the print window is closed.
struct AgreementPrints : CommFixture {
    void SetUp() override
    {
        CommFixture::SetUp();
        // By date the order is 58, 57, 59, which is neither the order of the keys nor that of
        // insertion, so a printout in date order cannot come about by chance. One row has no text
        // at all. The doubled apostrophes are SQL quoting: \''8a is stored as \'8a, the letter Š
        // in code page 1250.
        firm.sql("PARTNER.MDB", "INSERT INTO DOGOVORI (KLJUC, idepa, datum, opis, ur, Text) VALUES "
                                "(57,'P03','2012-03-01 10:00:00','Dobava',2,'{\\rtf1\\ansi Dobava do konca meseca.\\par}'),"
                                "(58,'P03','2012-02-01 09:30:00','Cene za leto ''13',1,NULL),"
                                "(59,'P03','2012-04-11 08:00:00','Reklamacija',3,'{\\rtf1\\ansi\\ansicpg1250 \\''8aest palet.\\par}');");
    }
    std::unique_ptr<communication::Dogovori> open(const char *code)
    {
        // The window is given no partner when it is made; it takes the one the list stands on, so
        // the list has to move first.
        partnertest::goTo(*list, code);
        auto w = std::make_unique<communication::Dogovori>();
        // The caller owns the window and closes it itself; deletion on close would free it twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        return w;
    }
    void TearDown() override
    {
        // The print window is a single shared instance, so one left open would carry over into the
        // next test.
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
        CommFixture::TearDown();
    }
};

// The database file's commit counter as another connection sees it: it moves with every
// write the program commits.
class WriteSpy {
public:
    // The spy needs its own connection, kept open for its whole life: SQLite's data_version does
    // not move for a connection's own commits, and its values can be compared only within one
    // connection.
    explicit WriteSpy(const QString &file) { sqlite3_open(file.toUtf8().constData(), &db_); }
    ~WriteSpy() { sqlite3_close(db_); }
    long version() const
    {
        sqlite3_stmt *st = nullptr;
        // Stays -1 when the query fails, so a caller can tell a failed reading from a real one.
        long v = -1;
        if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        // Finalizing ends the read; an open statement could keep a lock on the file the program
        // works with. A null statement is allowed here.
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3 *db_ = nullptr;
};

TEST_F(AgreementPrints, TheListThroughTheGridPrinter)
{
    auto w = open("P03");
    w->Natisni->trigger();
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    dialogs::frmTISK *p = dialogs::frmTISK::instance();
    // The heading is the partner's code, two spaces and the name.
    EXPECT_EQ(p->naslov(), "P03  Partner 03");
    p->Comboprt->setCurrentIndex(p->Comboprt->findText("Laser A"));
    p->Commandtisk_Click();
    // The printer is a recording device, so the printed texts and their positions can be read back
    // after the job has ended.
    auto *r = print::Printer().deviceAs<print::RecordingDevice>();
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->ended.empty());
    const print::RecordedPage &page = r->ended.back().pages.front();
    for (const char *t : {"P03  Partner 03", "Datum", "Opis", "Cene za leto '13", "Dobava", "Reklamacija"})
        EXPECT_TRUE(page.findText(QString::fromUtf8(t))) << t;
    // In the grid's order (by date).
    EXPECT_LT(page.findText("Cene za leto '13")->from.y(), page.findText("Dobava")->from.y());
    EXPECT_LT(page.findText("Dobava")->from.y(), page.findText("Reklamacija")->from.y());
}

TEST_F(AgreementPrints, BrowsingWritesNothing)
{
    WriteSpy spy(firm.file("PARTNER.MDB"));
    auto w = open("P03");
    // Read after the window is open, so only moving about, confirming and closing are measured.
    const long before = spy.version();
    // Rules out the -1 of a failed reading; two failures would compare equal and the test would
    // pass without having measured anything.
    ASSERT_GE(before, 0);
    // The second pass enters the records again after moves to the end and back, so a change
    // wrongly noted in the first pass has a chance to be written.
    for (int pass = 0; pass < 2; ++pass) {
        w->rs->MoveFirst();
        while (!w->rs->EOF()) {
            // Entering the text box loads and shows the rich text; that alone must not count as an
            // edit.
            w->klavzula->RACTXT->setFocus();
            QApplication::processEvents();
            w->rs->MoveNext();
        }
        w->rs->MoveLast();
        w->rs->MovePrevious();
    }
    // Confirming and closing are the last points at which a change could be stored, so both come
    // before the comparison.
    w->OK_Click();
    w->close();
    EXPECT_EQ(spy.version(), before) << "no write reached the database";
}

TEST_F(AgreementPrints, EmbeddedObjectsAreDroppedOnlyWhenTheUserSaysSo)
{
    // The text holds an embedded object, which the editor cannot keep through an edit; the user is
    // therefore asked before the first change.
    const QString stored = "{\\rtf1\\ansi Zapis klica: {\\object\\objemb{\\*\\objdata 0105}}\\par}";
    firm.sql("PARTNER.MDB", "INSERT INTO DOGOVORI (KLJUC, idepa, datum, opis, ur, Text) VALUES (70,'P04','2012-05-01 10:00:00','Klic',1,'" + stored + "')");
    auto textOf = [&] { return firm.column("PARTNER.MDB", "SELECT Text FROM DOGOVORI WHERE KLJUC=70").value(0); };
    // Refusing comes first because it leaves the row as it was, so the second pass starts from the
    // same stored text.
    for (bool keepEditing : {false, true}) {
        auto w = open("P04");
        w->klavzula->RACTXT->setFocus();
        QTextCursor c = w->klavzula->RACTXT->textCursor();
        // The typed letter goes to the end of the text, behind what is already there.
        c.movePosition(QTextCursor::End);
        w->klavzula->RACTXT->setTextCursor(c);
        // The answer has to be waiting before the key is pressed, since typing itself brings up
        // the question.
        if (keepEditing)
            prompts.answerYes();
        else
            prompts.answerNo();
        QTest::keyClicks(w->klavzula->RACTXT, "X");
        QApplication::processEvents();
        ASSERT_FALSE(prompts.calls().empty());
        EXPECT_EQ(prompts.last().title, "Dogovori");
        // After "no" the text must not be marked as changed, or closing would store it without the
        // object.
        EXPECT_EQ(w->klavzula->RACTXT->userModified(), keepEditing);
        // The edit is stored by the time the window has closed, so the database is read only
        // afterwards.
        w->close();
        QApplication::processEvents();
        if (keepEditing)
            EXPECT_TRUE(textOf().contains("X")) << "the edit stored, without the object";
        else
            EXPECT_EQ(textOf(), stored) << "the stored text untouched";
        // Without this the check for a question in the second pass would be met by the one from
        // the first.
        prompts.clear();
    }
}

TEST(DemoAgreement, OnPaper)
{
    codelisttest::DemoFirm demo;
    ui::TestPrompter prompts;
    // The current folder, the reports folder and the file opener are shared by the whole process.
    // The folder is put back and the opener reset at the end, so that later tests do not run with
    // these.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(demo.dir.path());
    core::settings().reportsFolder = demo.dir.path() + "/";
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    const QString out = testsupport::buildDir() + "/communication-screens";
    QDir().mkpath(out);
    {
        // A demo partner with an agreement that has a description.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(demo.dir.file("PARTNER.MDB").toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QString code, name;
        // Sorted by code and limited to one row, so each run on the same data picks the same
        // partner.
        if (sqlite3_prepare_v2(db, "SELECT d.idepa, p.naziv FROM DOGOVORI d JOIN PARTNER p ON p.Idepa = d.idepa"
                                   " WHERE d.opis IS NOT NULL ORDER BY d.idepa LIMIT 1", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            code = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        // An empty code means the demo data has no such agreement or the query failed; the rest of
        // the test would have nothing to print.
        ASSERT_FALSE(code.isEmpty());

        auto list = partnertest::openList();
        partnertest::goTo(*list, code);
        auto w = std::make_unique<communication::Dogovori>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        ASSERT_GT(w->rs->RecordCount(), 0);
        w->rs->MoveFirst();
        // The description is taken from the row the window stands on, since that one is printed;
        // the query above chose only the partner and may have met another of its agreements.
        const QString opis = w->rs->Fields("opis").Value().toString();
        w->mnutisk_Click();
        auto *p = report::frmOTISK::instance();
        ASSERT_TRUE(p->isLoaded());
        p->Comboprt->setCurrentIndex(p->Comboprt->findText(print::pdfPrinterName()));
        p->Comboprt_Click();
        const QString pdf = out + "/dogovor_demo.pdf";
        // A PDF left by an earlier run must not pass for the result of this one.
        QFile::remove(pdf);
        // Printing to the PDF printer asks for a file name; the answer is prepared before the
        // print is started.
        prompts.answerFile(pdf);
        p->Commandtisk_Click();
        // On a failure the message carries the questions asked, the definition, the PDF path and
        // the printer, which together show how far the run got.
        EXPECT_EQ(int(p->lastResult), int(report::RunResult::Done)) << prompts.texts().join("\n").toStdString() << p->definitionPath.toStdString() << "/" << p->lastPdf.toStdString() << "/" << print::Printer().DeviceName().toStdString();
        const QString text = commtest::pdfText(pdf);
        // Nothing over anything else, nothing outside the printable area.
        const QStringList faults = testsupport::layoutFaults(testsupport::readPdfLayout(pdf));
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(text.contains("DOGOVOR")) << text.toStdString();
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
        EXPECT_TRUE(text.contains("Opis: " + opis)) << opis.toStdString();
        // Makes a small picture of the first page for looking at. The result is not checked, so a
        // machine without the tool still passes.
        QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, out + "/dogovor_demo"});
        // The agreements window is closed and deleted before the print window, which may have
        // closed by itself and is therefore asked first.
        w->close();
        w.reset();
        if (p->isLoaded())
            p->close();
    }
    office::setFileOpener({});
    QDir::setCurrent(previous);
}

} // namespace
