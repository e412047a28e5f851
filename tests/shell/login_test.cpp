/*
 * Tests the login at program start, from the typed name and password to the user's level, cost
 * condition, enabled menu entries and remembered entry. Some tests run the whole load, with a
 * modal runner that fills in the dialog and presses a button in place of a person; that runner has
 * to be set before the load. Others open the user table themselves and build the dialog directly,
 * so that they can look at it between attempts. Both ways rest on rows and ini files written
 * beforehand, and results are read back from shared state: the current user, the settings, the
 * connections and the remembered-login file.
 */
#include "shellfixture.h"

#include "core/inifile.h"
#include "core/userlevel.h"
#include "support/testprompter.h"
#include "shell/frmlogin.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using shelltest::Firm;
using shelltest::Shell;

namespace {

// The last column separates the programs: 'ZE' rows can log in here, while Tina's 'XX' row must
// count as unknown. The doubled quotes in Ana's row are SQL escapes, so her stored condition is
// strm='100'. Bor's password really begins with a blank, and Cene has Null for password, level and
// condition.
const char *kUsers =
    "INSERT INTO UPORABNIKI VALUES ('Ana', 'Geslo', '01', 'strm=''100''', 'ZE');"
    "INSERT INTO UPORABNIKI VALUES ('Bor', ' presledek', '00', '', 'ZE');"
    "INSERT INTO UPORABNIKI VALUES ('Cene', NULL, NULL, NULL, 'ZE');"
    "INSERT INTO UPORABNIKI VALUES ('Tina', 'tina', '00', NULL, 'XX');";

// Has to run before the load or before a login is built, as both work from what it writes. With
// users false no row is added, but the firm still gets its DNFILTER.
void setUp(Shell &s, bool users = true)
{
    if (users) s.sql(QStringLiteral("TOLSIF.MDB"), kUsers);
    s.ini(QStringLiteral("ZEV.ini"),
          QStringLiteral("[PROGRAM]\nfirma=Glavna\n") +
              Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"), QStringLiteral("DNFILTER=strm<'900'")));
}

// Runs the load with a runner that types into the login and presses a button.
struct Typing {
    QString user, password;
    // The tests fill this struct by position, so the order of the fields matters: {name, password,
    // false} turns remembering off, and a fourth value of true presses Cancel.
    bool remember = true;
    bool cancel = false;
};

// Only installs the runner; the typing happens later, inside the load. The values are therefore
// captured by copy, as the parameter is gone by then.
void typeInto(Shell &s, Typing t)
{
    shell::setModalRunner([t](QDialog &d) {
        // The cast is unchecked, so this runner suits only loads whose modal dialog is the login.
        auto &login = static_cast<shell::frmLogin &>(d);
        login.txtUserName->setText(t.user);
        login.txtPassword->setText(t.password);
        login.Check1->setChecked(t.remember);
        if (t.cancel) login.cmdCancel->click();
        else login.cmdOK->click();
        // The dialog is never executed here: the click alone sets the result, so a refused entry
        // returns at once instead of waiting for more input.
        return login.result();
    });
}

QString reg(const char *key)
{
    // The tests compare the answer with QString(), and Qt treats null and empty strings as equal,
    // so they do not tell a missing key from an empty one.
    return core::ReadIni(QStringLiteral("PRIJAVA"), QString::fromLatin1(key), shell::zevregPath());
}

} // namespace

TEST(Login, RightUserSetsLevelNameAndFilterAndRemembersPrivately)
{
    Shell s;
    setUp(s);
    // Name in other letter case, password in other case and with blanks around it.
    typeInto(s, {QStringLiteral("ana"), QStringLiteral("  GESLO ")});
    ASSERT_TRUE(s.load());
    EXPECT_EQ(core::user().userLevel, QStringLiteral("01"));
    // The name is kept as typed, not as the row spells it ("Ana").
    EXPECT_EQ(core::user().userName, QStringLiteral("ana"));
    EXPECT_EQ(core::user().costCondition, QStringLiteral("strm='100'"));
    EXPECT_EQ(core::settings().dnFilter, QStringLiteral("strm<'900'")); // the firm's, kept apart
    // The user's condition restricts; the firm's filter narrows only the statement windows' lists.
    EXPECT_EQ(core::costCentreCondition(), QStringLiteral("strm='100'"));
    EXPECT_EQ(core::statementListCondition(), QStringLiteral("(strm='100') and (strm<'900')"));
    EXPECT_FALSE(s.action("mnuUporabniki")->isEnabled());
    EXPECT_TRUE(s.action("mnuvdatum")->isEnabled());
    EXPECT_EQ(reg("SHRANI"), QStringLiteral("DA"));
    EXPECT_EQ(reg("UPORABNIK"), QStringLiteral("ana"));
    EXPECT_TRUE(QFile(shell::zevregPath()).open(QIODevice::ReadOnly));
    QFile f(shell::zevregPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so the two blanks before and the one after the password are
    // checked as they stand in the file.
    EXPECT_TRUE(f.readAll().contains("GESLO=  GESLO ")); // as typed
    const auto perms = QFile::permissions(shell::zevregPath());
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther));
    EXPECT_EQ(shell::zevregPath(), s.dir.file(QStringLiteral("win/ZEVREG"))); // the Windows folder
    EXPECT_EQ(s.exits, 0);
}

