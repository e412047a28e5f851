// Every window that saves what the user typed, while another program (a real process) holds
// the window's database longer than the lock wait. The user types a change and saves it as the
// window saves: the question "Poskusi znova" / "Prekliči" comes up; on "Prekliči" nothing is
// stored and the typing stays in the window; saving again, the other program lets go while the
// question is up and "Poskusi znova" stores it.
#include "allocation/keyseditor.h"
#include "codelists/codelistwindow.h"
#include "codelists/dropdowncombo.h"
#include "codelists/sifkonti.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifvsp.h"
#include "codelists/vmaticni.h"
#include "communication/dogovori.h"
#include "communication/klavzula.h"
#include "core/globals.h"
#include "core/registry.h"
#include "indicators/sifkazalnik.h"
#include "lib/freshdb.h"
#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"
#include "partners/frmvstranke.h"
#include "partners/sifskupine.h"
#include "partners/sifstranke.h"
#include "platform/db/connection.h"
#include "platform/db/shape.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "shell/vobdobje.h"
#include "shell/windowregistry.h"
#include "support/actingprompter.h"
#include "support/otherprogram.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <ostream>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "support/qstringprint.h"

namespace {

using testsupport::ActingPrompter;

// The path goes in unquoted as the last part of the string, so everything after "Data Source=" is
// the file name.
QString jet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }
QString shape(const QString &path)
{
    // Names the same file as jet() does, but through the shaping provider. GK.MDB and ZEV.MDB
    // therefore each get two connections in open(), one plain and one for shaped reads.
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// A firm of every database, empty but for the rows each case puts in, with the connections the
// start-up opens and a lock wait of one second.
class Firm {
public:
    // Creates the files and fills in the settings but opens no connection. The gap between this
    // and open() is where a case puts its rows into the files with sql().
    Firm()
    {
        db::registerDataShaping();
        // The settings, connections and user are shared by the whole process, so what an earlier
        // case or test left there is cleared before this firm's values go in.
        core::resetGlobals();
        // A fixed moment instead of the current time, so the databases are created with the same
        // date on every run.
        const QDateTime created(QDate(2011, 3, 14), QTime(9, 0));
        demo::createDatabase(file("GK.MDB"), demo::Schema::Ledger, created);
        demo::createDatabase(file("TOLSIF.MDB"), demo::Schema::CodeLists, created);
        demo::createDatabase(file("PARTNER.MDB"), demo::Schema::Partners, created);
        demo::createDatabase(file("ZEV.MDB"), demo::Schema::Own, created);
        demo::createDatabase(file("GAX.MDB"), demo::Schema::Stock, created);
        auto &s = core::settings();
        s.gkConnStr = jet(file("GK.MDB"));
        s.gkShapeConnStr = shape(file("GK.MDB"));
        s.tolConnStr = jet(file("TOLSIF.MDB"));
        s.partnerConnStr = jet(file("PARTNER.MDB"));
        s.zevConnStr = jet(file("ZEV.MDB"));
        s.zevShapeConnStr = shape(file("ZEV.MDB"));
        s.gaxConnStr = jet(file("GAX.MDB"));
        s.gaxShapeConnStr = shape(file("GAX.MDB"));
        s.obolIzbrani = QString();
        s.obolVspTable = QStringLiteral("OBOLVSP");
        s.delovniImenik = dir.path();
        s.iniFile = file("ZEV.ini");
        s.firmSection = QStringLiteral("FIRMA1");
        core::user().userLevel = QStringLiteral("00");
    }
    // To be called once the rows are in the files. It reads the connection strings the constructor
    // stored and puts the opened connections where the windows look for them.
    void open()
    {
        auto &c = core::connections();
        auto connect = [](const QString &cs) {
            auto cn = db::Connection::create();
            cn->Open(cs);
            // This is the second a locked save waits before it gives up. Both saves of a case run
            // into the lock, so a larger value lengthens every case at least twice over.
            cn->setCommandTimeout(1);
            return cn;
        };
        const auto &s = core::settings();
        c.cnTol = connect(s.tolConnStr);
        c.cnPart = connect(s.partnerConnStr);
        c.cnGK = connect(s.gkConnStr);
        c.cnGKShape = connect(s.gkShapeConnStr);
        c.cnZevShape = connect(s.zevShapeConnStr);
        c.cnZev = connect(s.zevConnStr);
        // Comes last, when all six connections are already in the globals.
        core::attachOwnDatabases();
    }
    // The body of a destructor runs before the members are destroyed, so the connections are
    // closed while the temporary folder still exists. The globals are reset after that, so no
    // later test finds a connection to a folder that has gone.
    ~Firm()
    {
        auto &c = core::connections();
        for (const auto &cn : {c.cnTol, c.cnPart, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
            core::closeQuietly(cn);
        core::resetGlobals();
    }
    QString file(const char *name) const { return dir.file(QString::fromLatin1(name)); }
    // Plain SQL on a file, apart from the program's connections.
    void sql(const char *name, const char *text) const
    {
        // sqlite3_open creates a file that does not exist, so a mistyped name shows up as a
        // missing table in the next step and not as a failed open. The ASSERT leaves only this
        // method; the caller goes on.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file(name).toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        // Runs every statement in the text, one after another, and stops at the first that fails.
        // Without a transaction in the text, the statements before the failing one stay in the
        // file.
        EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << text;
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // Reads the first column of each row straight from the file, so the test sees what is stored
    // and not what a window or an open connection holds. A NULL comes back as an empty string.
    QStringList column(const char *name, const char *select) const
    {
        QStringList out;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file(name).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return {QStringLiteral("<not opened>")};
        // The file may be locked at the moment of reading, since the other program is at work on
        // it. The read then waits up to five seconds before it gives up.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, select, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        } else {
            // The error text takes the place of a row, so a comparison that fails on it prints the
            // reason.
            out << QString::fromUtf8(sqlite3_errmsg(db));
        }
        // The statement has to go before the connection, because sqlite3_close refuses while a
        // statement is still open. After a failed prepare the pointer is null, which
        // sqlite3_finalize accepts.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

private:
    // Owns the folder of all the database files. It goes only after the destructor body has closed
    // the connections.
    testsupport::TempDir dir;
};

// The code lists with the kinds, cost centres and accounts the windows' checks look up (after
// the rows the cases retype, which come first in their lists).
constexpr const char *kCodeLists =
    "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('2001','UPRAVA',-1), ('1100','OBDELAVA',0);"
    "INSERT INTO KONTI (Konto, Naziv) VALUES ('4000','MATERIAL');";
// Plain ASCII, because the grid cases send it one char at a time as key presses. It must differ
// from the starting value of the retyped field, 'UPRAVA' in those cases, or a save could not be
// told from no save.
constexpr const char *kTyped = "NABAVA";
// Kind 401 is the one the obol and plan rows refer to. It sorts after the '101' that the sifVSP
// case retypes, so that row stays first in its list.
constexpr const char *kKinds = "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP) VALUES ('401','PLAČE','O','P');";


// One saving window: the database it writes, the rows it starts with, how it opens, how the
// user types the change and saves it, what the window holds of the change, and the stored value.
struct SavingWindow {
    // Shown with each failure through SCOPED_TRACE, which is how a failing case is told from the
    // others in the one test.
    const char *name;
    // The same name decides where the rows go, which file the other program holds and where the
    // result is read, so it must be the file the window itself writes to.
    const char *database;
    const char *rows;
    // Runs after Firm::open(), so the window finds its connections. The test takes over the
    // returned window and deletes it at the end of the case.
    std::function<QWidget *()> open;
    // Leaves the last edit pending: the test expects no question until `save` has run.
    std::function<void(QWidget &)> type;
    std::function<void(QWidget &)> save;
    // Reads the value from the window itself. After "Prekliči" it must still give `typed` while
    // the file gives the old value.
    std::function<QString(QWidget &)> shown;
    // Must return exactly one row, before and after the save; the test stops if the first reading
    // gives another number.
    const char *stored;
    // The form in which `shown` and `stored` give the change, not always the keys pressed: the
    // period case enters 01.03.2025 and compares 2025-03-01.
    QString typed = QString::fromLatin1(kTyped);
    // The save after a cancelled one, when it differs (a grid that saves each cell as it is
    // left is saved again by leaving the row).
    std::function<void(QWidget &)> saveAgain = {};
    // After the case, for a window the window registry keeps.
    std::function<void()> cleanup = {};
};

// A grid row of a code-list window: the first row's cell in `column` retyped, the row left with
// Down (the grid writes the row it leaves).
SavingWindow gridWindow(const char *name, const char *database, const char *rows, std::function<QWidget *()> open,
                        int column, const char *field, const char *stored, Qt::Key leave = Qt::Key_Down)
{
    // An unchecked cast, so gridWindow() and boxWindow() may be used only for windows derived from
    // CodeListWindow.
    auto list = [](QWidget &w) { return static_cast<codelists::CodeListWindow *>(&w); };
    // The values are matched to the fields of SavingWindow by position, so a field added or moved
    // there has to be followed here and in the push_back calls below.
    return {name,
            database,
            rows,
            std::move(open),
            [list, column](QWidget &w) {
                auto *l = list(w);
                // The case's own row sorts before the common code-list rows, for example '0100'
                // before '1100' and '2001', so the first row is the one `stored` asks for.
                l->rs->MoveFirst();
                l->Tabela->setFocus();
                l->Tabela->setCol(column);
                // Lets the change of focus and column take effect before the first key is sent to
                // whatever widget has the focus.
                QApplication::processEvents();
                // Each key goes where the focus is (the first one opens the cell).
                for (const char *c = kTyped; *c; ++c)
                    QTest::keyClick(QApplication::focusWidget(), *c);
            },
            [leave](QWidget &) { QTest::keyClick(QApplication::focusWidget(), leave); },
            [list, field](QWidget &w) { return list(w)->rs->Fields(QString::fromLatin1(field)).Value().toString(); },
            stored,
            QString::fromLatin1(kTyped),
            [list](QWidget &w) {
                // Focus is put back on the grid first, since the question came in between. Down is
                // used here even where the first save left the cell with Tab, because only leaving
                // the row is sure to write it again.
                list(w)->Tabela->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            }};
}

// A grid row retyped as above, saved by choosing another cost centre in the box above the grid
// (the row is written before the list is narrowed to that centre).
SavingWindow boxWindow(const char *name, const char *database, const char *rows, std::function<QWidget *()> open,
                       int column, const char *field, const char *stored, const char *centre,
                       std::function<QComboBox *(QWidget &)> box)
{
    // Takes the opening, typing and reading from gridWindow() and replaces only the way of saving.
    SavingWindow sw = gridWindow(name, database, rows, std::move(open), column, field, stored);
    sw.save = [box, centre](QWidget &w) {
        // Acts as a user would with the mouse: into the box, the old text selected so that the
        // typing replaces it, then back to the grid. Leaving the box is what completes the choice.
        // The centre chosen, 2001, is not that of the retyped row, 1100, so the narrowed list
        // would no longer hold the row.
        QComboBox *b = box(w);
        b->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        b->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(centre));
        static_cast<codelists::CodeListWindow &>(w).Tabela->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
    // Drops the Down key taken over from gridWindow(), so the test falls back on `save` and the
    // second attempt also goes through the box.
    sw.saveAgain = {};
    return sw;
}

// Builds only descriptions. No window exists until the test calls `open`, so the list can be made
// before any firm is there.
std::vector<SavingWindow> savingWindows()
{
    // sifNAL is the one entry left with Tab, which covers the save on leaving a cell; the other
    // plain grid entries leave the row with Down.
    std::vector<SavingWindow> all{
        gridWindow("sifNAL (stroškovna mesta)", "TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('0100','UPRAVA');",
                   [] { return new codelists::sifNAL; }, 1, "opis", "SELECT opis FROM NALOGI WHERE nalog='0100'",
                   Qt::Key_Tab),
        gridWindow("sifkonti (konti)", "TOLSIF.MDB", "INSERT INTO KONTI (Konto, Naziv) VALUES ('0760','PRODAJA');",
                   [] { return new codelists::sifkonti; }, 1, "Naziv", "SELECT Naziv FROM KONTI WHERE Konto='0760'"),
        gridWindow("sifuporabniki (uporabniki)", "TOLSIF.MDB",
                   "INSERT INTO UPORABNIKI (uporabnik, geslo, nivo, text1, TIP) VALUES ('ANA','x','00','UPRAVA','ZE');",
                   [] { return new codelists::sifuporabniki; }, 3, "text1",
                   "SELECT text1 FROM UPORABNIKI WHERE uporabnik='ANA'"),
        gridWindow("sifposte (pošte)", "PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','UPRAVA');",
                   [] { return new codelists::sifposte; }, 1, "Kraj", "SELECT Kraj FROM KRAJI WHERE Posta='1000'"),
        gridWindow("sifskupine (skupine partnerjev)", "PARTNER.MDB",
                   "INSERT INTO PARTSKUP (skup, opis) VALUES ('01','UPRAVA');", [] { return new partners::sifskupine; }, 1,
                   "opis", "SELECT opis FROM PARTSKUP WHERE skup='01'"),
        gridWindow("sifVSP (vrste stroškov)", "GK.MDB", "INSERT INTO OBOLVSP (vsp, Opis, PO) VALUES ('101','UPRAVA','P');",
                   [] { return new codelists::sifVSP; }, 1, "Opis", "SELECT Opis FROM OBOLVSP WHERE vsp='101'"),
        gridWindow("sifKAZALNIK (definicija kazalnikov)", "ZEV.MDB",
                   "INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS) VALUES ('001','GK','K1','UPRAVA');",
                   [] { return new indicators::sifKAZALNIK; }, 3, "OPIS", "SELECT OPIS FROM KAZALNIKI WHERE AOP='001'"),
        gridWindow("sifDELITEV (ključi delitve)", "TOLSIF.MDB",
                   "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('2001','1100',1,'UPRAVA');",
                   [] { return new allocation::sifDELITEV; }, 3, "opis", "SELECT opis FROM Delitev WHERE rstrm='2001'"),
        gridWindow("sifobol (direktne knjižbe)", "ZEV.MDB",
                   "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES ('2025-03-05','2001','401',100,'UPRAVA','O');",
                   [] { return new oboledit::sifobol; }, 4, "Opis", "SELECT Opis FROM obol"),
        gridWindow("sifPLAN (letni plan)", "ZEV.MDB",
                   "INSERT INTO plan (Strm, vsp, znesek, opis, PO) VALUES ('2001','401',1200,'UPRAVA','O');",
                   [] { return new oboledit::sifPLAN; }, 3, "opis", "SELECT opis FROM plan"),
        boxWindow("sifDELITEV, izbira mesta nad seznamom", "TOLSIF.MDB",
                  "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('1100','2001',1,'UPRAVA');",
                  [] { return new allocation::sifDELITEV; }, 3, "opis", "SELECT opis FROM Delitev WHERE rstrm='1100'",
                  "2001", [](QWidget &w) -> QComboBox * { return static_cast<allocation::sifDELITEV &>(w).Strm; }),
        boxWindow("sifobol, izbira mesta nad seznamom", "ZEV.MDB",
                  "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, PO) VALUES ('2025-03-05','1100','401',100,'UPRAVA','O');",
                  [] { return new oboledit::sifobol; }, 4, "Opis", "SELECT Opis FROM obol", "2001",
                  [](QWidget &w) -> QComboBox * { return static_cast<oboledit::sifobol &>(w).Strm; }),
    };
    // The company data: typed into the form, saved by "Zapri".
    all.push_back({"Vmaticni (podatki o podjetju)", "TOLSIF.MDB",
                   "INSERT INTO maticni (Naziv, posta, kraj, zavezanec, faktorddv) VALUES ('UPRAVA','1000','Ljubljana',0,1);",
                   [] { return new codelists::Vmaticni; },
                   [](QWidget &w) {
                       // Selecting all first makes the typing replace 'UPRAVA' instead of adding
                       // to it. The keys are sent to the field directly, so they do not depend on
                       // the focus.
                       auto &m = static_cast<codelists::Vmaticni &>(w);
                       m.Naziv->selectAll();
                       QTest::keyClicks(m.Naziv, QString::fromLatin1(kTyped));
                   },
                   [](QWidget &w) { QTest::mouseClick(static_cast<codelists::Vmaticni &>(w).zapri, Qt::LeftButton); },
                   [](QWidget &w) { return static_cast<codelists::Vmaticni &>(w).Naziv->text(); },
                   "SELECT Naziv FROM maticni"});
    // The period of the own database: a date chosen, saved by "Zapri".
    all.push_back({"Vobdobje (obdobje)", "ZEV.MDB", "INSERT INTO obdobje VALUES ('2025-01-01', '2025-12-31');",
                   [] {
                       // The window must be registered before show() can find it by name. The
                       // cleanup takes the name out again, so each run of the case starts from the
                       // same registry.
                       shell::registerVobdobje();
                       return shell::WindowRegistry::instance().show(QStringLiteral("Vobdobje"));
                   },
                   [](QWidget &w) { w.findChild<grid::MaskedDateBox *>(QStringLiteral("Datumod"))->setMaskedText(QStringLiteral("01.03.2025")); },
                   [](QWidget &w) {
                       // Found by object name, so the string has to match the name the window
                       // gives its button; the same holds for "Datumod".
                       QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                   },
                   [](QWidget &w) {
                       // Turns the date shown, 01.03.2025, into 2025-03-01, the form that date()
                       // gives in the query. Text that is not a full date gives an empty string
                       // and fails the comparison.
                       return QDate::fromString(w.findChild<grid::MaskedDateBox *>(QStringLiteral("Datumod"))->Text(),
                                                QStringLiteral("dd.MM.yyyy"))
                           .toString(Qt::ISODate);
                   },
                   "SELECT date(Datumod) FROM obdobje", QStringLiteral("2025-03-01"), {}, [] {
                       // Runs after the test has deleted its own window, and removes any the
                       // registry still lists before the name itself goes.
                       for (QWidget *open : shell::WindowRegistry::instance().openWindows())
                           delete open;
                       shell::WindowRegistry::instance().remove(QStringLiteral("Vobdobje"));
                   }});
    // The agreements of the partner list's current partner: text typed at the end, saved by OK.
    static QPointer<partners::sifStranke> partnerList;
    // partnerList is static so that the opening and the cleanup, which run long after this
    // function has returned, reach the same list. As a QPointer it turns null if the list is
    // deleted earlier, and deleting null does nothing.
    all.push_back({"Dogovori (dogovori s partnerjem)", "PARTNER.MDB",
                   "INSERT INTO PARTSKUP (skup, opis, zadnji) VALUES ('KUP','Kupci','10000');"
                   "INSERT INTO PARTNER (Idepa, naziv, Skupina) VALUES ('P03','Partner 3','KUP');"
                   "INSERT INTO DOGOVORI (KLJUC, idepa, datum, opis, ur, Text) VALUES "
                   "(57,'P03','2012-03-01 10:00:00','Dobava',2,NULL);",
                   [] {
                       partnerList = new partners::sifStranke;
                       // The list must outlive the agreements window opened over it, so closing
                       // may not delete it; the cleanup does.
                       partnerList->setAttribute(Qt::WA_DeleteOnClose, false);
                       partnerList->show();
                       // Makes P03 the current partner before the agreements window is created,
                       // since that window works on the list's current partner.
                       partnerList->rs->MoveFirst();
                       return new communication::Dogovori;
                   },
                   [](QWidget &w) {
                       auto *text = static_cast<communication::Dogovori &>(w).klavzula->RACTXT;
                       QTextCursor c = text->textCursor();
                       // Typing goes after whatever the text already holds. The seeded Text is
                       // NULL, so the word alone is expected back.
                       c.movePosition(QTextCursor::End);
                       text->setTextCursor(c);
                       text->setFocus();
                       QTest::keyClicks(text, QString::fromLatin1(kTyped));
                   },
                   [](QWidget &w) { static_cast<communication::Dogovori &>(w).OK->click(); },
                   [](QWidget &w) {
                       // Trimmed, so blank lines around the word do not matter. The query is just
                       // as lenient: it asks only whether the word occurs in the stored text. NULL
                       // LIKE gives NULL, so the case starts as 'brez' and becomes 'NABAVA' once
                       // saved.
                       return static_cast<communication::Dogovori &>(w).klavzula->RACTXT->toPlainText().trimmed();
                   },
                   "SELECT CASE WHEN Text LIKE '%NABAVA%' THEN 'NABAVA' ELSE 'brez' END FROM DOGOVORI WHERE KLJUC=57",
                   QString::fromLatin1(kTyped), {}, [] { delete partnerList.data(); }});
    // The partner window over the partner list: the partner's name retyped, saved by "Zapri".
    const auto editor = [](QWidget &w) { return static_cast<partners::sifStranke &>(w).editor(); };
    // Here the window handed to the test is the partner list, while typing, saving and reading go
    // to the editor it opened. The test's check that the window is still visible therefore
    // concerns the list.
    all.push_back({"frmVStranke (partner)", "PARTNER.MDB",
                   "INSERT INTO PARTSKUP (skup, opis, zadnji) VALUES ('KUP','Kupci','10000');"
                   "INSERT INTO PARTNER (Idepa, naziv, posta, kraj, Skupina, Zavezanec) VALUES "
                   "('10001','UPRAVA','1000','Ljubljana','KUP',0);"
                   "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana');",
                   [] {
                       auto *list = new partners::sifStranke;
                       // The editor opens on the current row, so the row is chosen first.
                       list->rs->MoveFirst();
                       list->mnupostavke_Click();
                       return list;
                   },
                   [editor](QWidget &w) {
                       partners::frmVStranke *ed = editor(w);
                       // The test has just made the list the active window. A field gets the
                       // keyboard focus only in the active window, so the editor is activated
                       // before its field is.
                       QApplication::setActiveWindow(ed);
                       ed->Naziv->setFocus();
                       QApplication::processEvents();
                       ed->Naziv->selectAll();
                       QTest::keyClicks(ed->Naziv, QString::fromLatin1(kTyped));
                   },
                   [editor](QWidget &w) { QTest::mouseClick(editor(w)->Zapri, Qt::LeftButton); },
                   [editor](QWidget &w) { return editor(w)->Naziv->text(); },
                   "SELECT naziv FROM PARTNER WHERE Idepa='10001'"});
    return all;
}

// All windows run in one test, each with a new firm. An ASSERT that fails ends the whole test, so
// the windows after it are not tried; a failed EXPECT lets the case go on.
TEST(SavingWindows, EachAsksAgainWhileAnotherProgramHoldsItsDatabaseAndKeepsTheTyping)
{
    for (const SavingWindow &sw : savingWindows()) {
        SCOPED_TRACE(sw.name);
        Firm firm;
        // The rows go in while no connection of the program is open, the case's own before the
        // common ones.
        firm.sql(sw.database, sw.rows);
        firm.sql("TOLSIF.MDB", kCodeLists);
        firm.sql("GK.MDB", kKinds);
        firm.open();
        const QStringList before = firm.column(sw.database, sw.stored);
        ASSERT_EQ(before.size(), 1);
        // If the file already held the typed value, the last check would pass without any save.
        ASSERT_NE(before.front(), sw.typed);

        ActingPrompter prompts;
        prompts.cancelAfter = 8;

        // Turns null if the window gets deleted by its own code, which the checks and the closing
        // steps below rely on.
        QPointer<QWidget> w(sw.open());
        ASSERT_TRUE(w);
        // Some windows are saved by their closing button. Without this the window could be gone
        // before the test has read it, and the delete at the end would have nothing to work on.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();

        // Started only after the window has opened and read its rows, so the lock meets the save
        // and not the loading. holding() is checked first, because without the lock the save would
        // go through and no question would come.
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file(sw.database));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();

        // "Prekliči": nothing stored, the typing kept.
        prompts.answer(ui::vbCancel);
        sw.type(*w);
        sw.save(*w);
        QApplication::processEvents();
        // Exactly one question for one save. It is an ASSERT because the next lines read the last
        // call.
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Poskusim znova shraniti?")));
        // Read from the file while the other program still holds it, so this shows that the
        // refused save left nothing behind.
        EXPECT_EQ(firm.column(sw.database, sw.stored), before);
        ASSERT_TRUE(w);
        EXPECT_EQ(sw.shown(*w), sw.typed);
        EXPECT_TRUE(w->isVisible());

        // Saved again: the other program lets go while the question is up; "Poskusi znova".
        prompts.onMessage = [&] { other->release(); };
        // The save is refused once more, because the lock is released only from inside the
        // question. The retry then finds the database free.
        prompts.answer(ui::vbRetry);
        (sw.saveAgain ? sw.saveAgain : sw.save)(*w);
        QApplication::processEvents();
        // Counted from the start of the case: one question for the cancelled save and one for
        // this. A third would mean that the retry was refused as well.
        EXPECT_EQ(prompts.calls().size(), 2u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(firm.column(sw.database, sw.stored), QStringList{sw.typed});

        // Ends the other program before the window closes, so nothing done on closing can meet the
        // lock.
        other.reset();
        // Clears the grid's mark of a pending change, so closing has no edit left to write. If the
        // window is already gone, the cast of null gives null and the step is skipped.
        if (auto *list = dynamic_cast<codelists::CodeListWindow *>(w.data()))
            list->Tabela->setDataChanged(false);
        if (w) {
            // Closed and deleted while the firm's connections are still open; the firm goes at the
            // end of the loop body.
            w->close();
            delete w.data();
        }
        // Comes after the window's own deletion, so the agreements window is gone before the
        // partner list it was opened over.
        if (sw.cleanup)
            sw.cleanup();
    }
}

} // namespace
