/*
 * Supplies what the request windows on stock data share: the hold on the stock database, code
 * ranges checked against lookup tables, price options, the document-kind block and the hand-over
 * to the printer. A derived constructor calls the add functions, which keep pointers to its lookup
 * pairs and install callbacks, and then opens the pairs. From then on prepare sets up a box's list
 * for the typed text, and validate runs checkRange. The current row of warehouses_.keyed is shared
 * state: checkRange moves it and postavitip reads the price type from it.
 */
#include "sales_reports/salesrequestwindow.h"

#include "sales_reports/pickers.h"
#include "sales_reports/rekapizd.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/stockconnection.h"
#include "core/tols.h"
#include "ledger_reports/lookups.h"
#include "ledger_reports/pickerqueries.h"
#include "platform/db/recordset.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/vb/error.h"
#include "report/frmotisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace sales_reports {

using ledger_reports::filled;

SalesRequestWindow::SalesRequestWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips)
    : RequestWindow(name, caption, widthTwips, heightTwips)
{
    // An error is shown and not passed on, so the window still gets built. hold_ then stays null,
    // and stockOpen() tells the derived constructor to leave the stock lookups unopened.
    try {
        hold_ = std::make_unique<StockHold>();
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
}

SalesRequestWindow::~SalesRequestWindow() = default;

LookupPair consumptionKindPair()
{
    const auto &c = core::connections();
    return ledger_reports::openLookupPair(c.cnGax, c.sqlGax,
                                          QStringLiteral("Select sifra AS Šifra ,  Opis , Zadnji FROM porabe "),
                                          QStringLiteral("porabe"), QStringLiteral("porabe"), QStringLiteral("sifra"),
                                          QStringLiteral("Šifra"), QStringLiteral("Opis"), QStringLiteral("Opis"));
}

// postavitip takes TipCENE from the keyed recordset of this pair, not from the list, whose select
// carries just Skl and Opis.
LookupPair warehousePair()
{
    const auto &c = core::connections();
    return ledger_reports::openLookupPair(c.cnGax, c.sqlGax, QStringLiteral("Select Skl ,  Opis  FROM sifsklad "),
                                          QStringLiteral("sifsklad"), QStringLiteral("skl"), QStringLiteral("Skl"),
                                          QStringLiteral("skl"), QStringLiteral("Opis"), QStringLiteral("Opis"));
}

// The column names matter beyond display: articlePickerQuery filters and sorts on Šifra, Koda and
// naziv, so the select has to deliver them under these names.
LookupPair articlePair()
{
    const auto &c = core::connections();
    return ledger_reports::openLookupPair(c.cnGax, c.sqlGax,
                                          QStringLiteral("Select Ident as Šifra, Naziv, Klas, Emer, Koda from katalog"),
                                          QStringLiteral("katalog"), QStringLiteral("Ident"), QStringLiteral("Ident"),
                                          QStringLiteral("Šifra"), QStringLiteral("Naziv"), QStringLiteral("naziv"));
}

LookupPair tariffPair()
{
    const auto &c = core::connections();
    return ledger_reports::openLookupPair(c.cnGax, c.sqlGax, QStringLiteral("Select Tarifa,  Opis , Davek FROM davki"),
                                          QStringLiteral("davki"), QStringLiteral("Tarifa"), QStringLiteral("Tarifa"),
                                          QStringLiteral("Tarifa"), QStringLiteral("Opis"), QStringLiteral("Opis"));
}

// Klas is renamed to Klasifikacija, the name a goods-group range must pass to addRange as its sort
// and search column.
LookupPair goodsGroupPair()
{
    const auto &c = core::connections();
    return ledger_reports::openLookupPair(c.cnGax, c.sqlGax,
                                          QStringLiteral("Select Klas As Klasifikacija,  Opis FROM klasif"),
                                          QStringLiteral("klasif"), QStringLiteral("Klas"), QStringLiteral("Klas"),
                                          QStringLiteral("Klasifikacija"), QStringLiteral("Opis"), QStringLiteral("Opis"));
}

// Makes an ordinary range and then replaces prepare on both boxes, so the article list is filtered
// where other lists are merely positioned. The empty column names are harmless because the
// callback that captured them is overwritten here. The check by checkRange stays in force.
SalesRequestWindow::Range SalesRequestWindow::addArticles(QWidget *parent, LookupPair *pair, int left, int top,
                                                          int width, int labelLeft, int labelWidth, int rowStep)
{
    Range r = addRange(parent, QStringLiteral("Artikli"), QStringLiteral("artiklinaz"), pair, left, top, width,
                       labelLeft, labelWidth, rowStep, false, QString(), QString());
    for (CodeField *f : r.box) {
        f->prepare = [](db::Recordset &list, const QString &typed) {
            ledger_reports::applyQuery(list, articlePickerQuery(typed));
        };
    }
    return r;
}

// Box i sits at top + i * rowStep, so 270 with a step of 360 puts the boxes at 270 and 630. Both
// share one lookup pair, which has to outlive them.
SalesRequestWindow::Range SalesRequestWindow::addRange(QWidget *parent, const QString &name, const QString &labelName,
                                                       LookupPair *pair, int left, int top, int width, int labelLeft,
                                                       int labelWidth, int rowStep, bool warehouse,
                                                       const QString &positionColumn, const QString &findColumn)
{
    Range r;
    for (int i = 0; i < 2; ++i) {
        r.box[i] = &addCode(parent, QStringLiteral("%1(%2)").arg(name).arg(i),
                            QStringLiteral("%1(%2)").arg(labelName).arg(i), CodeKind::Other, pair, left,
                            top + i * rowStep, width, labelLeft, labelWidth);
        // Moves to the first code not below the typed text and leaves the whole list in place, so
        // earlier codes can still be reached. The column names are captured by value because the
        // callback runs long after addRange has returned.
        r.box[i]->prepare = [positionColumn, findColumn](db::Recordset &list, const QString &text) {
            list.setFilter(QString());
            list.setSort(positionColumn);
            // EOF and BOF together mean an empty list, with no row to move to.
            if (list.EOF() && list.BOF())
                return;
            list.MoveFirst();
            // Find searches from the current row on, hence the move to the first row before it. If
            // no code is that high it ends at EOF, and the list goes back to its start.
            list.Find(QStringLiteral("%1 >='%2' ").arg(findColumn, ledger_reports::sqlText(text.trimmed())));
            if (list.EOF())
                list.MoveFirst();
        };
        r.box[i]->maxhExtra = -300;
    }
    // The upper box opens once checkRange has found the lower code.
    r.box[1]->combo->setEnabled(false);
    // r is a local holding two pointers, so it is captured by value; a reference would dangle
    // after the return.
    for (int i = 0; i < 2; ++i)
        r.box[i]->combo->validate = [this, r, i, warehouse] { return checkRange(r, i, warehouse); };
    return r;
}

// Returns false to refuse the text of box i. Codes need to exist in the keyed table, and the upper
// one may not sort before the lower as text: with "9" below, "10" is refused, because "1" comes
// before "9".
bool SalesRequestWindow::checkRange(Range r, int i, bool warehouse)
{
    CodeField &f = *r.box[i];
    const QString text = f.combo->currentText();
    // An empty box is accepted. Emptying either box also empties the upper one, and emptying the
    // lower one disables the upper, so a range never keeps an upper end without a lower.
    if (!filled(text)) {
        r.box[1]->combo->setEditText(QString());
        if (r.box[1]->label)
            r.box[1]->label->clear();
        if (i == 0) {
            if (f.label)
                f.label->clear();
            r.box[1]->combo->setEnabled(false);
        }
        if (warehouse)
            postavitip();
        return true;
    }
    // With no table to search, as when the stock database did not open, the text is accepted
    // unchecked.
    if (!f.pair || !f.pair->keyed)
        return true;
    bool found = false;
    try {
        // A successful seek leaves the table on the found row; the description below and the price
        // type in postavitip are both read from there.
        found = core::SeekEqual(*f.pair->keyed, core::SeekKey(text));
    } catch (const vb::Error &e) {
        // The text is accepted after a failed lookup, so the error does not keep the user in the
        // box.
        ui::showErrorBox(e);
        return true;
    }
    if (!found)
        return false;
    if (f.label)
        f.label->setText(core::NzString(f.pair->keyed->Fields(f.pair->descColumn).Value()));
    if (i == 0)
        r.box[1]->combo->setEnabled(true);
    // Codes compare as text, character code by character code.
    if (i == 1 && text < r.box[0]->combo->currentText())
        return false;
    // Has to come after the seek, since postavitip reads whatever row the table stands on.
    if (warehouse)
        postavitip();
    return true;
}

// A single box without a partner, so no range check is installed here. prepare filters the list
// through costCentrePickerQuery.
ledger_reports::RequestWindow::CodeField &SalesRequestWindow::addCostCentre(QWidget *parent, const QString &name,
                                                            const QString &labelName, LookupPair *pair, int left,
                                                            int top, int width, int labelLeft, int labelWidth)
{
    CodeField &f = addCode(parent, name, labelName, CodeKind::Other, pair, left, top, width, labelLeft, labelWidth);
    f.userCentres = true;
    f.prepare = [](db::Recordset &list, const QString &text) {
        ledger_reports::applyQuery(list, costCentrePickerQuery(text));
    };
    return f;
}

// The order average, LIFO, FIFO is relied on by priceType() and postavitip(), which go by index.
void SalesRequestWindow::addPriceOptions(QWidget *parent, int left, int top, int step)
{
    static const char *const captions[] = {"Poprečna", "LIFO", "FIFO"};
    for (int i = 0; i < 3; ++i)
        Optc[i] = addOption(parent, QStringLiteral("Optc(%1)").arg(i), QString::fromUtf8(captions[i]), left,
                            top + i * step, 1200);
    Optc[0]->setChecked(true);
}

void SalesRequestWindow::postavitip()
{
    // The three options are created together, so testing the first is enough to tell a window that
    // has none.
    if (!Optc[0] || !warehouses_.keyed)
        return;
    db::Recordset &rs = *warehouses_.keyed;
    // State 1 is an open recordset. Without a current row there is no price type to read, and the
    // chosen option stays.
    if (rs.State() != 1 || rs.EOF() || rs.BOF())
        return;
    const vb::Variant v = rs.Fields(QStringLiteral("TipCENE")).Value();
    const QString t = core::NzString(v);
    // "N" selects LIFO and "F" FIFO; any other value selects the average price.
    if (t == QLatin1String("N"))
        Optc[1]->setChecked(true);
    else if (t == QLatin1String("F"))
        Optc[2]->setChecked(true);
    else
        Optc[0]->setChecked(true);
}

void SalesRequestWindow::addDocumentKinds(QWidget *parent)
{
    Check3 = addCheck(parent, QStringLiteral("Check3"), QStringLiteral("IZD"), 120, 270, 700);
    addLabel(parent, QStringLiteral("Od:"), 840, 270, 350);
    Stevod = addText(parent, QStringLiteral("Stevod"), 1200, 240, 900, true);
    addLabel(parent, QStringLiteral("Do:"), 2200, 270, 350);
    Stevdo = addText(parent, QStringLiteral("Stevdo"), 2560, 240, 900, true);
    Check4 = addCheck(parent, QStringLiteral("Check4"), QStringLiteral("BLAGAJNA"), 120, 660, 1300);
    // This combo is made directly and not through an add function, so its rectangle is converted
    // from twips here.
    Blagajna = new QComboBox(parent);
    Blagajna->setObjectName(QStringLiteral("Blagajna"));
    Blagajna->setEditable(true);
    Blagajna->setGeometry(grid::toPixels(QRect(1440, 630, 1200, 315)));
    for (QLineEdit *e : {Stevod, Stevdo}) {
        watchDocumentNumber(e);
        // Entering a number switches IZD on, because appendDocumentKinds ignores the numbers while
        // izd is off. Clearing the box does not switch it off again.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->text().isEmpty() && acceptableDocumentNumber(e->text()))
                Check3->setChecked(true);
        });
    }
    // Naming one register switches the register documents on for the same reason; "<VSE>" or an
    // empty text leaves Check4 as it was.
    connect(Blagajna->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString t = Blagajna->currentText();
        if (!t.isEmpty() && t != QLatin1String("<VSE>"))
            Check4->setChecked(true);
    });
}