TEST(Login, NotRememberedAndNullLevelAndBlankFilter)
{
    Shell s;
    setUp(s);
    // An empty password field matches the Null password in Cene's row.
    typeInto(s, {QStringLiteral("Cene"), QString(), false});
    ASSERT_TRUE(s.load());
    // A user's row without a level gives the least rights, never every right.
    EXPECT_EQ(core::user().userLevel, core::kNoRightsLevel);
    EXPECT_EQ(core::user().costCondition, QString());
    EXPECT_EQ(core::costCentreCondition(), QString()); // the firm's filter restricts nobody
    // With no user condition to join, the filter stands alone, without the brackets and the "and"
    // seen for Ana.
    EXPECT_EQ(core::statementListCondition(), QStringLiteral("strm<'900'")); // it stays the lists' filter
    EXPECT_FALSE(s.action("vzdrževanje")->isEnabled());
    EXPECT_FALSE(s.action("mnuUporabniki")->isEnabled());
    EXPECT_EQ(reg("SHRANI"), QStringLiteral("NE"));
    EXPECT_EQ(reg("UPORABNIK"), QString());
    EXPECT_EQ(reg("GESLO"), QString());
}

TEST(Login, WrongAttemptsKeepTheDialogOpen)
{
    Shell s;
    setUp(s);
    // No load runs in this test, so the connection to the user table is opened by hand before the
    // dialog needs it.
    core::createConnections();
    core::connections().cnTol->Open(shelltest::jet(QStringLiteral("TOLSIF.MDB")));
    ui::TestPrompter p;
    shell::frmLogin login([](const QString &) {});
    login.show();
    // QApplication::focusWidget() reports only the focus within the active window; without this
    // the focus checks below would have nothing to compare.
    QApplication::setActiveWindow(&login);

    struct Attempt {
        const char *user, *password, *message;
        QLineEdit *focus;
    } attempts[] = {
        {" ", "x", "Vpiši uporabnika!", login.txtUserName},
        {"Nihče", "x", "Uporabnik ne obstaja, poskusi znova!", login.txtUserName},
        {"Tina", "tina", "Uporabnik ne obstaja, poskusi znova!", login.txtUserName}, // another program's user
        {"Ana", "napak", "Napačno geslo, poskusi znova!", login.txtPassword},
        {"Bor", "presledek", "Napačno geslo, poskusi znova!", login.txtPassword}, // stored with a blank
    };
    for (const Attempt &a : attempts) {
        // The answer is queued before the click because the message box opens and returns inside
        // it.
        p.answer(ui::vbOK);
        login.txtUserName->setText(QString::fromUtf8(a.user));
        login.txtPassword->setText(QString::fromUtf8(a.password));
        login.cmdOK->click();
        // Lets pending events run first, so that the focus is checked once it has settled.
        QApplication::processEvents();
        EXPECT_EQ(p.last().text, QString::fromUtf8(a.message)) << a.user;
        EXPECT_EQ(p.last().title, QStringLiteral("Prijava"));
        EXPECT_EQ(QApplication::focusWidget(), a.focus) << a.user;
        // A refused attempt is neither a success nor a cancel, so the same dialog takes the next
        // one.
        EXPECT_EQ(login.outcome(), shell::frmLogin::NotRun);
        EXPECT_TRUE(login.isVisible());
    }
    // After a wrong password the whole password is selected for overtyping.
    EXPECT_EQ(login.txtPassword->selectedText(), QStringLiteral("presledek"));
    // Five failures have set no level and written no remembered login.
    EXPECT_TRUE(core::user().userLevel.isEmpty());
    EXPECT_EQ(QFile::exists(shell::zevregPath()), false);

    // Esc cancels.
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_EQ(login.outcome(), shell::frmLogin::Cancelled);
    QApplication::processEvents();
    EXPECT_TRUE(login.txtUserName); // still a valid object
    // The outcome is set at once, but the window may vanish later, hence the wait of up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login.isVisible(); }, 10000));
}

