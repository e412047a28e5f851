#pragma once
// The grid printer "Izpis na tiskalnik": a list window hands it its grid and a copy of its
// recordset; the user chooses the printer, the orientation and the font, edits the title and
// prints the list as a table. The choice of printer and orientation stays with the program's
// printer afterwards.
#include "dialogs/frmtisk_print.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dialogs {

// What a list hands the grid printer before it shows it.
struct GridPrintTargets {
    QPointer<grid::DataGrid> printGrid;
    std::shared_ptr<db::Recordset> printRecordset;
    // The list window the rows come from and its caption: the grid printer closes with it, and
    // never prints for a list that is gone.
    QPointer<QWidget> listWindow;
    QString listCaption;
    bool listClosed = false;
};
GridPrintTargets &printTargets();

class frmTISK : public QWidget {
public:
    // The one window, loaded on first use.
    static frmTISK *instance();
    static bool isLoaded();

    // The procedures of the print command.
    void SETFONT();
    void PostaviSirine();
    void glava();
    void PisiVrstico();
    // "Pisava": the font dialog, preset with the chosen font.
    void Command1_Click();
    // "Tiskaj".
    void Commandtisk_Click();

    // The title: the text of Naslov (it may hold line breaks).
    QString naslov() const;
    void setNaslov(const QString &text);

    GridPrintState &state() { return state_; }

    QComboBox *Comboprt = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Pokoncno = nullptr;
    QRadioButton *Lezece = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Commandtisk = nullptr;
    QPushButton *CommandCancel = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *Naslov = nullptr;
    QLabel *lblTiskalniki = nullptr; // says why only the PDF printer is offered

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmTISK();
    ~frmTISK() override;
    void Form_Load();
    void Comboprt_Click();
    GridPrinter printer();

    GridPrintState state_;
    static QPointer<frmTISK> loaded_;
};

// A list window's print command: the grid and a copy of the recordset with its filter and
// sort go to the grid printer, the title is the window's caption (with three blanks and the
// filter when the list is filtered), and the grid printer is shown (landscape when asked).
frmTISK *printList(grid::DataGrid *grid, const std::shared_ptr<db::Recordset> &rs,
                   const QString &caption, bool landscape = false);

} // namespace dialogs
