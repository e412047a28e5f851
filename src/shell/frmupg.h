#pragma once
// The upgrade window "POSODOBITEV PODATKOVNIH BAZ": when the start-up finds an upgrade file of
// the own database (ZEV.upg, an empty database in the new schema) in the working folder, this
// modal window copies the rows of every own table into it, compacts it and puts it in place of
// the own database, which is kept with the extension .OLD.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace db {
class Connection;
class ExclusiveFileUse;
}

namespace shell {

class FRMupg : public QDialog {
public:
    explicit FRMupg(QWidget *parent = nullptr);
    ~FRMupg() override;

    // Set by the start-up before the window is shown: the upgrade file's name as found in the
    // working folder, and the own database's connection (cnZev itself).
    QString imedat;
    std::shared_ptr<db::Connection> cn;

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label4;
    QLabel *Lbstatus;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The upgrade run. Reports its own errors; afterwards cnZev and cnZevShape are open again
    // (on the new database when the run completed, on the old one otherwise).
    void upgrade();
    bool isRunning() const { return running_; }

    // The pause before the backup copy and before the rename that swap the files (1000 ms).
    static void setRenamePause(int milliseconds);
    // Called as the run reaches each of its stages ("kopija", "tabele", "stiskanje",
    // "varnostna kopija", "zamenjava"): for tests that end the program at that point.
    static void setStageHook(std::function<void(const QString &stage)> hook);

protected:
    bool event(QEvent *e) override;
    // While the upgrade runs the window cannot be closed (window events run between tables).
    void done(int result) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool running_ = false;
    // Held from the exclusive open to the end of the swap: no other user opens the database.
    std::unique_ptr<db::ExclusiveFileUse> use_;
    void run();
    void setStatus(const QString &text);
    // Step 10 and the reopening: swaps the own database and the working copy.
    void swapFiles(const QString &ownFile, const QString &backup, const QString &workingCopy,
                   const QString &upgradeFile);
};

// What the start-up does with a pending upgrade file: loads FRMupg, sets imedat, lets pending
// window events run once, sets cn to cnZev and shows the window modally (shell::runModal).
void showFRMupg(const QString &upgradeFile);

// Installs the first-run setup (Prvic), the upgrade window (showFRMupg) and the maintenance
// command (hides the main window's tasks grid "Tabela" while core::maintainOwnDatabase runs,
// shows it again and tells the user when the database was compacted) as the shell's hooks.
void installUpgradeHooks();

} // namespace shell