TEST(Login, RememberedLoginFillsTheFieldsOnlyWithExactlyDA)
{
    for (const char *shrani : {"DA", "da"}) {
        Shell s;
        setUp(s);
        // The three keys are written before the dialog is built, since its fields are checked
        // without it ever being shown.
        core::WriteIniString(QStringLiteral("PRIJAVA"), QStringLiteral("SHRANI"), shell::zevregPath(), QString::fromLatin1(shrani));
        core::WriteIniString(QStringLiteral("PRIJAVA"), QStringLiteral("UPORABNIK"), shell::zevregPath(), QStringLiteral("Ana"));
        core::WriteIniString(QStringLiteral("PRIJAVA"), QStringLiteral("GESLO"), shell::zevregPath(), QStringLiteral("Geslo"));
        core::createConnections();
        core::connections().cnTol->Open(shelltest::jet(QStringLiteral("TOLSIF.MDB")));
        shell::frmLogin login([](const QString &) {});
        // Going through QByteArray compares the text, case included; two plain char pointers would
        // compare addresses.
        const bool exact = QByteArray(shrani) == "DA";
        EXPECT_EQ(login.txtUserName->text(), exact ? QStringLiteral("Ana") : QString()) << shrani;
        EXPECT_EQ(login.txtPassword->text(), exact ? QStringLiteral("Geslo") : QString());
        EXPECT_EQ(login.Check1->isChecked(), exact);
        EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(login.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, login.txtPassword),
                  int('*'));
        if (exact) {
            login.show();
            QApplication::processEvents();
            EXPECT_TRUE(login.grab().save(testsupport::buildDir() + QStringLiteral("/shell-login.png")));
        }
    }
}

TEST(Login, CancelEndsTheProgram)
{
    Shell s;
    setUp(s);
    typeInto(s, {QStringLiteral("Ana"), QString(), true, true});
    EXPECT_FALSE(s.load());
    // Cancelling makes the load fail, ends the program exactly once and closes the user table's
    // connection, even though a valid name stood in the field.
    EXPECT_EQ(s.exits, 1);
    EXPECT_FALSE(core::connections().cnTol->isOpen());
    EXPECT_TRUE(core::user().userLevel.isEmpty());
}

