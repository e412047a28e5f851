#pragma once
// The screen preview "Zaslonski pregled": shows the pages a preview run recorded, page by
// page, at a zoom (several pages at once at 50 % and 25 %), scrolls them, copies the page shown
// to the clipboard and prints the page shown or the whole document on a chosen printer by
// replaying the recorded entries. The window is modeless; closing it asks a run still drawing
// into it to stop. What it shows lives in the preview page list and in a canvas shared with the
// run, so both outlive the window.
#include "core/longwork.h"
#include "report/engine.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace report {

class PrinterSurface;

// A picture box that keeps its drawing: shows the image of a picture surface.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setSurface(std::shared_ptr<PrinterSurface> surface);
    const QImage &image() const;
    // Takes the size of the picture and repaints.
    void refresh();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    std::shared_ptr<PrinterSurface> surface_;
};

class Zaslon : public QWidget {
public:
    explicit Zaslon(QWidget *parent = nullptr);
    ~Zaslon() override;

    // The loaded window, or nullptr; load() loads it when needed.
    static Zaslon *current();
    static Zaslon *load();

    // Landscape: set before the run; the printer's orientation and the 50 % layout.
    bool Lezece = false;

    // --- for the report printer ---
    // The canvas a preview run draws on (Picture1) and counts its pages on.
    std::shared_ptr<PreviewCanvas> canvas() const { return canvas_; }
    // A new run: no pages yet.
    void startRun();
    // The run has ended: page 1 shown at the zoom chosen.
    void showFirstPage();
    // The printers offered, and the one chosen (the list is filled anew).
    void setPrinters(const QStringList &names, int current);

    // --- the window's own operations ---
    void Combo1_Click();
    void pokazistran(int s);
    void pokaziZOOMstran(int s, double F);
    void gukaz(Surface &o, int s, int i);
    void gukaz_ZOOM(Surface &o, int s, int i, double F);
    void Command1_Click();   // print the page shown
    void Command2_Click();   // print every page
    void Toolbar1_ButtonClick(const QString &description);

    // State noted at the first display at 100 %.
    double pageWidth100 = 0, pageHeight100 = 0, pageScaleWidth100 = 0, pageScaleHeight100 = 0;
    bool firstShow = true;
    bool zoomed = false;

    // Controls.
    QWidget *tpict = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QScrollBar *Strani = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Comboprt = nullptr;
    QPushButton *Command2 = nullptr;
    QToolButton *Command1 = nullptr;
    QComboBox *vsc = nullptr;
    PictureBox *Picture1 = nullptr;
    QScrollBar *HS = nullptr;
    QScrollBar *VS = nullptr;

    Surface &picture() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void canvasChanged();
    void sizeToPage();
    void stranChanged(int value);
    void placePicture();
    void layoutWindow();
    void pictureResized();
    void printPages(bool all);
    void drawOnOP(int s, double F, double x, double y);
    double zoomFactor() const;

    std::shared_ptr<PreviewCanvas> canvas_;
    std::shared_ptr<PrinterSurface> picture_;
    std::unique_ptr<PrinterSurface> op_;
    QSize lastPictureSize_;
    bool sizedToPage_ = false;
    // The last long work begun when the window's pages began to be made (core::longWorkSerial): work
    // begun up to it is work the preview is a part of, not work its prints must wait for.
    core::WorkSerial runSerial_{};
};

} // namespace report
