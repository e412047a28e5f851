/*
 * Asks for a user name and password, checks them against the users of this program and sets up the
 * session from the matching row. The constructor opens the users' recordset and fills in
 * remembered values; cmdOK_Click leaves the recordset on the matched row and reads the password,
 * level and cost condition from it. All checks come before the first write, so a refused attempt
 * changes neither the ZEVREG file nor the session. outcome_ is set before the dialog ends, because
 * a cancelled login and a missing user list both close it as rejected.
 */
#include "shell/frmlogin.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "core/keys.h"
#include "core/registry.h"
#include "core/userlevel.h"
#include "platform/ini/profile.h"
#include "platform/db/ado.h"
#include "platform/ui/prompter.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace shell {
namespace {

const QString kPrijava = QStringLiteral("PRIJAVA");

// Null and Empty both become an empty string, so callers can compare or test a field without a
// separate Null check.
QString nzString(const vb::Variant &v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); }

// Replaces the file's permissions with read and write for its owner; cmdOK_Click calls it both on
// a new file and after writing.
void protectFile(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The style of the password field: the platform's, with "*" for each character typed. One for
// every login window of the run, kept to its end.
QStyle &starPasswordStyle()
{
    class StarPasswordStyle : public QProxyStyle
    {
    public:
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                      QStyleHintReturn *returnData) const override
        {
            if (hint == SH_LineEdit_PasswordCharacter) return '*';
            // Every other hint goes on to the platform's style, so the field differs only in its
            // mask character.
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    };
    // QWidget::setStyle does not take ownership, so the style must outlive each field using it; a
    // static that is never deleted ensures that.
    static QStyle *style = new StarPasswordStyle;
    return *style;
}

} // namespace

// Used both for reading in the constructor and for writing in cmdOK_Click, so the two cannot drift
// apart to different files.
QString zevregPath() { return vb::windowsFolder() + QStringLiteral("/ZEVREG"); }

