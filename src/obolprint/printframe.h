#pragma once
// The frame of the statement print dialogs: the range of cost centres (two code fields with
// their descriptions), the picker under a code field, the validation of a typed code, the keys
// of the form, the cancel button, and the hand-over to the report printer with the wait while
// it is open. Each dialog adds its own controls and its "&V redu".
//
// The code fields are the combo boxes "nalog_0" (from) and "nalog_1" (to) with the labels
// "Nalopis_0" and "Nalopis_1".
//
// A run (from "&V redu" to its end) is not re-entered: "&V redu" is disabled meanwhile, and
// "&Prekliči" or closing the dialog during a run only asks the run to end after its current
// wait; the dialog closes then.
#include "platform/vb/variant.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace db {
class Recordset;
}

namespace obolprint {

class PrintSource;

struct FrameLayout {
    QSize formTwips;           // the form's size
    int frame2Top = 0;         // Frame2 inside Frame1
    int frame1Height = 0;
    bool frame2Enabled = true; // at load
    int buttonsTop = 0;
    int preklicLeft = 2400;
    bool pickerFromList = true; // the window's list, or every cost centre of NALOGI
    bool findNalog = false;     // lookup by FindNalog
};

class PrintFrame : public QWidget {
public:
    PrintFrame(const QString &name, const QString &caption, const FrameLayout &layout,
               std::shared_ptr<PrintSource> source);
    ~PrintFrame() override;

    // The opening window: the print sources of its list, grid and fields.
    PrintSource &source() const { return *source_; }
    void setSource(std::shared_ptr<PrintSource> source);

    void nalog_Validate(int index, bool &cancel);
    void nalog_DropDown(int index);
    void Preklici_Click();

    // How long the waits for the report printer sleep between looks (1000 ms; tests less).
    static void setWaitInterval(int ms);

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr;
    QComboBox *nalog[2] = {nullptr, nullptr};
    QLabel *Nalopis[2] = {nullptr, nullptr};
    QPushButton *Preklici = nullptr, *Dodaj = nullptr;

    bool running() const { return running_; }

protected:
    // The dialog's own "&V redu".
    virtual void Dodaj_Click() = 0;
    // Call at the end of a dialog's construction: keys of the form for every control.
    void finishLoad();
    // Hands a sheet to the report printer and shows it; `wide` selects "Ležeče". A sheet of
    // the statement hides the fax button; `onOwnPage` (the fixed-layout report) keeps it and
    // starts every record on a page of its own. False when the printer still holds another
    // report (the user has been told): nothing is handed over then.
    bool handOver(const QString &report, std::vector<vb::Variant> params, std::shared_ptr<db::Recordset> rs,
                  bool wide, bool onOwnPage = false);
    // Waits while the report printer is open. False when the run must end: cancelled by the
    // user, or the window that opened the dialog is gone.
    bool waitForReportPrinter();
    // Runs "&V redu" with the run guard; errors show the error box and leave the dialog open.
    void runGuarded(const std::function<void()> &run);
    // The dialogs that print the statement a window shows (its list, grid and print recordsets)
    // print nothing without one: a dialog opened without a window (from the main window), or
    // whose window has been closed, says so. False then.
    bool statementWindowOpen();
    // Ends the run by closing the dialog (a cancel asked for during the run included).
    void unloadAfterRun();
    bool cancelRequested() const { return cancel_; }
    bool isUpper(int index) const { return index == 1; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFrame(const QString &caption);
    bool lookUp(const QString &code, QString &opis);
    void onFocusChanged(QWidget *old, QWidget *now);
    // The range fields in use hold nothing but the user's cost centres (a refusal is shown).
    bool rangeAccepted();
    int indexOf(const QObject *o) const;

    FrameLayout layout_;
    std::shared_ptr<PrintSource> source_;
    std::shared_ptr<db::Recordset> picker_;
    std::shared_ptr<db::Recordset> lookup_;
    bool running_ = false;
    bool cancel_ = false;
    bool closing_ = false;
};

// The one loaded instance of a dialog by its name, created with `make` when none is loaded.
template <class T>
T *dialogInstance(QPointer<T> &slot, const std::function<T *()> &make)
{
    if (!slot)
        slot = make();
    return slot.data();
}

} // namespace obolprint
