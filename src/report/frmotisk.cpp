/*
 * Runs the print window: it takes a report request, offers the definitions found for it, and
 * starts printing, preview, export or fax from one shared engine state. handOver fills the shared
 * handover record and then shows the window, whose load() reads that record, so the order matters.
 * Choosing a definition sets the printer, copies, orientation and font, and each start button
 * checks the boxes before it prepares the engine state and runs. While running_ is set, a close
 * merely asks the run to stop; otherwise closing unloads the window and clears part of the
 * handover record for the next report.
 */
#include "report/frmotisk.h"
#include "report/families.h"

#include "report/csvexport.h"
#include "report/definition.h"
#include "report/definitionreads.h"
#include "report/fax.h"
#include "report/frmparnal.h"
#include "report/handover.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/runprogress.h"
#include "report/xlsxexport.h"
#include "report/zaslon.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "core/ledgersums.h"
#include "core/longwork.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/ui/escape.h"
#include "platform/ini/inidocument.h"
#include "platform/db/recordset.h"
#include "platform/office/opener.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/settle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace report {
namespace {


const QString kNothingToPrint = QStringLiteral("Ni podatkov za izpis.");
const QString kNoFaxPrinter =
    QStringLiteral("Nameščen ni noben tiskalnik za faks (FAX.INI), zato izpis ni bil poslan.");

// The dialog's choices as the engine reads them, straight from the controls.
class WindowChoices : public DialogChoices {
public:
    explicit WindowChoices(frmOTISK &w) : w_(w) {}
    QString Stranod() const override;
    QString Strando() const override;
    bool Lezece() const override;
    bool Check1() const override;

private:
    // The window is asked at each call and nothing is stored here, so the engine gets what the
    // controls hold at that moment.
    frmOTISK &w_;
};

QString WindowChoices::Stranod() const { return w_.Stranod->text(); }
QString WindowChoices::Strando() const { return w_.Strando->text(); }
bool WindowChoices::Lezece() const { return w_.Lezece->isChecked(); }
bool WindowChoices::Check1() const { return w_.Check1->isChecked(); }

// A number box's value; the action that reads it accepted the box's rules first, so a number
// the box cannot hold is not there (it would read as 0).
double held(const QWidget *box, vb::NumberType type = vb::NumberType::Double)
{
    // Leading syntax takes the number at the start of the text.
    return vb::readNumber(grid::boxText(box), type, vb::NumberSyntax::Leading).number();
}

bool numeric(const QString &s)
{
    bool ok = false;
    QString t = s.trimmed();
    // A decimal comma is accepted: "2,5" is tested as "2.5". A text with both marks, such as
    // "1.234,5", turns into "1.234.5" and is no number, and neither is an empty box.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.toDouble(&ok);
    return ok;
}

QString formMemory()
{
    return QStringLiteral("ZE_FORME.INI");
}

bool currentIsPdf()
{
    const auto &list = print::Printers();
    const int i = print::currentPrinterIndex();
    // The index is tested against the list first, because there may be no current printer or no
    // printers at all.
    return i >= 0 && i < int(list.size()) && list[size_t(i)].kind == print::PrinterKind::Pdf;
}

} // namespace

// Gives the file names, without the folder, of the .INI files that start with the family's name in
// whatever letter case, leaving out those that definitionOfAnotherRun assigns elsewhere. An
// unknown folder or family gives an empty list, which load() reports to the user.
QStringList definitionFamily(const QString &folder, const QString &family)
{
    QDir dir(folder);
    const QStringList all = dir.entryList(QDir::Files);
    QStringList found;
    for (const QString &name : all) {
        if (name.startsWith(family, Qt::CaseInsensitive) && name.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive)
            && !definitionOfAnotherRun(family, name))
            found << name;
    }
    // Character codes, so "POR_X.INI" comes before "POR_X1.INI".
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    // Cut after the sort, so the names that stay are the first in order and do not depend on how
    // the folder lists its files.
    if (found.size() > kMaxDefinitions)
        found = found.mid(0, kMaxDefinitions);
    return found;
}

// Reads a FONT value item by item. "x,Arial,10,B" gives the face Arial, size 10 and bold. When the
// first item is empty no face is read, so ",10,B" leaves the name alone and sets size 10 and bold.
// An empty value changes nothing.
void applyFontKey(FontSpec &font, QString value, const QString &path)
{
    if (value.isEmpty())
        return;
    const QString first = core::NextToken(value);
    const QString face = first.isEmpty() ? QString() : core::NextToken(value);
    // The size is read before anything is written to `font`: if it holds no number, the error
    // leaves here and the font keeps its name, size and styles.
    const double size = defKeyNumber(path, QStringLiteral("NASTAVITVE"), QStringLiteral("FONT"), core::NextToken(value));
    if (!first.isEmpty())
        font.name = face;
    if (size > 0)
        font.size = size;
    // Styles are switched on by their letter; a missing letter leaves the flag as it was.
    const QString styles = core::NextToken(value);
    if (styles.contains(QLatin1Char('B')))
        font.bold = true;
    if (styles.contains(QLatin1Char('U')))
        font.underline = true;
    if (styles.contains(QLatin1Char('I')))
        font.italic = true;
}

// One window serves all reports. It is made at the first call and stays in memory; closing it
// merely unloads it, and the next Show() loads it afresh.
frmOTISK *frmOTISK::instance()
{
    static frmOTISK *w = new frmOTISK;
    return w;
}

QString frmOTISK::waitingMessage(const QString &waiting)
{
    return QStringLiteral("V oknu »Izpis na tiskalnik« še čaka izpis »%1«. "
                          "Natisnite ga ali zaprite okno, nato začnite nov izpis.")
        .arg(waiting);
}

