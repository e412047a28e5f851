#pragma once
// The splash window "Vizitka": its one-shot timer starts the program (first-run setup, the main
// window's load with the login, then the main window shown); afterwards it stays hidden and
// serves as the about box.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace shell {

class AKazalo;

class FormVizitka : public QWidget {
public:
    // `commandLine`: the program's arguments as one text (the settings file's name first).
    explicit FormVizitka(const QString &commandLine = {}, QWidget *parent = nullptr);
    ~FormVizitka() override;

    // The splash of the process (the first one created), or nullptr.
    static FormVizitka *instance();
    // The about box: the splash shown again with its timer off.
    static void showAbout();

    // The start-up run by the first tick.
    void Timer1_Timer();
    AKazalo *mainWindow() const { return main_; }

    QTimer *Timer1;
    QLabel *Label3; // version
    QPushButton *OK;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString commandLine_;
    AKazalo *main_ = nullptr;
};

// The program's version as "major.minor.revision".
QString programVersion();

} // namespace shell