// CustomizeWindowHint with only the title hint leaves out the system menu and close button, so the
// dialog is left by its buttons or keys.
frmLogin::frmLogin(std::function<void(const QString &)> applyUserLevel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      applyUserLevel_(std::move(applyUserLevel))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Prijava"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    auto *lblUser = new QLabel(QStringLiteral("&Uporabnik:"), this);
    lblUser->setObjectName(QStringLiteral("lblLabels(0)"));
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    // The buddy makes the label's mnemonic, Alt+U here, move the focus to the field.
    lblUser->setBuddy(txtUserName);
    auto *lblPass = new QLabel(QStringLiteral("&Geslo:"), this);
    lblPass->setObjectName(QStringLiteral("lblLabels(1)"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyle(&starPasswordStyle()); // "*" for each character
    lblPass->setBuddy(txtPassword);
    Check1 = new QCheckBox(QStringLiteral("&Shrani geslo"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("&V redu"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Prekliči"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPass, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(Check1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Takes the layout's preferred size but at least 320 pixels of width; the height of 0 sets no
    // lower limit. It has to follow the filling of the layout, or the hint would miss controls.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The users of this program; a failure is the caller's to report.
    users_ = std::make_shared<db::Recordset>();
    // Set before Open, since the cursor location is chosen when the recordset opens. hasUsers and
    // cmdOK_Click both rely on RecordCount.
    users_->setCursorLocation(db::adUseClient);
    users_->Open(QStringLiteral("Select * from uporabniki where tip='") + core::user().programCode +
                     QStringLiteral("' "),
                 core::connections().cnTol, db::adOpenStatic, db::adLockOptimistic);

    const core::IniSnapshot reg(zevregPath());
    // Only the exact value "DA" fills the fields. With a missing file or key, or "NE", the box
    // ticked above is cleared and both fields stay empty.
    if (reg.read(kPrijava, QStringLiteral("SHRANI")) == QLatin1String("DA")) {
        txtUserName->setText(reg.read(kPrijava, QStringLiteral("UPORABNIK")));
        txtPassword->setText(reg.read(kPrijava, QStringLiteral("GESLO")));
    } else {
        Check1->setChecked(false);
    }
}

// Requires a count above zero, so a recordset that reports -1 for an unknown count is treated as
// having no users.
bool frmLogin::hasUsers() const { return users_ && users_->RecordCount() > 0; }

void frmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!hasUsers()) {
        outcome_ = NoUsers;
        // Closing is put off until control returns to the event loop, so the dialog is not ended
        // in the middle of its own show event. The outcome is set first, so Esc pressed in between
        // still finds NoUsers in reject.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

void frmLogin::cmdOK_Click()
{
    const QString title = QStringLiteral("Prijava");
    const QString name = txtUserName->text();
    if (core::isBlank(name)) {
        ui::prompter().msgBox(QStringLiteral("Vpiši uporabnika!"), ui::vbOKOnly, title);
        txtUserName->setFocus();
        return;
    }
    // The first user of that name, found without regard to letter case.
    bool found = false;
    if (users_->RecordCount() > 0) {
        // An earlier failed attempt may have left the recordset on another row or past the end, so
        // each search starts from the top.
        users_->MoveFirst();
        while (!users_->EOF()) {
            if (vb::textCompare(nzString(users_->Fields(QStringLiteral("Uporabnik")).Value()), name) == 0) {
                found = true;
                // Leaving the loop before MoveNext keeps the recordset on the matched row; the
                // reads of geslo, nivo and Text1 below depend on that position.
                break;
            }
            users_->MoveNext();
        }
    }
    if (!found) {
        ui::prompter().msgBox(QStringLiteral("Uporabnik ne obstaja, poskusi znova!"), ui::vbOKOnly, title);
        txtUserName->setFocus();
        return;
    }
    const QString stored = nzString(users_->Fields(QStringLiteral("geslo")).Value());
    if (txtPassword->text().trimmed().compare(stored, Qt::CaseInsensitive) != 0) {
        ui::prompter().msgBox(QStringLiteral("Napačno geslo, poskusi znova!"), ui::vbOKOnly, title);
        txtPassword->setFocus();
        // Home, then Shift+End, selects the whole text so that the next typing replaces it. The
        // keys go to whichever control has the focus, hence setFocus first.
        core::SendKeysSafe(QStringLiteral("{Home}+{End}"));
        return;
    }

    const QString reg = zevregPath();
    // The name and password remembered go into a settings file in the code page other programs
    // read: one it cannot hold is refused by the field before anything is written, and stays typed.
    for (QLineEdit *box : {txtUserName, txtPassword}) {
        // With the box unticked neither text will be stored, so nothing counts as missing and both
        // fields pass.
        const QString missing = Check1->isChecked() ? ini::missingCharacters(box->text(), reg) : QString();
        if (missing.isEmpty())
            continue;
        // The message lists the characters of a user name but not those of a password, which would
        // put part of it on the screen.
        ui::prompter().msgBox((box == txtUserName ? QStringLiteral("Uporabnika ni mogoče shraniti za naslednjo prijavo: znakov %1")
                                                        .arg(ini::charactersNamed(missing))
                                                  : QStringLiteral("Gesla ni mogoče shraniti za naslednjo prijavo: nekaterih njegovih znakov"))
                                  + QStringLiteral(" ni v kodni tabeli Windows-1250. Prijavite se brez \"Shrani geslo\"."),
                              ui::vbOKOnly | ui::vbExclamation, title);
        box->setFocus();
        return;
    }
    if (!QFile::exists(reg)) {
        // Created empty and private before anything is written into it.
        QFile f(reg);
        if (f.open(QIODevice::WriteOnly)) f.close();
        protectFile(reg);
    }
    const bool remember = Check1->isChecked();
    // Unticking the box also erases what an earlier login stored: SHRANI becomes "NE" and the name
    // and password are overwritten with empty strings.
    core::WriteIniString(kPrijava, QStringLiteral("SHRANI"), reg,
                         remember ? QStringLiteral("DA") : QStringLiteral("NE"));
    core::WriteIniString(kPrijava, QStringLiteral("UPORABNIK"), reg, remember ? name : QString());
    core::WriteIniString(kPrijava, QStringLiteral("GESLO"), reg,
                         remember ? txtPassword->text() : QString());
    // A file that already existed skipped the creation step above, so this call is the one that
    // sets its permissions.
    protectFile(reg);

    // A level the program does not know (a blank, Null, " 3") gives no rights, never every right.
    if (applyUserLevel_) applyUserLevel_(core::knownLevel(nzString(users_->Fields(QStringLiteral("nivo")).Value())));
    // The name is kept as typed, not as stored: "ANA" typed for a stored "Ana" leaves "ANA" in the
    // session.
    core::user().userName = name;
    const QString filter = nzString(users_->Fields(QStringLiteral("Text1")).Value());
    // Kept apart from the firm's filter, which every firm load replaces.
    core::user().costCondition = core::isBlank(filter) ? QString() : filter;
    // From here on the database layer lets the user write the rows of their centres only.
    core::applySessionWriteRule();

    outcome_ = LoggedIn;
    // Closed only now, after the last field of the matched row has been read.
    users_->Close();
    accept();
}

void frmLogin::cmdCancel_Click()
{
    outcome_ = Cancelled;
    // Calls the base class by name: the virtual reject leads back to this method and would recurse
    // without end.
    QDialog::reject();
}

void frmLogin::reject()
{
    // Esc and the cancel button; the self-close without users keeps its outcome.
    if (outcome_ == NoUsers) {
        // Going through cmdCancel_Click would overwrite NoUsers with Cancelled, and the caller
        // could no longer tell the two apart.
        QDialog::reject();
        return;
    }
    cmdCancel_Click();
}

} // namespace shell