// Gives a report to the window and shows it. Returns false, with a message, when the window still
// holds an earlier report; the caller's request is then dropped as a whole. On true the window is
// open, but nothing has been printed yet.
bool frmOTISK::handOver(const ReportRequest &r)
{
    frmOTISK *printer = instance();
    // The test comes before the record is touched, since the waiting report still reads its
    // parameters from there when its button is pressed.
    if (printer->isLoaded()) {
        // The waiting report keeps its parameters: nothing of this one is handed over.
        const QString title = printer->frameVrsta->isVisible() && !printer->Combotip->currentText().isEmpty()
                                  ? printer->Combotip->currentText()
                                  : handover().ImeIzpisa;
        printer->show();
        printer->raise();
        printer->activateWindow();
        ui::prompter().msgBox(waitingMessage(title), ui::vbExclamation, QStringLiteral("Opozorilo"));
        return false;
    }
    // Filled before Show(), because load() takes the family of definitions from ImeIzpisa.
    // Optional values overwrite the record when the request brings them; otherwise what the record
    // holds stays.
    Handover &h = handover();
    h.ImeIzpisa = r.ImeIzpisa;
    h.reportParams = r.reportParams;
    if (r.Rs0)
        h.Rs0 = r.Rs0;
    if (r.Vsaknasvojostran)
        h.Vsaknasvojostran = *r.Vsaknasvojostran;
    if (r.DOKBREZPOSTAVK)
        h.DOKBREZPOSTAVK = true;
    if (r.Mfax)
        h.Mfax = *r.Mfax;
    h.figuresRefusal = r.figuresRefusal;
    h.figureElements = r.figureElements;
    // This call loads the window. The fax button and the orientation are changed after it, since
    // load() and the definition it picks set the orientation themselves and would overwrite an
    // earlier choice.
    printer->Show();
    if (r.hideFax)
        printer->Command3->setVisible(false);
    if (r.landscape) {
        printer->Lezece->setChecked(true);
        // setChecked does not send clicked, so the handler that turns the printer is called here
        // by hand.
        printer->Lezece_Click();
    }
    // The window is loaded by now, so this just brings it to the front again.
    printer->Show();
    return true;
}

frmOTISK::frmOTISK()
{
    setObjectName(QStringLiteral("frmOTISK"));
    setWindowTitle(QStringLiteral("Izpis na tiskalnik"));
    setWindowFlag(Qt::Window);
    // A close under a running print stops it and comes with its end (closeEvent).
    ui::guardsItsOwnWork(this);
    build();
}

