#pragma once
// The full-screen chart: the graph definition drawn once, when the window loads; the chart type
// and the legend can be changed; the chart can be copied, handed to the spreadsheet program
// (an .xlsx opened by the desktop) and printed.
#include <QImage>
#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;

namespace chart {
class ChartView;
}

namespace graphs {

class FRMGRAF : public QMainWindow {
public:
    explicit FRMGRAF(QWidget *parent = nullptr);
    ~FRMGRAF() override;

    void RISIgraf();

    // Menu entries.
    void mnuCLIP_Click();
    void mnuexcel_Click();
    void mnuGRAFTSIK_Click();

    // The chart's picture kept for printing ("&Tiskaj" puts it there).
    QImage picture() const { return picture_; }

    // The folder the workbooks are written to (the system's temporary folder unless set).
    static QString &exportFolder();

    QGroupBox *Frame1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QCheckBox *chkleg = nullptr;
    chart::ChartView *GRAPH1 = nullptr;
    QLabel *Picture1 = nullptr;
    QMenu *mnuGRAF = nullptr;
    QMenu *mnuSettings = nullptr;
    QAction *mnuGRAFTSIK = nullptr, *mnufileitem = nullptr, *zaprigraf = nullptr, *mnuFileArray = nullptr;
    QAction *mnuCLIP = nullptr, *mnuexcel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load();
    void layoutChart();
    QImage picture_;
};

} // namespace graphs
