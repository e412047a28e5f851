#pragma once
// The login dialog "Prijava": the user's name and password against the users of this program
// in the table UPORABNIKI of the code-list database. A good login sets the user's name, level
// and cost-centre filter and applies the level to the main window. The last login can be
// remembered in ZEVREG (section PRIJAVA).
#include "platform/db/recordset.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace shell {

// The remembered login's file: ZEVREG in the Windows folder, like every per-user file; it is
// kept readable by the user only.
QString zevregPath();

class frmLogin : public QDialog {
public:
    enum Outcome { NotRun, LoggedIn, NoUsers, Cancelled };

    // `applyUserLevel` is the main window's ApplyUserLevel. Opens the users; a failure to read
    // them is thrown (vb::Error) to the caller.
    explicit frmLogin(std::function<void(const QString &)> applyUserLevel, QWidget *parent = nullptr);

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QCheckBox *Check1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Without any user of this program the dialog closes at once (no login).
    bool hasUsers() const;
    void cmdOK_Click();
    void cmdCancel_Click();
    Outcome outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    std::function<void(const QString &)> applyUserLevel_;
    std::shared_ptr<db::Recordset> users_;
    Outcome outcome_ = NotRun;
};

} // namespace shell