// Makes the controls and their connections once, for the life of the window. The values that
// belong to one report are set by load() each time the window is opened.
void frmOTISK::build()
{
    auto *top = new QVBoxLayout(this);
    Comboprt = new QComboBox(this);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    top->addWidget(Comboprt);

    auto *params = new QGroupBox(QStringLiteral("Parametri izpisa"), this);
    auto *pg = new QGridLayout(params);
    Pokoncno = new QRadioButton(QStringLiteral("Pokončno"), params);
    Pokoncno->setObjectName(QStringLiteral("Pokoncno"));
    Lezece = new QRadioButton(QStringLiteral("Ležeče"), params);
    Lezece->setObjectName(QStringLiteral("Lezece"));
    Check1 = new QCheckBox(QStringLiteral("150%"), params);
    Check1->setObjectName(QStringLiteral("Check1"));
    Kopij = new QComboBox(params);
    Kopij->setObjectName(QStringLiteral("Kopij"));
    Kopij->setEditable(true);
    Kopij->setMinimumWidth(70);
    // The list offers 1 to 6, but the box is editable, so another number may be typed;
    // boxesAccepted tests it and runSettings reads it.
    for (int i = 1; i <= 6; ++i)
        Kopij->addItem(QString::number(i));
    Chkcop = new QCheckBox(QStringLiteral("Zbrano"), params);
    Chkcop->setObjectName(QStringLiteral("Chkcop"));
    pg->addWidget(Pokoncno, 0, 0);
    pg->addWidget(Lezece, 1, 0);
    pg->addWidget(Check1, 2, 0);
    pg->addWidget(new QLabel(QStringLiteral("Število kopij:"), params), 0, 1);
    pg->addWidget(Kopij, 0, 2);
    pg->addWidget(Chkcop, 1, 1, 1, 2);
    XGumb = new QPushButton(params);
    XGumb->setObjectName(QStringLiteral("XGumb"));
    XGumb->setIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"),
                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    Command5 = new QPushButton(QStringLiteral("--->CSV"), params);
    Command5->setObjectName(QStringLiteral("Command5"));
    pg->addWidget(XGumb, 2, 1);
    pg->addWidget(Command5, 2, 2);

    auto *pages = new QGroupBox(QStringLiteral("Strani"), this);
    auto *sg = new QGridLayout(pages);
    Stranod = new QLineEdit(QStringLiteral("1"), pages);
    Stranod->setObjectName(QStringLiteral("Stranod"));
    Strando = new QLineEdit(QStringLiteral("99999"), pages);
    Strando->setObjectName(QStringLiteral("Strando"));
    TLrob = new QLineEdit(QStringLiteral("0"), pages);
    TLrob->setObjectName(QStringLiteral("TLrob"));
    sg->addWidget(Stranod, 0, 0);
    sg->addWidget(new QLabel(QStringLiteral("-"), pages), 0, 1);
    sg->addWidget(Strando, 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("Levi rob:"), pages), 1, 0);
    sg->addWidget(TLrob, 1, 2);

    auto *row = new QHBoxLayout;
    row->addWidget(params);
    row->addWidget(pages);
    top->addLayout(row);

    frameVrsta = new QGroupBox(QStringLiteral("Vrsta izpisa:"), this);
    frameVrsta->setObjectName(QStringLiteral("frameVrsta"));
    auto *vg = new QVBoxLayout(frameVrsta);
    Combotip = new QComboBox(frameVrsta);
    // The texts of this list are shown to the user and passed to the exports; the files behind
    // them are in definitionFiles.
    Combotip->setObjectName(QStringLiteral("Combotip"));
    Combotip->setEditable(true);
    Chkcrta = new QCheckBox(QStringLiteral("črte med vrsticami"), frameVrsta);
    Chkcrta->setObjectName(QStringLiteral("Chkcrta"));
    Manjka = new QLabel(frameVrsta);
    Manjka->setObjectName(QStringLiteral("Manjka"));
    Manjka->setWordWrap(true);
    Manjka->setStyleSheet(QStringLiteral("color: #a00000"));
    Manjka->hide();
    vg->addWidget(Combotip);
    vg->addWidget(Manjka);
    vg->addWidget(Chkcrta);
    top->addWidget(frameVrsta);

    auto *buttons = new QHBoxLayout;
    Commandtisk = new QPushButton(QStringLiteral("&Tiskaj"), this);
    Commandtisk->setObjectName(QStringLiteral("Commandtisk"));
    Commandtisk->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Zaslonski pregled"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    CommandCancel = new QPushButton(QStringLiteral("Prekliči"), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    Command3 = new QPushButton(QStringLiteral("FAX"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    buttons->addWidget(Commandtisk);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addWidget(CommandCancel);
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Single shot, so a tick cannot come while the previous one is still typing into the fax
    // program; Timer1_Timer starts it again when another try is needed.
    Timer1->setSingleShot(true);

    connect(Commandtisk, &QPushButton::clicked, this, [this] { Commandtisk_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    ui::cancelOnEscape(CommandCancel);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(XGumb, &QPushButton::clicked, this, [this] { XGumb_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // activated and clicked come from the user alone. Code that changes a list or an orientation
    // button has to call the handler itself, as load() and Combotip_Click do.
    connect(Combotip, qOverload<int>(&QComboBox::activated), this, [this](int) { Combotip_Click(); });
    connect(Comboprt, qOverload<int>(&QComboBox::activated), this, [this](int) { Comboprt_Click(); });
    connect(Lezece, &QRadioButton::clicked, this, [this] { Lezece_Click(); });
    connect(Pokoncno, &QRadioButton::clicked, this, [this] { Pokoncno_Click(); });
    // Leaving a box puts a default over a text that is no number; the start buttons repeat the
    // check, since a run must not depend on this signal having come.
    for (QLineEdit *e : {Stranod, Strando, TLrob})
        connect(e, &QLineEdit::editingFinished, this, [this] { checkFields(); });
}

void frmOTISK::Show()
{
    // A loaded window keeps the user's choices: a second call shows it without setting the boxes
    // back.
    if (!loaded_)
        load();
    show();
    raise();
    activateWindow();
}

// Sets the window up for the report in the handover record: boxes, engine state, printers,
// orientation, then the definitions of the family. With a listed family it ends by picking the
// first definition, whose settings then take precedence over the defaults set here.
void frmOTISK::load()
{
    loaded_ = true;
    // Remembers the long work that handed the report over. boxesAccepted passes it on, so a run
    // belonging to that work is not held back by it.
    partOf_ = core::longWorkOfCaller();
    Stranod->setText(QStringLiteral("1"));
    Strando->setText(QStringLiteral("99999"));
    TLrob->setText(QStringLiteral("0"));
    // The left margin last used is remembered between openings; unload() writes it. A blank or
    // unreadable entry leaves the 0 set above.
    const QString memory = core::ReadIni(QStringLiteral("Frmotisk"), QStringLiteral("Tlrob"), formMemory());
    if (memory > QLatin1String(" ") && numeric(memory))
        TLrob->setText(memory);

    // Clears what an earlier report left in the engine state; the choices and the reserve are set
    // after it.
    st_.resetForRun();
    st_.choices = std::make_shared<WindowChoices>(*this);
    st_.pageEndReserve = 12;

    // The printers, the current one chosen; neither option is set yet, so it goes to portrait.
    Comboprt->clear();
    // Added in the order of print::Printers(), so the index in the box is the printer's index and
    // Comboprt_Click can use it directly.
    for (const auto &p : print::Printers())
        Comboprt->addItem(p.deviceName);
    Comboprt->setCurrentIndex(print::currentPrinterIndex());
    // An exclusive group does not let its checked button be cleared, so exclusiveness is off while
    // both are cleared and on again afterwards.
    Pokoncno->setAutoExclusive(false);
    Lezece->setAutoExclusive(false);
    Pokoncno->setChecked(false);
    Lezece->setChecked(false);
    Pokoncno->setAutoExclusive(true);
    Lezece->setAutoExclusive(true);
    // With no printers the index is -1 and there is nothing to select.
    if (Comboprt->currentIndex() >= 0)
        Comboprt_Click();
    Kopij->setCurrentText(QStringLiteral("1"));
    Check1->setChecked(false);
    Chkcop->setChecked(false);
    Chkcrta->setChecked(false);
    // The printer is asked for its orientation after the change to portrait: one that stayed
    // lying, because it refused the change, gets the lying option.
    if (!print::Printers().empty() && print::Printer().Orientation() == 2)
        Lezece->setChecked(true);
    else
        Pokoncno->setChecked(true);

    Combotip->clear();
    Combotip->setEditText(QStringLiteral("<izpis še ni definiran>"));
    definitionFiles.clear();
    // Nothing of an earlier report may be run with this one's parameters.
    definitionPath.clear();
    Manjka->clear();
    Manjka->hide();
    // An earlier family without definitions may have left the buttons disabled, and the window is
    // the same one.
    for (QPushButton *b : {Commandtisk, Command2, Command3, XGumb, Command5})
        b->setEnabled(true);
    const QString family = handover().ImeIzpisa;
    // Only families starting with DOK or POR have definitions to choose from. For others the list
    // is hidden and definitionPath stays empty, which the start buttons test for.
    const bool listed = family.startsWith(QLatin1String("DOK")) || family.startsWith(QLatin1String("POR"));
    frameVrsta->setVisible(listed);
    adjustSize();
    // At least 540 pixels wide, and high enough for the layout; the fixed heights are in twips and
    // are turned into pixels.
    resize(std::max(width(), 540), std::max(sizeHint().height(), grid::toPixels(listed ? 3645 : 2600)));
    if (!listed)
        return;
    openCompanyRecord();
    definitionFiles = definitionFamily(core::settings().reportsFolder, family);
    for (int i = 0; i < definitionFiles.size(); ++i) {
        const QString path = QDir(core::settings().reportsFolder).filePath(definitionFiles[i]);
        // The item carries its index in definitionFiles as data, which Combotip_Click uses to find
        // the file. The shown name comes from the definition itself.
        Combotip->addItem(core::ReadIni(QStringLiteral("Ime"), QStringLiteral("imeizpisa"), path), i);
    }
    if (!definitionFiles.isEmpty()) {
        Combotip->setCurrentIndex(0);
        // Setting the index from code does not send activated, so the definition's settings are
        // taken over by this call.
        Combotip_Click();
        return;
    }
    // No definition of the family: say which file is missing and where it was looked for, and
    // leave nothing to start.
    Manjka->setText(QStringLiteral("Izpis ni definiran: v mapi izpisov %1 ni datoteke %2.INI.")
                        .arg(QDir::toNativeSeparators(QDir(core::settings().reportsFolder).absolutePath()), family));
    Manjka->show();
    for (QPushButton *b : {Commandtisk, Command2, Command3, XGumb, Command5})
        b->setEnabled(false);
    // Room for the message, wrapped to the width of the list above it.
    resize(width(), height() + Manjka->heightForWidth(std::max(100, Combotip->width())) + 6);
}

void frmOTISK::openCompanyRecord()
{
    // The company's own record gives "#KRAJ#"; without it the placeholder stays as written.
    st_.companyRecordset.reset();
    const auto &cn = core::connections().cnTol;
    if (!cn)
        return;
    try {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("Select * from maticni"), cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        // Stored after Open has succeeded; when Open throws, the state keeps no record.
        st_.companyRecordset = rs;
    } catch (const vb::Error &) {
    }
}

// Takes over the chosen definition: its printer if it is installed, then copies, orientation, row
// lines and font. A key with a bad number is reported and skipped, and the keys after it are still
// read.
void frmOTISK::Combotip_Click()
{
    const int item = Combotip->currentIndex();
    // Text typed into the editable list that matches no item, or an empty list, leaves the earlier
    // definition chosen.
    if (item < 0 || item >= definitionFiles.size())
        return;
    definitionPath = QDir(core::settings().reportsFolder).filePath(definitionFiles[Combotip->itemData(item).toInt()]);
    const QString printer = core::ReadIni(QStringLiteral("TISKALNIK"), QStringLiteral("ime"), definitionPath);
    if (!printer.isEmpty()) {
        // The whole name has to match, letter case aside. If the printer is not found, the one in
        // the box stays.
        const int i = Comboprt->findText(printer, Qt::MatchFixedString);
        if (i >= 0) {
            Comboprt->setCurrentIndex(i);
            Comboprt_Click();
        }
    }
    // Pending events are handled here, before the remaining keys are read from the file.
    ui::yieldToUser();
    const auto value = [&](const char *k) {
        return core::ReadIni(QStringLiteral("NASTAVITVE"), QString::fromLatin1(k), definitionPath);
    };
    // A number key that holds no number is refused by the file, the section and the key; the
    // window keeps what it had for it.
    const auto refused = [](const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Izpis na tiskalnik"));
    };
    const QString copies = value("kopij");
    try {
        if (copies > QLatin1String(" ")) {
            // Called for its test alone: it throws when the text holds no number, so the box is
            // changed only by a text that passed.
            defKeyNumber(definitionPath, QStringLiteral("NASTAVITVE"), QStringLiteral("kopij"), copies);
            Kopij->setCurrentText(copies);
        }
    } catch (const vb::Error &e) {
        refused(e);
    }
    const QString format = value("FORMAT").toUpper();
    // With neither L nor P the orientation stays as it was. The handlers are called by hand
    // because setChecked sends no clicked.
    if (format == QLatin1String("L")) {
        Lezece->setChecked(true);
        Lezece_Click();
    } else if (format == QLatin1String("P")) {
        Pokoncno->setChecked(true);
        Pokoncno_Click();
    }
    // A missing key reads as no row lines, so a tick left by the previous definition is cleared.
    Chkcrta->setChecked(value("HCRTE").toUpper() == QLatin1String("DA"));
    try {
        applyFontKey(reportFont, value("FONT"), definitionPath);
    } catch (const vb::Error &e) {
        refused(e);
    }
}

// Makes the printer in the box the current one and gives it the window's orientation, since each
// change of printer would otherwise keep that printer's own.
void frmOTISK::Comboprt_Click()
{
    const int i = Comboprt->currentIndex();
    if (i < 0)
        return;
    try {
        // When the change is refused, the orientation is not touched either.
        print::setCurrentPrinter(i);
    } catch (const vb::Error &) {
        return;
    }
    ui::yieldToUser();
    applyOrientation();
}

void frmOTISK::applyOrientation()
{
    if (print::Printers().empty())
        return;
    try {
        // 2 is lying and 1 is upright. With neither button checked, as during load(), the printer
        // is set upright.
        print::Printer().setOrientation(Lezece->isChecked() ? 2 : 1);
    } catch (const vb::Error &) {
        // A printer with one orientation keeps it.
    }
}

void frmOTISK::Lezece_Click() { applyOrientation(); }
void frmOTISK::Pokoncno_Click() { applyOrientation(); }

// Replaces unreadable boxes with defaults before a run reads them. A bad last page becomes 1, not
// 99999, so a mistyped range prints little: "1" to "abc" gives page 1 alone.
void frmOTISK::checkFields()
{
    if (!numeric(Stranod->text()))
        Stranod->setText(QStringLiteral("1"));
    if (!numeric(Strando->text()))
        Strando->setText(QStringLiteral("1"));
    if (!numeric(TLrob->text()))
        TLrob->setText(QStringLiteral("0"));
}

// Collects the choices the engine does not read through WindowChoices. The boxes have to be
// accepted before this, because held() would read an unreadable text as 0.
RunSettings frmOTISK::runSettings() const
{
    RunSettings s;
    // Never less than one copy: 0 or a negative number counts as 1.
    s.copies = std::max(1, int(held(Kopij, vb::NumberType::Long)));
    s.collated = Chkcop->isChecked();
    s.rowLines = Chkcrta->isChecked();
    s.leftMarginMm = held(TLrob);
    return s;
}

// Makes the engine state ready for a print, preview or fax run. `target` receives the pages and
// `printer` is the printer's surface; printing and faxing pass the same object for both, while the
// preview passes its picture as the target. The reset comes first, and the run's own values are
// put in after it.
void frmOTISK::prepareRun(const std::shared_ptr<Surface> &target, const std::shared_ptr<Surface> &printer)
{
    checkFields();
    st_.resetForRun();
    st_.definitionFile = definitionPath;
    st_.checkedDefinition.clear();
    st_.documentFont = reportFont;
    st_.outputTarget = target;
    st_.printer = printer;
    st_.widthFactor = 1.0;
    st_.heightFactor = 1.0;
}

// Prints the report: tests first, then the run with the window disabled, then the printer and
// window put back, and last the message for the result. The window stays open when the user can
// change something and try again; after a finished, stopped or failed run it closes.
void frmOTISK::Commandtisk_Click()
{
    // Events are handled during a run, so a second start could arrive while the first one is still
    // going.
    if (running_)
        return;
    const QString family = handover().ImeIzpisa.left(3);
    // Without a definition, a printer or a family of the known kinds there is nothing to print,
    // and the window simply closes.
    if (definitionPath.isEmpty() || print::Printers().empty() ||
        (family != QLatin1String("DOK") && family != QLatin1String("POR"))) {
        close();
        return;
    }
    if (!pageRangeAccepted())
        return;
    // The page height of a continuous form; a value no number holds is refused by the file, the
    // section and the key, and nothing is printed.
    double inches = 0;
    // Read before running_ is set and the window disabled, so a refusal can return with nothing to
    // put back.
    try {
        inches = defKeyNumber(definitionPath, QStringLiteral("NASTAVITVE"), QStringLiteral("VINCH"),
                              core::ReadIni(QStringLiteral("NASTAVITVE"), QStringLiteral("VINCH"), definitionPath));
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Izpis na tiskalnik"));
        return;
    }
    // The PDF printer asks for the file once the document is made: a report with nothing to
    // print asks nothing.
    const bool toPdf = currentIsPdf();
    // From here a close asks the run to stop instead of unloading the window under it
    // (closeEvent).
    running_ = true;
    Commandtisk->setEnabled(false);
    setEnabled(false);
    print::PrintSurface &prn = print::Printer();
    // While documents are being joined the output file belongs to the whole series, so one part
    // must not clear its name or propose another.
    if (toPdf && !prn.joining()) {
        prn.setOutputFileName(QString());
        // For a definition POR_X.INI the proposed name is POR_X.pdf.
        prn.device().setProposedFileName(QFileInfo(definitionPath).completeBaseName() + QStringLiteral(".pdf"));
    }
    auto surface = std::make_shared<PrinterSurface>(prn);
    prepareRun(surface, surface);
    st_.outputDevice = QStringLiteral("PRINTER");
    DocumentRun run(st_);
    run.settings = runSettings();
    // Taken before the paper is changed, so the printer can be set back after the run.
    const double savedHeight = surface->Height();
    const double savedWidth = surface->Width();
    if (inches > 0) {
        run.settings.pageHeightInches = inches;
        run.settings.savedPrinterWidth = savedWidth;
        try {
            // 1440 twips to the inch: 12 inches become 17280. The width is set again after the
            // height, to the value it had before.
            surface->setHeight(inches * 1440);
            surface->setWidth(savedWidth);
        } catch (const vb::Error &) {
        }
    }
    {
        // The inner block ends the progress display before the results are told and the window is
        // enabled.
        RunProgress progress(run);
        lastResult = runReport(run, ui::prompter());
    }
    // Put back whatever the result was, so that a later report does not get this form's page
    // height. A refusal here is passed over.
    if (inches > 0) {
        try {
            surface->setHeight(savedHeight);
            surface->setWidth(savedWidth);
        } catch (const vb::Error &) {
        }
    }
    // A part of a joined document (letters printed all in one run) goes to its file when the
    // caller ends the run.
    const bool joined = prn.joining();
    QString pdf;
    if (toPdf && !joined) {
        // The written name is picked up before the proposal is cleared; it is empty when no file
        // was chosen.
        pdf = prn.device().writtenFileName();
        prn.device().setProposedFileName(QString());
    }
    setEnabled(true);
    Commandtisk->setEnabled(true);
    // Has to be cleared before close() below, since closeEvent refuses to close while a run is
    // marked as going.
    running_ = false;
    // A stopped run is told and then goes on to close(), unlike the results below that return and
    // keep the window.
    if (lastResult == RunResult::Stopped)
        ui::prompter().msgBox(QStringLiteral("Izpis je bil prekinjen, zato ni bil natisnjen v celoti."), ui::vbInformation);
    if (lastResult == RunResult::NothingToPrint) {
        ui::prompter().msgBox(kNothingToPrint, ui::vbInformation);
        return; // the window stays for other choices
    }
    if (lastResult == RunResult::PastTheEnd) {
        ui::prompter().msgBox(pastTheEndMessage(run.pages), ui::vbInformation);
        Stranod->setFocus();
        return; // the window stays for another page range
    }
    if (sayRefused(run))
        return; // the window stays for another margin or orientation
    if (lastResult == RunResult::Done && toPdf && !joined) {
        if (pdf.isEmpty())
            return; // the user changed their mind about the file: the window stays
        lastPdf = pdf;
        // Opened once the run is over and the file written; a joined part has no file of its own
        // yet and does not come here.
        office::openWithDesktop(pdf);
    }
    close();
}

// Tells why the engine refused the margin or the orientation and puts the focus where it can be
// changed. Returns true when it has done so; for other results it says nothing and returns false,
// and the caller goes on.
bool frmOTISK::sayRefused(const DocumentRun &run)
{
    if (lastResult != RunResult::MarginRefused && lastResult != RunResult::OrientationRefused)
        return false;
    ui::prompter().msgBox(refusedMessage(run.refused, TLrob->text(), Lezece->isChecked()), ui::vbExclamation);
    if (lastResult == RunResult::MarginRefused)
        TLrob->setFocus();
    else
        (Lezece->isChecked() ? Pokoncno : Lezece)->setFocus();
    return true;
}

// Decides whether the user may run the chosen definition when the report came with a refusal text
// for certain figures. The definition's text is searched for those elements and for tables of
// centres; if either is found, the refusal is shown and false returned.
bool frmOTISK::definitionAllowed()
{
    const Handover &h = handover();
    // Without a refusal text, elements or a definition there is nothing to compare.
    if (h.figuresRefusal.isEmpty() || h.figureElements.empty() || definitionPath.isEmpty())
        return true;
    QFile file(definitionPath);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the run says what is wrong with the file
    const QByteArray bytes = file.readAll();
    // Put in capitals so that the search finds the elements however the definition writes them.
    const QByteArray text = bytes.toUpper();
    bool reads = false;
    // Two spellings count as a use: for element 3 they are #P3# and PAR(3).
    for (const int i : h.figureElements)
        reads = reads || text.contains(QStringLiteral("#P%1#").arg(i).toLatin1())
            || text.contains(QStringLiteral("PAR(%1)").arg(i).toLatin1());
    // A definition that reads a table of centres' rows without those elements sums what the
    // session's restriction leaves of it: the user's part under a title of the whole.
    if (!reads && centreTablesRead(ini::Document::decode(bytes)).isEmpty())
        return true;
    ui::prompter().msgBox(h.figuresRefusal, ui::vbExclamation, QStringLiteral("Opozorilo"));
    return false;
}

bool frmOTISK::boxesAccepted()
{
    // Every run of the window (print, preview, export, fax) asked for inside the waits of long work
    // it is no part of waits for that work: work begun since the window was handed its report (a
    // print from the preview of an earlier run), and work the report was handed over inside the
    // waits of (the stock totals, while the user asked for a report in another window). The work
    // that handed it the report (a printout run over a list waiting for its sheet) is work the run
    // is a part of.
    if (core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), partOf_))
        return false;
    checkFields();
    // The chain ends at the first refusal, so the boxes after it are not tested until the next
    // try.
    return definitionAllowed() && grid::typedLeadingNumber(Kopij, QStringLiteral("Število kopij"), vb::NumberType::Long)
        && grid::typedLeadingNumber(Stranod, QStringLiteral("Strani"))
        && grid::typedLeadingNumber(Strando, QStringLiteral("Strani"))
        && grid::typedLeadingNumber(TLrob, QStringLiteral("Levi rob"));
}

// Adds the order of the pages to boxesAccepted, for printing and preview. The exports and the fax
// call boxesAccepted alone.
bool frmOTISK::pageRangeAccepted()
{
    if (!boxesAccepted())
        return false;
    const double from = held(Stranod), to = held(Strando);
    // Equal numbers are a range of one page: 3 to 3 prints page 3.
    if (from <= to)
        return true;
    ui::prompter().msgBox(QStringLiteral("Prva stran (%1) je za zadnjo (%2). Popravite obseg strani.")
                              .arg(Stranod->text().trimmed(), Strando->text().trimmed()),
                          ui::vbExclamation);
    Stranod->setFocus();
    return false;
}

// Makes the preview: the engine draws into the picture of the Zaslon window while a printer
// surface goes along as the printer. The preview is shown before the run starts, so the user may
// close it at any moment, and the code after the run tests for that.
void frmOTISK::Command2_Click()
{
    if (running_ || definitionPath.isEmpty() || !pageRangeAccepted())
        return;
    running_ = true;
    Command2->setEnabled(false);
    // One empty page replaces the pages of an earlier preview.
    handover().previewPages.assign(1, {});
    // Sets a lying page on the printer once more before its surface is made below.
    if (Lezece->isChecked())
        Lezece_Click();
    setEnabled(false);
    ui::yieldToUser();

    Zaslon *z = Zaslon::load();
    z->Lezece = Lezece->isChecked();
    QStringList names;
    for (int i = 0; i < Comboprt->count(); ++i)
        names << Comboprt->itemText(i);
    z->setPrinters(names, Comboprt->currentIndex());
    z->startRun();
    std::shared_ptr<Surface> printer;
    // Without printers a picture of 11906 by 16838 twips, an upright A4 sheet, serves as the
    // printer, so a preview works on a machine with none installed.
    if (!print::Printers().empty())
        printer = std::make_shared<PrinterSurface>(print::Printer());
    else
        printer = std::make_shared<PrinterSurface>(print::makePictureSurface(QSizeF(11906, 16838)));
    prepareRun(z->canvas()->picture, printer);
    // Set after prepareRun, which begins with a reset of the engine state; preparePreviewSurface
    // then works on the finished state.
    st_.preview = z->canvas();
    st_.pageCommands.clear();
    preparePreviewSurface(st_);
    z->show();
    ui::yieldToUser();

    DocumentRun run(st_);
    run.settings = runSettings();
    {
        RunProgress progress(run);
        lastResult = runReport(run, ui::prompter());
    }
    // These results leave no pages worth showing: the preview is closed, this window enabled again
    // and left open for other choices.
    if (lastResult == RunResult::NothingToPrint || lastResult == RunResult::PastTheEnd
        || lastResult == RunResult::MarginRefused || lastResult == RunResult::OrientationRefused) {
        // The user may have closed the preview during the run, or another may have taken its
        // place, so it is compared before it is used.
        if (Zaslon::current() == z)
            z->close();
        setEnabled(true);
        Command2->setEnabled(true);
        running_ = false;
        // sayRefused gives its own message for a margin or an orientation; the other two results
        // are told here.
        if (!sayRefused(run))
            ui::prompter().msgBox(lastResult == RunResult::PastTheEnd ? pastTheEndMessage(run.pages) : kNothingToPrint,
                                  ui::vbInformation);
        return;
    }
    // A run that failed has told why: the pages made before the failure would pass for the
    // whole report, so no preview is left open.
    if (lastResult == RunResult::Failed) {
        if (Zaslon::current() == z)
            z->close();
        setEnabled(true);
        Command2->setEnabled(true);
        running_ = false;
        // Possible now that running_ is cleared; while it was set, the close would have been
        // ignored.
        close();
        return;
    }
    storePreviewPage(st_);
    // Asked once and kept, because the message about a stopped run below must match what was done
    // here.
    const bool shown = Zaslon::current() == z;
    if (shown) {
        // "150%": the pages are shown enlarged; they are the pages of the printer all the same.
        if (Check1->isChecked())
            z->Combo1->setCurrentText(QStringLiteral("150%"));
        z->showFirstPage();
    }
    setEnabled(true);
    Command2->setEnabled(true);
    running_ = false;
    // Stopped with the preview still open: it shows only the pages made until then.
    if (lastResult == RunResult::Stopped && shown)
        ui::prompter().msgBox(QStringLiteral("Zaslonski pregled je bil prekinjen, zato ne kaže vseh strani."),
                              ui::vbInformation);
    if (handover().unloadAfterPreview || lastResult == RunResult::Failed)
        close();
}

void frmOTISK::runError(const vb::Error &e)
{
    // When this has told the user about the error, the general message with number and description
    // would be a second one for the same thing.
    if (core::tellSumNotHeld(e))
        return;
    ui::prompter().msgBox(QStringLiteral("Napaka %1: %2").arg(e.number()).arg(e.description()), ui::vbCritical,
                          QStringLiteral("Napaka"));
}

// The part of prepareRun an export needs: no output surface, printer or scale factors are set
// here.
void frmOTISK::prepareExport()
{
    checkFields();
    st_.resetForRun();
    st_.definitionFile = definitionPath;
    st_.checkedDefinition.clear();
    st_.documentFont = reportFont;
}

// Collects what the exports need from the window and the handover record, so that they do not have
// to know the window. The copies go over as the text of the box.
ExportCaller frmOTISK::exportCaller() const
{
    const Handover &h = handover();
    ExportCaller caller;
    caller.copies = Kopij->currentText();
    caller.DOKBREZPOSTAVK = h.DOKBREZPOSTAVK;
    caller.Vsaknasvojostran = h.Vsaknasvojostran;
    caller.Rs0 = h.Rs0;
    caller.labelPrompt = [](EngineState &) { showLabelPrompt(); };
    return caller;
}

// Exports to a spreadsheet. The window closes when the export asks for it; otherwise it stays for
// another try.
void frmOTISK::XGumb_Click()
{
    if (running_ || !boxesAccepted())
        return;
    if (definitionPath.isEmpty()) {
        close();
        return;
    }
    running_ = true;
    setEnabled(false);
    prepareExport();
    SpreadsheetResult result;
    {
        DocumentRun run(st_);
        RunProgress progress(run);
        try {
            // The qualified name calls the free function of the namespace; without it the name
            // would mean this very method.
            result = report::XGumb_Click(st_, exportCaller(), Combotip->currentText(), ui::prompter());
        } catch (const vb::Error &e) {
            runError(e); // DEBUG set in the definition
        }
    }
    setEnabled(true);
    running_ = false;
    if (result.closeWindow)
        close();
}

// Exports to CSV. Once the boxes are accepted the window closes in the end, whether the export
// succeeded, failed with a message or had no definition to work from.
void frmOTISK::Command5_Click()
{
    if (running_ || !boxesAccepted())
        return;
    if (!definitionPath.isEmpty()) {
        running_ = true;
        setEnabled(false);
        prepareExport();
        {
            DocumentRun run(st_);
            RunProgress progress(run);
            try {
                lastExport = csvExportButton(st_, exportCaller(), Combotip->currentText(), ui::prompter());
            } catch (const vb::Error &e) {
                runError(e);
            }
        }
        setEnabled(true);
        running_ = false;
    }
    close();
}

// Sends the report by fax: picks a fax printer, gets the number, prints one copy to that printer
// and then waits while Timer1_Timer types the number into the fax program. After the printer check
// begins, the ways out go through `finish`, which stops the timer, enables the buttons and closes
// the window.
void frmOTISK::Command3_Click()
{
    if (running_ || !boxesAccepted())
        return;
    FaxDesktop &desktop = faxDesktop();
    if (!desktop.available()) {
        // The fax program is driven by keys typed into its window: that needs an X11 display.
        ui::prompter().msgBox(QStringLiteral("Pošiljanje po faksu potrebuje grafično okolje X11, ki v tej seji ni na voljo. "
                                             "Izpis ni bil poslan."),
                              ui::vbExclamation, QStringLiteral("FAX"));
        return;
    }
    Commandtisk->setEnabled(false);
    Command3->setEnabled(false);
    // running_ must be false when this is called, or its close() would be ignored.
    const auto finish = [this] {
        Timer1->stop();
        faxRun = false;
        Commandtisk->setEnabled(true);
        Command3->setEnabled(true);
        close();
    };
    QStringList printers;
    for (const auto &p : print::Printers())
        printers << p.deviceName;
    // Without a printer that takes faxes there is nothing to send it with: said before the
    // number is asked for.
    if (!faxPrinterInstalled(Comboprt->currentText(), printers)) {
        ui::prompter().msgBox(kNoFaxPrinter, ui::vbExclamation, QStringLiteral("FAX"));
        finish();
        return;
    }
    Handover &h = handover();
    // A number given with the report is used without asking. If it is still blank after the
    // question, the fax is given up.
    if (core::isBlank(h.Mfax))
        h.Mfax = ui::prompter().inputBox(QStringLiteral("Vnesi številko faxa:"), QStringLiteral("FAX"));
    if (core::isBlank(h.Mfax)) {
        finish();
        return;
    }
    bool softRtf = false;
    // A negative result means that no printer fits. The call also decides softRtf, which goes into
    // the engine state below.
    const int chosen = chooseFaxPrinter(Comboprt->currentText(), printers, softRtf);
    faxRun = false;
    if (chosen >= 0) {
        try {
            print::setCurrentPrinter(chosen);
            Comboprt->setCurrentIndex(chosen);
            // Set once the printer has really been changed: a refused change is told like a
            // missing fax printer.
            faxRun = true;
        } catch (const vb::Error &) {
        }
    }
    if (!faxRun || definitionPath.isEmpty()) {
        if (!faxRun)
            ui::prompter().msgBox(kNoFaxPrinter, ui::vbExclamation, QStringLiteral("FAX"));
        finish();
        return;
    }

    // The fax printer has just become the current one and does not yet have the window's
    // orientation.
    applyOrientation();
    Kopij->setCurrentText(QStringLiteral("1"));
    Kopij->setFocus();
    ui::yieldToUser();
    // Noted before the run and handed to KRMILI_FAX, so that it knows which window was in front
    // before the fax program came.
    faxForegroundWindow_ = desktop.foregroundWindow();
    running_ = true;
    setEnabled(false);
    auto surface = std::make_shared<PrinterSurface>(print::Printer());
    prepareRun(surface, surface);
    st_.outputDevice = QStringLiteral("PRINTER");
    st_.softRtf = softRtf;
    DocumentRun run(st_);
    run.settings = runSettings();
    run.settings.copies = 1;
    run.faxRun = true;
    bool timerStarted = false;
    // Called by the run for a fax document. The timer is started once, however often the call
    // comes, and timerStarted tells the wait below that there is a window to wait for.
    run.faxDocument = [&] {
        timerStarted = true;
        if (!Timer1->isActive())
            Timer1->start();
    };
    lastResult = runReport(run, ui::prompter());
    if (lastResult == RunResult::PastTheEnd)
        ui::prompter().msgBox(pastTheEndMessage(run.pages), ui::vbInformation);
    else
        sayRefused(run);

    // The fax program takes the document once it has been printed; its window is waited for,
    // though not for ever, and not at all when nothing was printed.
    core::runState().stopRequested = false;
    int ticks = 0;
    // Ends when Timer1_Timer has typed the number and cleared faxRun, when the user closes the
    // window (closeEvent sets stopRequested, as running_ is still set), or when the ticks run out.
    while (faxRun && lastResult == RunResult::Done && timerStarted && !core::runState().stopRequested) {
        desktop.yieldToUser();
        desktop.yieldToUser();
        // The typing may have been done during the two yields above; then neither a tick nor
        // another wait is needed.
        if (!faxRun)
            break;
        if (++ticks > faxWindowTicks) {
            ui::prompter().msgBox(QStringLiteral("Okno programa za faks se ni pokazalo, zato številka faksa ni bila vpisana."),
                                  ui::vbExclamation, QStringLiteral("FAX"));
            break;
        }
        // One round waits the timer's interval, 1000 ms, so the limit on ticks is roughly a number
        // of seconds.
        desktop.wait(Timer1->interval());
    }
    running_ = false;
    setEnabled(true);
    finish();
}

// One try at typing the number into the fax program. Success clears faxRun and so ends the wait in
// Command3_Click; otherwise the timer is set for another try.
void frmOTISK::Timer1_Timer()
{
    Timer1->stop();
    // A tick may arrive after the fax was given up, or while a try is still under way; neither may
    // start a second script.
    if (!faxRun || scriptRunning_)
        return;
    scriptRunning_ = true;
    const Handover &h = handover();
    const bool typed = KRMILI_FAX(faxDesktop(), faxForegroundWindow_, h.Mfax, h.ImeIzpisa);
    scriptRunning_ = false;
    if (typed)
        faxRun = false;
    else
        Timer1->start();
}

void frmOTISK::CommandCancel_Click()
{
    close();
}

// Closing has two meanings: during a run it is a request to stop, and otherwise it unloads the
// report and hides the window.
void frmOTISK::closeEvent(QCloseEvent *e)
{
    if (running_) {
        // A run ends at its next test; the window closes with it.
        core::runState().stopRequested = true;
        // The window has to stay alive until the run returns, because the run reads its controls
        // and state.
        e->ignore();
        return;
    }
    unload();
    QWidget::closeEvent(e);
}

// Ends the life of one report in the window. With loaded_ cleared, handOver accepts the next
// report and Show() loads again.
void frmOTISK::unload()
{
    // A window closed without having been loaded must not clear the record or write the margin.
    if (!loaded_)
        return;
    loaded_ = false;
    // handOver may have hidden the fax button for this report alone.
    Command3->setVisible(true);
    Handover &h = handover();
    // handOver writes these when a request brings them and leaves them alone otherwise, so without
    // clearing the next report would inherit them.
    h.DOKBREZPOSTAVK = false;
    h.Nedovolistatus = false;
    h.Rs0.reset();
    h.Mfax.clear();
    core::WriteIniValue(QStringLiteral("Frmotisk"), QStringLiteral("Tlrob"), formMemory(), TLrob->text());
}

} // namespace report
