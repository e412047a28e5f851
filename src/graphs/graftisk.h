#pragma once
// Printing the full-screen chart on one page: the printer and its orientation, and the top
// margin, height and width of the picture in millimetres, with a small preview of the page.
// The printer and orientation chosen stay the program's for every later printout.
#include <QDialog>
#include <QImage>
#include <QSize>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace graphs {

class GrafTISK : public QDialog {
public:
    // Takes the chart's picture and size (twips) from the open full-screen chart window.
    explicit GrafTISK(QWidget *parent = nullptr);
    // The same with the picture and size given.
    GrafTISK(const QImage &picture, QSize chartTwips, QWidget *parent = nullptr);
    ~GrafTISK() override;

    void setprinter();
    void prikaz();

    void Commandtisk_Click();
    void Pokoncno_Click();
    void Lezece_Click();
    // The check of the top margin when its box is left; false keeps the focus there.
    bool TextTOP_Validate();
    // The rules of the dialog's boxes, applied by the print before it prints: false, with the
    // refusal shown and the focus in the box, when a box holds a value it refuses.
    bool boxesAccepted();

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QComboBox *Comboprt = nullptr;
    QRadioButton *Pokoncno = nullptr, *Lezece = nullptr;
    QLineEdit *TextTOP = nullptr, *TextDY = nullptr, *TextDX = nullptr;
    QScrollBar *VScrollTOP = nullptr, *VScrollDY = nullptr, *VScrollDX = nullptr;
    QPushButton *Commandtisk = nullptr, *CommandCancel = nullptr;
    QLabel *Picture1 = nullptr; // the preview page
    QLabel *ImageGRAF = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void Form_Load();
    void scrollLimits();

    QImage picture_;
    QSize chartTwips_;
};

} // namespace graphs