void SalesRequestWindow::watchDocumentNumber(QLineEdit *e)
{
    // A document number is a whole number: anything else is refused like a bad date, when the box
    // is left and before "V redu" acts.
    e->installEventFilter(this);
    // Marks the box for eventFilter, which handles its focus rule only for objects carrying this
    // property.
    e->setProperty("documentNumber", true);
    // The rule returns false to refuse, after putting the focus back and selecting the text so
    // that typing replaces it.
    addBoxRule(e, [e] {
        if (acceptableDocumentNumber(e->text()))
            return true;
        ledger_reports::beep();
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        return false;
    });
}

bool SalesRequestWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched->property("documentNumber").toBool()) {
        auto *e = static_cast<QLineEdit *>(watched);
        // Focus moving to a widget whose CausesValidation property is false is let through, so a
        // wrong number does not stand in the way of cancelling. A target without that property is
        // checked like any other.
        const QWidget *target = QApplication::focusWidget();
        const bool toCancel = target && target->property("CausesValidation").isValid() &&
                              !target->property("CausesValidation").toBool();
        if (!toCancel && isVisible() && !acceptableDocumentNumber(e->text())) {
            ledger_reports::beep();
            QPointer<QLineEdit> box(e);
            // The focus is set back from a zero timer, after the running focus change has
            // finished, as setting it inside FocusOut would interfere with that change. The
            // QPointer covers a box deleted before the timer fires.
            QTimer::singleShot(0, this, [box] {
                if (box)
                    box->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    // The event is passed on in every case; a refused number brings the focus back but does not
    // swallow the event.
    return RequestWindow::eventFilter(watched, event);
}

// Needs addPriceOptions to have run, since the option pointers are null before it. FIFO is the
// answer when neither of the first two is checked.
int SalesRequestWindow::priceType() const
{
    return Optc[0]->isChecked() ? 0 : Optc[1]->isChecked() ? 1 : 2;
}

// Needs addDocumentKinds to have run, which creates these widgets. The texts are handed on as
// typed, without a check here.
void SalesRequestWindow::readDocumentKinds(bool &izd, QString &stevod, QString &stevdo, bool &blagajnaOn,
                                           QString &blagajna) const
{
    izd = Check3->isChecked();
    stevod = Stevod->text();
    stevdo = Stevdo->text();
    blagajnaOn = Check4->isChecked();
    blagajna = Blagajna->currentText();
}

// Call it after addDocumentKinds, whose check boxes it sets, and after opening warehouses_, whose
// row postavitip reads. costCentres is filled in place, so the boxes given its address see the
// opened pair.
void SalesRequestWindow::finishDocumentLoad(LookupPair &costCentres)
{
    postavitip();
    costCentres = ledger_reports::costCentrePair();
    Polnibl();
    Check3->setChecked(true);
    Check4->setChecked(true);
    finishLoad();
}

void SalesRequestWindow::Polnibl()
{
    if (!Blagajna)
        return;
    Blagajna->clear();
    Blagajna->addItem(QStringLiteral("<VSE>"));
    // Two digits padded with zero give B01 to B10, the form in which appendDocumentKinds compares
    // a register with sifradok.
    for (int i = 1; i <= 10; ++i)
        Blagajna->addItem(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')));
    Blagajna->setCurrentIndex(0);
}

namespace {
// The stock database stays open while the report printer shows a report handed by a sales
// window, even when the window closes first.
class PrinterStockHold : public QObject {
public:
    static void ensure()
    {
        // Allows one hold at a time. The QPointer turns null when the hold is deleted, so a later
        // report can set up a new one.
        static QPointer<PrinterStockHold> current;
        auto *printer = report::frmOTISK::instance();
        if (current || !printer->isLoaded())
            return;
        try {
            // The printer becomes the parent of the hold, so the hold is deleted with it at the
            // latest.
            current = new PrinterStockHold(printer);
        } catch (const vb::Error &e) {
            ui::showErrorBox(e);
        }
    }

private:
    explicit PrinterStockHold(report::frmOTISK *printer) : QObject(printer), hold_(new StockHold)
    {
        printer->installEventFilter(this);
    }
    ~PrinterStockHold() override { delete hold_; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            auto *printer = static_cast<report::frmOTISK *>(watched);
            QPointer<PrinterStockHold> self(this);
            // Whether the printer is really unloaded is tested after the event has run its course;
            // if it was just hidden, the hold stays. Hide and Close may each queue a timer, and
            // the QPointer lets the later one find the hold already gone.
            QTimer::singleShot(0, printer, [self, printer] {
                if (self && !printer->isLoaded())
                    delete self.data();
            });
        }
        // Returning false lets the printer handle its own events as usual.
        return false;
    }
    StockHold *hold_;
};
} // namespace

// The hold is set up after the hand-over because ensure() does nothing until the printer is
// loaded. A request that was not taken needs no hold.
void handOverHoldingStock(const ledger_reports::Request &r)
{
    if (ledger_reports::handOver(r))
        PrinterStockHold::ensure();
}

} // namespace sales_reports