TEST(Login, WithoutUsersOfThisProgramThereIsNoLogin)
{
    Shell s;
    setUp(s, false);
    // The table is not empty, yet its one user belongs to another program, which must not bring up
    // the login.
    s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO UPORABNIKI VALUES ('Tina', 'tina', '03', NULL, 'XX');");
    s.ini(QStringLiteral("ZEV.ini"),
          QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"), QStringLiteral("VGP=DA")));
    bool asked = false;
    // Returning 0 is QDialog::Rejected, so nothing is accepted should the dialog appear after all;
    // the flag records that it was asked for.
    shell::setModalRunner([&](QDialog &) {
        asked = true;
        return 0;
    });
    ASSERT_TRUE(s.load());
    EXPECT_FALSE(asked);
    EXPECT_TRUE(core::user().userLevel.isEmpty());
    EXPECT_TRUE(s.action("prodaja")->isVisible()); // hiding belongs to the level's application
    EXPECT_TRUE(s.action("mnugrafi")->isEnabled());
}

TEST(Login, RetypingAfterAWrongPasswordReplacesIt)
{
    Shell s;
    setUp(s);
    core::createConnections();
    core::connections().cnTol->Open(shelltest::jet(QStringLiteral("TOLSIF.MDB")));
    // A real message box leaves no window active for a moment after it closes, until the
    // window manager activates the login again.
    struct BoxLeavingNoWindowActive : ui::TestPrompter {
        int msgBox(const QString &text, int style, const QString &title) override
        {
            // The base class answers first, then the active window is taken away, so the login's
            // code after the box runs with no window active.
            const int r = TestPrompter::msgBox(text, style, title);
            QApplication::setActiveWindow(nullptr);
            return r;
        }
    } p;
    shell::frmLogin login([](const QString &) {});
    login.show();
    QApplication::setActiveWindow(&login);
    p.answer(ui::vbOK);
    login.txtUserName->setText(QStringLiteral("Ana"));
    login.txtPassword->setText(QStringLiteral("napak"));
    login.cmdOK->click();
    QApplication::processEvents();
    QApplication::setActiveWindow(&login);
    // Keys replace a selection but otherwise insert at the cursor. "Geslo" alone therefore proves
    // that "napak" was still selected; with the selection lost the field would hold both words.
    QTest::keyClicks(login.txtPassword, QStringLiteral("Geslo"));
    EXPECT_EQ(login.txtPassword->text(), QStringLiteral("Geslo"));
}

// Levels stored outside "00".."03" (a blank typed before the digit, an empty text, a level past
// the lowest, a Null) give the least rights at login; the known levels keep theirs; a program
// without any user has no login and keeps every right.
TEST(Login, ALevelTheProgramDoesNotKnowGivesTheLeastRights)
{
    const struct {
        const char *stored; // nullptr: Null
        const char *level;
        // Expected states of vzdrževanje, mnuUporabniki, mnuvdatum and stroskovniplan, in that
        // order. Level 00 opens all four, 01 the last two, 02 only the last and 03 none.
        bool users, uporabniki, datum, plan;
    } cases[] = {
        {" 3", "99", false, false, false, false}, {"", "99", false, false, false, false},
        {"3", "99", false, false, false, false},  {"04", "99", false, false, false, false},
        {"0", "99", false, false, false, false},  {nullptr, "99", false, false, false, false},
        {"00", "00", true, true, true, true},     {"01", "01", false, false, true, true},
        {"02", "02", false, false, false, true},  {"03", "03", false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "NULL");
        Shell s;
        // A Null must reach the SQL as the bare keyword; in quotes it would be stored as the text
        // NULL.
        const QString level = c.stored ? QLatin1Char('\'') + QString::fromLatin1(c.stored) + QLatin1Char('\'')
                                       : QStringLiteral("NULL");
        // Ema holds level 00 in every round, so a level taken from the wrong row would show up as
        // full rights for Dan.
        const QByteArray users = QStringLiteral("INSERT INTO UPORABNIKI VALUES ('Dan', 'd', %1, NULL, 'ZE');"
                                                "INSERT INTO UPORABNIKI VALUES ('Ema', 'e', '00', NULL, 'ZE');")
                                     .arg(level)
                                     .toUtf8();
        s.sql(QStringLiteral("TOLSIF.MDB"), users.constData());
        s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\n") +
                                             Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
        typeInto(s, {QStringLiteral("Dan"), QStringLiteral("d"), false});
        ASSERT_TRUE(s.load());
        EXPECT_EQ(core::user().userLevel, QString::fromLatin1(c.level));
        EXPECT_EQ(s.action("vzdrževanje")->isEnabled(), c.users);
        EXPECT_EQ(s.action("mnuUporabniki")->isEnabled(), c.uporabniki);
        EXPECT_EQ(s.action("mnuvdatum")->isEnabled(), c.datum);
        EXPECT_EQ(s.action("stroskovniplan")->isEnabled(), c.plan);
        // Byte order works as rank because the levels here all have two digits: "00" and "01"
        // pass, while "02", "03" and "99" do not.
        EXPECT_EQ(core::levelAllows(QStringLiteral("01")), QByteArray(c.level) <= QByteArray("01"));
    }
    // No user of this program: no login, every right.
    Shell s;
    s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\n") +
                                         Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(s.action("mnuUporabniki")->isEnabled());
    EXPECT_TRUE(s.action("mnuvdatum")->isEnabled());
    // The level stays empty when nobody logged in, and that passes even the strictest check. An
    // empty text stored in a user's row is different: the table above expects 99 for it.
    EXPECT_TRUE(core::levelAllows(QStringLiteral("00")));
}
