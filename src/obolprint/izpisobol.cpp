/*
 * Runs the print dialog of the OBOL statement, in a plain and a cumulative form, and turns its
 * choices into report sheets. A print request takes the cost centre list and the grid position
 * from the print source, has the source build the rows, fills a parameter array by position and
 * hands both to the report printer. One sheet is made for the selected centre or for the total, or
 * a series of sheets for a run of centres. When the source shows a plan or a comparison, the
 * request goes to a separate path that prints one sheet. The list is shared with the statement
 * window, so moving it here moves it there as well.
 */
#include "obolprint/izpisobol.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/printwidth.h"
#include "core/tols.h"
#include "obolprint/printsource.h"
#include "obolprint/sheetparams.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/grid/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace obolprint {

namespace {

// Measures are in twips. Frame2 starts disabled to match Option1 being preselected: setChecked
// emits no clicked signal, so Option1_Click does not run during construction.
FrameLayout frameLayout()
{
    FrameLayout l;
    l.formTwips = QSize(4635, 4230);
    l.frame1Height = 3495;
    l.frame2Top = 2040;
    l.frame2Enabled = false;
    l.buttonsTop = 3840;
    l.pickerFromList = true;
    return l;
}

// One dialog per form: index 0 plain, 1 cumulative. A QPointer turns null when its dialog is
// deleted, so the next instance call builds a new one.
QPointer<IzpisObol> loaded[2];

QString field(db::Recordset &rs, const char *name)
{
    // Past either end, and so also in an empty list, the result is an empty text instead of a read
    // without a current row.
    return rs.EOF() || rs.BOF() ? QString() : core::NzString(rs.Fields(QString::fromLatin1(name)).Value());
}

// The bookmarks of the cost centres from the list's current one to `upper` (the current one
// always), read on a clone so that the list stays where it is.
std::vector<vb::Variant> runCentres(db::Recordset &list, const QString &upper)
{
    std::vector<vb::Variant> out;
    const auto walk = list.Clone(db::adLockReadOnly);
    walk->setBookmark(list.Bookmark());
    for (; !walk->EOF(); walk->MoveNext()) {
        // The walk ends at the first code above the upper end, so the list has to be ordered by
        // code. Codes compare as text: with upper "12" the centre "12010" is already beyond it,
        // while "9" sorts after both.
        if (!out.empty() && QString::compare(field(*walk, "nalog"), upper) > 0)
            break;
        out.push_back(walk->Bookmark());
    }
    return out;
}

// Puts the list on a cost centre of the run; false when it is no longer there.
bool placeOn(db::Recordset &list, const vb::Variant &centre)
{
    // A bookmark whose row is gone may raise an error; it becomes false here, so that the run can
    // end with a message.
    try {
        list.setBookmark(centre);
        return !list.EOF() && !list.BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

} // namespace

IzpisObol::IzpisObol(bool cumulative, std::shared_ptr<PrintSource> source)
    : PrintFrame(cumulative ? QStringLiteral("izpisOBOLKUM") : QStringLiteral("izpisOBOL"), QStringLiteral("Izpis OBOLA"),
                 frameLayout(), std::move(source)),
      cumulative_(cumulative)
{
    auto place = [](QWidget *w, int l, int t, int wd, int h) { w->setGeometry(grid::toPixels(QRect(l, t, wd, h))); };
    Label2 = new QLabel(QStringLiteral("Število stroškovnih mest na enem listu:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont plain = font();
    plain.setBold(false);
    Label2->setFont(plain);
    place(Label2, 120, 240, 2775, 255);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Editable, so the text can be something other than the ten entries; Dodaj_Click checks it
    // before use.
    Combo1->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        Combo1->addItem(QString::number(i));
    Combo1->setEditText(QStringLiteral("1"));
    place(Combo1, 3000, 240, 855, 315);
    Option1 = new QRadioButton(QStringLiteral("Izpis za izbrano stroškovno mesto"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    place(Option1, 120, 720, 3975, 255);
    Option1->setChecked(true);
    Option2 = new QRadioButton(QStringLiteral("Skupaj podjetje"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    place(Option2, 120, 1080, 3375, 195);
    Option3 = new QRadioButton(QStringLiteral("Izpis za vsa stroškovna mesta od izbranega do konca"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    place(Option3, 120, 1440, 3975, 375);
    // The long captions in a smaller letter, so that they fit their places.
    QFont small = plain;
    small.setPointSizeF(6.5);
    Label2->setFont(small);
    small.setBold(true);
    small.setPointSizeF(6);
    Option3->setFont(small);
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(Option3, &QRadioButton::clicked, this, [this] { Option3_Click(); });
    finishLoad();
}

// A dialog that is still loaded is reused and keeps its present source when none is passed.
IzpisObol *IzpisObol::instance(bool cumulative, std::shared_ptr<PrintSource> source)
{
    QPointer<IzpisObol> &slot = loaded[cumulative ? 1 : 0];
    if (!slot)
        slot = new IzpisObol(cumulative, source);
    else if (source)
        slot->setSource(std::move(source));
    return slot.data();
}

void IzpisObol::Option1_Click() { Frame2->setEnabled(false); }

void IzpisObol::Option2_Click() { Frame2->hide(); }

// Needs both calls: Option2 hides the frame and Option1 disables it.
void IzpisObol::Option3_Click()
{
    Frame2->show();
    Frame2->setEnabled(true);
}

void IzpisObol::Dodaj_Click()
{
    if (!statementWindowOpen())
        return;
    PrintSource &src = source();
    // Decided before the count is checked, because the comparison sheet does not use it.
    if (src.plan() || src.comparison()) {
        tiskp();
        return;
    }
    if (!checkCount(Combo1->currentText())) {
        Combo1->setFocus();
        return;
    }
    auto list = src.list();
    const bool total = Option2->isChecked();
    // A list past its end gives no column to start from.
    if (!list || (list->BOF() && list->EOF()) || (!total && (list->EOF() || list->BOF()))) {
        QApplication::beep();
        // A list that has rows is put on its last one, so that a second try finds a current row;
        // MoveLast is not called on an empty list.
        if (list && !(list->BOF() && list->EOF()))
            list->MoveLast();
        nalog[0]->setFocus();
        return;
    }
    int n = countOf(Combo1->currentText());
    // The total sets n to 1 below; c keeps the count as entered, and the layout choice gets both.
    const int c = n;
    const Sheet sheet = cumulative_ ? Sheet::StatementCumulative : Sheet::Statement;
    const QString delitev = core::settings().delitevVariant;
    if (total) {
        n = 1;
        list->MoveLast();
        src.setGridCol(src.gridCols() - 1);
        nalog[1]->setEditText(QStringLiteral("SKUPAJ"));
    }
    auto upper = [this] { return nalog[1]->currentText(); };
    // The cost centres a run from the selected one to the upper end prints are fixed when it
    // starts (bookmarks read on a clone of the list): while the report printer shows a sheet the
    // user may click in the window's list, which moves the list, not the run.
    const std::vector<vb::Variant> centres =
        Option3->isChecked() && !total ? runCentres(*list, upper()) : std::vector<vb::Variant>{};
    size_t at = 0;
    // Cumulative sheets also carry the centre's name in two halves, at 20+k and 40+k. The captions
    // lie at 4+k, so a count above 16 would write captions over the first halves.
    auto describe = [this](std::vector<vb::Variant> &p, int k, QString opis) {
        if (!cumulative_)
            return;
        QString l1, l2;
        core::SplitNameInTwo(opis, l1, l2);
        p[size_t(20 + k)] = l1;
        p[size_t(40 + k)] = l2;
    };
    for (;;) {
        if (at > 0) {
            // Each further sheet from its own cost centre: the list is put back on it.
            if (src.list() != list || !placeOn(*list, centres[at])) {
                ui::prompter().msgBox(QStringLiteral("Izpis je bil končan predčasno: natisnjenih je %1 od %2 stroškovnih "
                                                     "mest, ker se je seznam stroškovnih mest v oknu medtem zamenjal.")
                                          .arg(at)
                                          .arg(centres.size()),
                                      ui::vbOKOnly | ui::vbExclamation, windowTitle());
                break;
            }
        }
        const bool onTotal = src.gridCol() == src.gridCols() - 1;
        src.kreiraj_RS(n, upper());
        // Sized for the highest index used: with n = 3 a plain sheet has 8 elements, captions at 5
        // to 7; a cumulative one has 68, with the name halves at 21 to 23 and 41 to 43.
        std::vector<vb::Variant> p(size_t(n + (cumulative_ ? 64 : 4) + 1));
        const bool totalSheet = n == 1 && onTotal;
        // Starts at 1 so that the run advances after each sheet, also when n is 1 and the loop
        // over columns is not entered.
        int sheetCentres = 1; // how many of the run's cost centres the sheet prints
        if (totalSheet) {
            p[1] = core::PadToPrinterWidth(QStringLiteral("SKUPAJ"), 20);
            Frame2->hide();
        } else {
            p[1] = nameEntry(field(*list, "nalog"), field(*list, "Opis"));
            Frame2->show();
        }
        p[0] = periodHeader(src.datumod(), src.datumdo());
        p[3] = vb::Variant::lng(n + 2);
        if (n == 1) {
            if (total) {
                p[5] = totalCaption();
            } else {
                p[5] = columnCaption(field(*list, "nalog"));
                describe(p, 1, field(*list, "Opis"));
            }
        } else {
            for (int k = 1; k <= n; ++k) {
                if (list->EOF() || QString::compare(field(*list, "nalog"), upper()) > 0)
                    break;
                // Keeps the last sheet within the fixed run: with 7 centres and n = 3 the sheets
                // print 3, 3 and 1.
                if (!centres.empty() && at + size_t(k) > centres.size())
                    break;
                sheetCentres = k;
                const QString code = field(*list, "nalog"), opis = field(*list, "Opis");
                // Names stand two to a line: an even k follows after tabs, an odd one begins a new
                // line.
                if (k > 1)
                    p[1] = p[1].toString() + (k % 2 == 0 ? QStringLiteral("\t\t") : QStringLiteral("\r\n")) +
                           nameEntry(code, opis);
                p[size_t(4 + k)] = columnCaption(code);
                describe(p, k, opis);
                list->MoveNext();
            }
        }
        p[2] = vb::Variant::integer(int16_t(layoutNumber(n, sheet, delitev, c)));
        // Another report still waiting in the printer: the dialog stays for a later try.
        if (!handOver(QStringLiteral("POR_OBOL1"), std::move(p), src.Rs0(), n > 5))
            return;
        if (Option1->isChecked())
            break;
        // Another sheet is built only after this wait succeeds; a failed wait ends the run but
        // still unloads the dialog.
        if (!waitForReportPrinter())
            break;
        // The total column is printed once, whichever mode asked for it.
        if (onTotal && !total)
            break;
        if (!centres.empty()) {
            // Advances by the centres printed, not by the list's position, which the user may have
            // changed during the wait.
            at += size_t(sheetCentres);
            if (at >= centres.size())
                break;
            continue;
        }
        if (n == 1)
            list->MoveNext();
        // The total ends here after its one sheet: the list stood on its last row, the step above
        // took it past the end, and it is put back.
        if (list->EOF()) {
            list->MoveLast();
            break;
        }
        if (QString::compare(field(*list, "nalog"), upper()) > 0)
            break;
    }
    unloadAfterRun();
}

// Prints only the centre the list stands on; neither the three options nor the count is read. The
// source's rows are built before Rs0 is fetched for the printer.
void IzpisObol::tiskp()
{
    if (!statementWindowOpen())
        return;
    PrintSource &src = source();
    auto list = src.list();
    if (!list || list->EOF() || list->BOF()) {
        QApplication::beep();
        if (list && !(list->BOF() && list->EOF()))
            list->MoveLast();
        nalog[0]->setFocus();
        return;
    }
    src.kreiraj_RSP();
    ComparisonInput in;
    in.cumulative = cumulative_;
    in.primerjava = src.comparison();
    in.plan = src.plan();
    in.od = src.datumod();
    in.dd = src.datumdo();
    in.odP = src.datumodP();
    in.ddP = src.datumdop();
    in.heading = nameEntry(field(*list, "nalog"), field(*list, "Opis"));
    // Filled by comparisonParams and then used for the same more-than-five test that the column
    // count gets in Dodaj_Click.
    double v = 0;
    auto p = comparisonParams(in, v);
    // When the printer does not take the report, the dialog stays loaded for another try.
    if (handOver(QStringLiteral("POR_OBOLP"), std::move(p), src.Rs0(), v > 5))
        unloadAfterRun();
}

} // namespace obolprint
