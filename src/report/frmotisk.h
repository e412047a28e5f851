#pragma once
// The report printer window "Izpis na tiskalnik": lists the definitions of the report family a
// caller hands over, takes the printer, the orientation, the copies, the page range and the
// left margin, and prints, previews or writes the PDF of the chosen definition.
#include "core/longwork.h"
#include "report/document.h"
#include "report/engine.h"
#include "report/exportrun.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vb {
class Error;
}

namespace report {

// The definition files <folder><family>*.INI (names matched without regard to letter case), in
// ascending order of character codes, at most 61; without the definitions of a longer family
// that another run feeds (report/families.h).
QStringList definitionFamily(const QString &folder, const QString &family);
constexpr int kMaxDefinitions = 61;

// Applies the FONT key of a definition: "x,name,size,styles" (a first token that is not empty
// gives the name in the second) or ",size,styles". Styles are only switched on. A size no number
// holds is error 6 naming the value, the key and the definition `path`; nothing of the key is taken.
void applyFontKey(FontSpec &font, QString value, const QString &path = {});

class frmOTISK : public QWidget {
public:
    // The one window of the program (its fields outlive closing).
    static frmOTISK *instance();
    // Hands a report to the printer and shows it. The printer holds one report at a time: while
    // another report waits in it (the window is open, printing or not), the new one is refused
    // with a message naming the waiting one, which is brought to the front with its parameters
    // as they were; false then. Every caller that prints through the report printer comes here.
    static bool handOver(const ReportRequest &request);
    // The words that refuse a report while `waiting` (its title) waits in the printer.
    static QString waitingMessage(const QString &waiting);
    // Shows the window; the first show after closing loads it, a later one only raises it.
    void Show();
    bool isLoaded() const { return loaded_; }

    void Commandtisk_Click();   // print and close
    void Command2_Click();      // preview
    void Command3_Click();      // fax
    void XGumb_Click();         // spreadsheet
    void Command5_Click();      // CSV file
    void Timer1_Timer();        // a step of the fax program's control
    void CommandCancel_Click(); // close
    void Combotip_Click();      // a definition chosen
    void Comboprt_Click();      // a printer chosen
    void Lezece_Click();
    void Pokoncno_Click();
    // The checks on leaving the page and margin fields.
    void checkFields();
    // The rules applied by every action of the window before it acts: inside the waits of long
    // work begun since the window was handed its report the run is refused in words naming that
    // work; a number a box cannot hold is refused by the box's name, the focus back in it; false
    // then.
    bool boxesAccepted();
    // The chosen definition may be run: it reads none of the elements whose figures the request
    // refuses the user (Handover::figuresRefusal) and no table of cost centres' rows (which the
    // session's restriction would cut to the user's part), or it is refused in those words.
    bool definitionAllowed();
    // False, with a word to the user, when a box refuses its number or the first page asked for
    // comes after the last.
    bool pageRangeAccepted();
    // The word on a margin or an orientation the run refused, with the focus on what to change;
    // false when the run refused neither.
    bool sayRefused(const DocumentRun &run);

    // Hand-over state the window keeps.
    QStringList definitionFiles;
    QString definitionPath;
    FontSpec reportFont;
    RunResult lastResult = RunResult::Done;
    QString lastPdf; // the PDF file written by the last print on the PDF printer
    QString lastExport; // the CSV file written by the last "--->CSV"

    QComboBox *Comboprt = nullptr;
    QRadioButton *Pokoncno = nullptr;
    QRadioButton *Lezece = nullptr;
    QCheckBox *Check1 = nullptr;
    QComboBox *Kopij = nullptr;
    QCheckBox *Chkcop = nullptr;
    QLineEdit *Stranod = nullptr;
    QLineEdit *Strando = nullptr;
    QLineEdit *TLrob = nullptr;
    QGroupBox *frameVrsta = nullptr;
    QComboBox *Combotip = nullptr;
    QLabel *Manjka = nullptr; // names the missing definition file of the family
    QCheckBox *Chkcrta = nullptr;
    QPushButton *Commandtisk = nullptr;
    QPushButton *CommandCancel = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *XGumb = nullptr;
    QPushButton *Command5 = nullptr;
    QTimer *Timer1 = nullptr;
    // A fax run lasts until its key script has been typed into the fax program.
    bool faxRun = false;
    // How long the fax program's window is waited for after printing (ticks of Timer1).
    int faxWindowTicks = 120;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    frmOTISK();
    void build();
    void load();
    void unload();
    void applyOrientation();
    void openCompanyRecord();
    // The run's state with the window's choices; output to `target`.
    void prepareRun(const std::shared_ptr<Surface> &target, const std::shared_ptr<Surface> &printer);
    RunSettings runSettings() const;
    void prepareExport();
    ExportCaller exportCaller() const;
    void runError(const vb::Error &e);
    unsigned long faxForegroundWindow_ = 0;
    bool scriptRunning_ = false;

    bool loaded_ = false;
    bool running_ = false;
    // The long work the window's runs are a part of, taken when the window was loaded with its
    // report: the printout run over a list that handed it the report; not work begun since, nor
    // work whose waits the report was handed over inside of.
    core::PartOfWork partOf_;
    EngineState st_;
};

} // namespace report
