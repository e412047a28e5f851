#pragma once
// The main window: firm and OBOL-variant menus, the function menus and picture buttons that
// open every other window, the big label and the tasks list. Its load reads the settings,
// opens the firm's connections and runs the login.
#include "core/registry.h"
#include "platform/vb/error.h"

#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace core {
class CommonDialog;
}

namespace shell {

class TasksGrid;

class AKazalo : public QMainWindow, public core::RegistryHost {
public:
    explicit AKazalo(QWidget *parent = nullptr);
    ~AKazalo() override;

    // The load: every step under its label, each failure shown in the error box and passed
    // over. False when the program ended during it (login cancelled).
    bool Form_Load(const QString &commandLine);

    // Reads the active firm's settings and opens its connections; errors are thrown.
    void odpribaze();
    void ApplyUserLevel(const QString &level);

    // The firm and OBOL-variant switches; false when an open window refused to let go (nothing
    // switched).
    bool mnufirma_Click(int index);
    bool mobol_Click(int index);
    void Form_Activate();
    void Form_Deactivate();
    void Timer1_Timer();

    // Menu entries and buttons by their names.
    QAction *action(const QString &name) const;

    // Controls.
    QLabel *Image1 = nullptr;
    QLabel *Labelarh = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *PISIGUMB = nullptr;
    TasksGrid *Tabela = nullptr;
    QLabel *TabelaCaption = nullptr; // "OPRAVILA" above the grid
    QFrame *Line1 = nullptr;
    QTimer *Timer1 = nullptr;
    core::CommonDialog *Dialog = nullptr; // the common dialog other windows borrow
    QMenu *mnuomenu = nullptr;
    QMenu *prodaja = nullptr;
    QAction *crta1 = nullptr;
    std::array<QAction *, 11> mnufirma{};
    std::array<QAction *, 4> mobol{};

    // RegistryHost
    bool firmMenuVisible() const override;
    void checkFirm(int index) override;
    void setBigLabel(const QString &text, double pointSize) override;
    void setTitle(const QString &title) override;
    void runUpgrade(const QString &upgradeFile) override;
    void hideTasks() override;
    void showTasks(std::shared_ptr<db::Recordset> tasks) override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void buildMenus();
    void buildControls();
    QAction *addEntry(QMenu *menu, const QString &caption, const QString &name,
                      const QString &window = {});
    void openWindow(const QString &name);
    void openObol();
    void openKupci();
    void openCeniki();
    void closeForSwitch(bool all);
    void switchFailed(const std::exception &e);
    void refreshTasks();
    bool stepFailed(const QString &label);
    // The program's end (Datoteka › Konec, the main window's close). Asked while a task works,
    // the windows that stop their work for it close once the work has ended: the end follows
    // the first of them to close.
    void endProgram();
    void endAfterStop(const QList<QPointer<QWidget>> &windows);
    // The end asked while a task holds a database's transaction or long work runs
    // (core/longwork.h): said once, and carried out when none does any more. False when none does.
    bool endAfterTasks();

    QHash<QString, QAction *> actions_;
    bool promptOver_ = false; // a prompt of the program took the activation
    QList<QPointer<QWidget>> endAfter_; // the windows whose closing ends the program
    QTimer endAfterTasks_;
    QList<QPointer<QWidget>> asked_;    // the windows the end asked to let go
    bool watchingCloses_ = false;
};

} // namespace shell
