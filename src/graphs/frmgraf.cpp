/*
 * Shows a chart in a maximized window and passes it on to the clipboard, a workbook or the
 * GrafTISK window. The constructor builds the menus, controls and connections and ends in
 * Form_Load, which fills the list of kinds, has the free function RISIgraf draw into GRAPH1 and
 * selects the entry for the kind drawn. From then on the combo box and the check box change GRAPH1
 * directly, and the menu handlers read their data and picture from it.
 */
#include "graphs/frmgraf.h"

#include "platform/fonts/facenames.h"
#include "graphs/layout.h"
#include "graphs/renderer.h"

#include "core/export.h"
#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/office/chartworkbook.h"
#include "platform/office/opener.h"
#include "platform/ui/errorbox.h"
#include "platform/vb/error.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>

namespace graphs {
namespace {

struct TypeEntry {
    const char *caption;
    int code;
};
// The code travels as item data to setChartType, so it has to match the chart's own numbering and
// not the position here: "2D PIE" stands at index 9 but carries 14.
constexpr TypeEntry kTypes[] = {
    {"3D BAR", 0},  {"2D BAR", 1},  {"3D LINE", 2}, {"2D LINE", 3},         {"3D AREA", 4}, {"2D AREA", 5},
    {"3D STEP", 6}, {"2D STEP", 7}, {"3D COMBINATION", 8}, {"2D PIE", 14}, {"2D XY", 16},
};

QAction *entry(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// The chart's data and kind as the workbook takes them.
static office::ChartData workbookData(const chart::ChartView &c)
{
    office::ChartData d;
    switch (c.chartType()) {
    case chart::Line2D:
    case chart::Line3D:
        d.kind = office::ChartKind::Line;
        break;
    case chart::Area2D:
    case chart::Area3D:
        d.kind = office::ChartKind::Area;
        break;
    case chart::Pie2D:
        d.kind = office::ChartKind::Pie;
        break;
    case chart::XY2D:
        d.kind = office::ChartKind::Scatter;
        break;
    // Bars, steps and the combination have no case of their own and become columns. The 3D kinds
    // above share the result of their flat ones.
    default:
        d.kind = office::ChartKind::Column;
    }
    // A title hidden in the chart stays out of the workbook too.
    if (c.textVisible(chart::TextBox::Title))
        d.title = c.text(chart::TextBox::Title);
    d.valueAxisTitle = c.valueAxisTitle();
    // The foot says whose cost centres a limited user's graph sums: the workbook says it too.
    if (c.textVisible(chart::TextBox::Footnote))
        d.footnote = c.text(chart::TextBox::Footnote);
    // The chart counts rows and columns from 1; rows are the points and columns the series.
    for (int r = 1; r <= c.rowCount(); ++r)
        d.pointLabels << c.pointLabel(r);
    for (int s = 1; s <= c.columnCount(); ++s) {
        d.seriesNames << c.seriesName(s);
        std::vector<std::optional<double>> values;
        // Each series gets one entry per row, and an entry may be empty, so values stay in line
        // with pointLabels: three rows give three entries.
        for (int r = 1; r <= c.rowCount(); ++r)
            values.push_back(c.ChartModel::data(s, r));
        d.values.push_back(std::move(values));
    }
    return d;
}

// Returns a reference, so a caller can assign the folder for all windows of this class. While it
// is empty, mnuexcel_Click asks core for one.
QString &FRMGRAF::exportFolder()
{
    static QString folder;
    return folder;
}

FRMGRAF::FRMGRAF(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FRMGRAF"));
    QFont f(fonts::family(QStringLiteral("MS Sans Serif")));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);

    mnuGRAF = menuBar()->addMenu(QStringLiteral("&Graf"));
    mnuGRAF->setObjectName(QStringLiteral("mnuGRAF"));
    mnuGRAFTSIK = entry(mnuGRAF, QStringLiteral("&Tiskaj"), "mnuGRAFTSIK");
    mnufileitem = mnuGRAF->addSeparator();
    mnufileitem->setObjectName(QStringLiteral("mnufileitem"));
    zaprigraf = entry(mnuGRAF, QStringLiteral("&Zapri"), "zaprigraf");
    mnuFileArray = entry(mnuGRAF, QString(), "mnuFileArray");
    mnuFileArray->setVisible(false);
    mnuSettings = menuBar()->addMenu(QStringLiteral("&Prenosi"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    mnuCLIP = entry(mnuSettings, QStringLiteral("&Kopiraj v Clipboard"), "mnuCLIP");
    mnuexcel = entry(mnuSettings, QStringLiteral("Prenesi v &Excel"), "mnuexcel");

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    Frame1 = new QGroupBox(QStringLiteral("Oblika grafa"), central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(grid::toPixelsTruncated(120), 0, grid::toPixelsTruncated(6000), grid::toPixelsTruncated(585));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    grid::place(Combo1, 120, 240, 2400, 315, kRounding);
    chkleg = new QCheckBox(QStringLiteral("Legende"), Frame1);
    chkleg->setObjectName(QStringLiteral("chkleg"));
    // Set before Form_Load, whose first drawing takes the legend's state from this box.
    chkleg->setChecked(true);
    grid::place(chkleg, 2760, 240, 1500, 270, kRounding);
    GRAPH1 = new chart::ChartView(central);
    GRAPH1->setObjectName(QStringLiteral("GRAPH1"));
    // layoutChart reads this y back as the chart's top, so the space kept for Frame1 is decided
    // here.
    GRAPH1->move(0, grid::toPixelsTruncated(600));
    Picture1 = new QLabel(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));

    // activated reports only a choice made by the user. The setCurrentIndex calls in Form_Load do
    // not get here, which is why Form_Load sets the chart type itself.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        GRAPH1->setChartType(Combo1->itemData(i).toInt());
    });
    connect(chkleg, &QCheckBox::clicked, this, [this] { GRAPH1->setLegendVisible(chkleg->isChecked()); });
    connect(mnuCLIP, &QAction::triggered, this, [this] { mnuCLIP_Click(); });
    connect(mnuexcel, &QAction::triggered, this, [this] { mnuexcel_Click(); });
    connect(mnuGRAFTSIK, &QAction::triggered, this, [this] { mnuGRAFTSIK_Click(); });
    connect(zaprigraf, &QAction::triggered, this, [this] { close(); });

    // Has to stay at the end, as it uses Picture1, Combo1, chkleg and GRAPH1.
    Form_Load();
}

FRMGRAF::~FRMGRAF() = default;

void FRMGRAF::Form_Load()
{
    Picture1->setVisible(false);
    resize(grid::toPixelsTruncated(9600), grid::toPixelsTruncated(7200));
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        // Centres the window in the area the desktop leaves free: in 1920 pixels from 0, a window
        // 640 wide starts at 960 - 320 = 640. This is the place it returns to when no longer
        // maximized.
        const QRect r = s->availableGeometry();
        move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
    }
    setWindowTitle(QStringLiteral("GRAF"));
    for (const TypeEntry &t : kTypes)
        Combo1->addItem(QString::fromLatin1(t.caption), t.code);
    RISIgraf();
    // Adding items to an empty combo box makes the first one current. Clearing that lets a drawn
    // kind missing from the list show as no choice.
    Combo1->setCurrentIndex(-1);
    // 0 to 10 covers the eleven entries of kTypes; a longer table needs a higher bound.
    for (int i = 0; i <= 10; ++i) {
        if (Combo1->itemData(i).toInt() == GRAPH1->chartType()) {
            Combo1->setCurrentIndex(i);
            GRAPH1->setChartType(Combo1->itemData(i).toInt());
            break;
        }
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    // Qt holds back resize events of a hidden window until it is shown, so the chart gets a first
    // layout here.
    layoutChart();
}

void FRMGRAF::RISIgraf()
{
    // The graphs:: prefix is needed: inside the class the bare name finds this method, which takes
    // no arguments.
    graphs::RISIgraf(*GRAPH1, chkleg->isChecked(), ChartWindow::FullScreen);
}

void FRMGRAF::layoutChart()
{
    const QWidget *inner = centralWidget();
    const int w = inner->width(), h = inner->height();
    const int top = GRAPH1->y();
    // An inner area of 1000 by 800 with top 60 gives left 25, width 950 and height 740, as the 740
    // left below top is less than 95 percent (760). The outer max keeps the height from going
    // negative in a very low window.
    GRAPH1->setGeometry(int(0.025 * w), top, int(0.95 * w), std::max(0, std::min(int(0.95 * h), h - top)));
}

void FRMGRAF::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutChart();
}

void FRMGRAF::mnuCLIP_Click()
{
    GRAPH1->copyToClipboard();
}

void FRMGRAF::mnuexcel_Click()
{
    // A new workbook with the data, a chart of the same kind and the chart's picture, opened by
    // the desktop; no keystrokes are sent to any window.
    try {
        QString folder = exportFolder();
        if (folder.isEmpty())
            folder = core::usableExportFolder();
        // Neither source gave a folder: the export ends without a file or a message.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The time runs down to milliseconds, so two exports within one second still get different
        // names.
        const QString path = QDir(folder).filePath(
            QStringLiteral("GRAF_%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"))));
        QString error;
        // A false result becomes a vb::Error, so it reaches the same error box as errors thrown by
        // the other calls, and the file is not opened.
        if (!office::writeChartWorkbook(path, workbookData(*GRAPH1), GRAPH1->picture(), &error))
            throw vb::Error(75, QStringLiteral("Excel"), QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(path, error));
        core::openExportedFile(path);
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
}

void FRMGRAF::mnuGRAFTSIK_Click()
{
    // The picture is taken from the chart itself, never through the clipboard.
    Picture1->setGeometry(GRAPH1->geometry());
    // The clipboard receives the chart as well, replacing what it held; the picture kept below
    // does not depend on it.
    GRAPH1->copyToClipboard();
    // Taken before GrafTISK is shown, so picture_ holds the chart as it looks at this click; later
    // changes to GRAPH1 do not alter it.
    picture_ = GRAPH1->picture();
    Picture1->setPixmap(QPixmap::fromImage(picture_));
    shell::WindowRegistry::instance().show(QStringLiteral("GrafTISK"));
}

} // namespace graphs
