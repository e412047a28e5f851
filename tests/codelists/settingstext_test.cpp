// Typed text that goes into a settings file, which keeps the Windows-1250 code page other
// programs read it in: a character the code page has not is refused by the field before anything
// is written and the typing stays (the company's name of "Podatki o podjetju", the name and
// password the login remembers); what a window remembers of its boxes by itself is refused by
// the key, never written with "?" in place of the character.
#include "codelists/vmaticni.h"
#include "codelistsfixture.h"

#include "core/formmemory.h"
#include "core/inifile.h"
#include "shell/frmlogin.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using codelisttest::Firm;

const QString kForeign = QStringLiteral("Podjetje \u0416\u2192 d.o.o."); // Ж→

// Types the text key by key, as a keyboard of any layout gives its characters.
void typeText(QWidget *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct SettingsText : ::testing::Test {
    Firm firm;
    testsupport::EnvGuard windows{"ZEV_WINDIR", firm.dir.path()};
    ui::TestPrompter prompts;
    void SetUp() override
    {
        auto &s = core::settings();
        s.iniFile = firm.file("ZEV.ini");
        s.firmSection = "FIRMA1";
        core::WriteIniString("FIRMA1", "firma", s.iniFile, "Staro ime");
        firm.sql("TOLSIF.MDB", "INSERT INTO maticni (Naziv, Naslov, posta, kraj, zavezanec, faktorddv, zastopnikddv,"
                               " EURTECAJ) VALUES ('Staro ime','Industrijska 12','3000','Celje',-1,1,0,239.64);");
    }
    QString ini() const { return core::ReadIni("FIRMA1", "firma", core::settings().iniFile); }
    QString naziv() const { return firm.column("TOLSIF.MDB", "SELECT Naziv FROM maticni").value(0); }
};

TEST_F(SettingsText, ACompanyNameTheSettingsCannotHoldIsRefusedAndStaysTyped)
{
    codelists::Vmaticni w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    w.Naziv->setFocus();
    w.Naziv->selectAll();
    typeText(w.Naziv, kForeign);
    w.logo->setPlainText(QStringLiteral("Podjetje"));
    prompts.answer(ui::vbOK);
    w.zapri->click();
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Naziva ni mogoče shraniti v nastavitve programa (ZEV.ini): znakov "
                                                  "\u0416, \u2192 ni v kodni tabeli Windows-1250."));
    // Nothing is written, the window stays with the typing and the focus in the field.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Naziv->text(), kForeign);
    EXPECT_EQ(QApplication::focusWidget(), w.Naziv);
    EXPECT_EQ(ini(), "Staro ime");
    EXPECT_FALSE(firm.dir.read("ZEV.ini").contains("??"));
    EXPECT_EQ(naziv(), "Staro ime");
    EXPECT_FALSE(QFile::exists(firm.file("Firma.txt")));

    // The same name in letters of the code page is stored everywhere.
    w.Naziv->selectAll();
    typeText(w.Naziv, QStringLiteral("Podjetje Čžš – € d.o.o."));
    w.zapri->click();
    QApplication::processEvents();
    EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ini(), QStringLiteral("Podjetje Čžš – € d.o.o."));
    EXPECT_EQ(naziv(), QStringLiteral("Podjetje Čžš – € d.o.o."));
}

TEST_F(SettingsText, TheLoginDoesNotRememberANameOrPasswordTheFileCannotHold)
{
    core::user().programCode = QStringLiteral("ZE");
    firm.sql("TOLSIF.MDB", "INSERT INTO UPORABNIKI VALUES ('\u0416enja', 'geslo', '01', NULL, 'ZE');"
                           " INSERT INTO UPORABNIKI VALUES ('Ana', '\u2192geslo', '01', NULL, 'ZE');");
    const struct {
        const char *user, *password, *told;
    } cases[] = {
        {"\u0416enja", "geslo",
         "Uporabnika ni mogoče shraniti za naslednjo prijavo: znakov \u0416 ni v kodni tabeli Windows-1250. "
         "Prijavite se brez \"Shrani geslo\"."},
        {"Ana", "\u2192geslo",
         "Gesla ni mogoče shraniti za naslednjo prijavo: nekaterih njegovih znakov ni v kodni tabeli Windows-1250. "
         "Prijavite se brez \"Shrani geslo\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        prompts.clear();
        QFile::remove(shell::zevregPath());
        shell::frmLogin login([](const QString &) {});
        login.show();
        QApplication::processEvents();
        login.txtUserName->setText(QString::fromUtf8(c.user));
        login.txtPassword->setText(QString::fromUtf8(c.password));
        login.Check1->setChecked(true);
        prompts.answer(ui::vbOK);
        login.cmdOK->click();
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(c.told));
        EXPECT_FALSE(QFile::exists(shell::zevregPath()));
        EXPECT_EQ(login.result(), QDialog::Rejected);
        EXPECT_TRUE(login.isVisible());

        // Without remembering, the login goes on and nothing is kept.
        login.Check1->setChecked(false);
        login.cmdOK->click();
        EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_EQ(core::ReadIni("PRIJAVA", "SHRANI", shell::zevregPath()), "NE");
        EXPECT_EQ(core::ReadIni("PRIJAVA", "UPORABNIK", shell::zevregPath()), "");
    }
}

// A window's remembered box is written by the settings layer's rule: its key is refused by name
// and keeps what it held; the other boxes are remembered.
TEST_F(SettingsText, AFormsRememberedBoxIsRefusedByItsKey)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmIskanje"));
    auto *name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("txtIme"));
    auto *place = new QLineEdit(&form);
    place->setObjectName(QStringLiteral("txtKraj"));
    name->setText(QStringLiteral("Mengeš"));
    place->setText(QStringLiteral("Celje"));
    core::SaveFormEntries(form);
    ASSERT_EQ(prompts.calls().size(), 0u) << prompts.texts().join(" | ").toStdString();

    name->setText(kForeign);
    place->setText(QStringLiteral("Kranj"));
    prompts.answer(ui::vbOK);
    core::SaveFormEntries(form);
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join(" | ").toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("vrednosti ključa \"txtIme\" ni mogoče zapisati, ker "
                                                            "znakov \u0416, \u2192 ni v kodni tabeli Windows-1250")))
        << prompts.last().text.toStdString();
    const QString file = core::formMemoryFile();
    EXPECT_EQ(core::ReadIni("frmIskanje", "txtIme", file), QStringLiteral("Mengeš"));
    EXPECT_EQ(core::ReadIni("frmIskanje", "txtKraj", file), QStringLiteral("Kranj"));
}

} // namespace
