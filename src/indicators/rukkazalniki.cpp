#include "indicators/rukkazalniki.h"

#include "codelists/dropdowncombo.h"
#include "codelists/codelistwindow.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/dates.h"
#include "core/keys.h"
#include "core/longwork.h"
#include "core/lookups.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "dialogs/formactivation.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "indicators/evaluation.h"
#include "indicators/indicatorsql.h"
#include "indicators/indicatorgraph.h"
#include "indicators/sifkazalnik.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace indicators {

namespace {

const QString kName = QStringLiteral("RUKKazalniki");
const QString kIndicatorsQuery = QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  ");

QString dmy(vb::Date d)
{
    return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy"));
}


} // namespace

DefaultPeriods defaultPeriods(vb::Date today)
{
    // Yesterday, or the working year's last day when the ledger files end before it.
    const vb::Date T = core::WithinLedgerYears(vb::DateSerial(vb::Year(today), vb::Month(today), vb::Day(today) - 1));
    const vb::Date F = vb::DateSerial(vb::Year(T), vb::Month(T), 1);
    const vb::Date FP = vb::DateSerial(vb::Year(F), vb::Month(F) - 1, 1);
    const vb::Date TP = vb::DateAdd(QStringLiteral("m"), -1, T);
    return {dmy(F), dmy(T), dmy(FP), dmy(TP)};
}

QStringList figuresLines(const QString &F, const QString &T, const QString &FP, const QString &TP, const QString &strm)
{
    // The comparison period on a line of its own: on one line with the period it runs past the
    // right edge of a portrait page.
    QStringList lines = {QStringLiteral("Obdobje od: ") + F + QStringLiteral(" do: ") + T,
                         QStringLiteral("Primerjalno obdobje od: ") + FP + QStringLiteral(" do: ") + TP};
    if (aboveBlank(strm))
        lines << QStringLiteral("Strm: ") + strm;
    return lines;
}

QString printTitle(const QString &caption, const QString &F, const QString &T, const QString &FP, const QString &TP,
                   const QString &strm)
{
    QString s = caption + QStringLiteral("\r\n") + figuresLines(F, T, FP, TP, strm).join(QStringLiteral("\r\n"));
    // A user limited to some cost centres is told whose cost centres the figures sum.
    const QString limited = core::userCentresCaption();
    if (!limited.isEmpty())
        s += QStringLiteral("\r\n") + limited;
    return s;
}

RUKKazalniki::RUKKazalniki(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(kName);
    setWindowTitle(QStringLiteral("KAZALNIKI POSLOVANJA"));
    resize(grid::toPixels(8805), grid::toPixels(6150));
    // The design's controls are sized for an 8-point face.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    Label1 = grid::make<QLabel>(this, "Label1", QStringLiteral("Obdobje od:"));
    grid::place(Label1, 120, 120, 975, 255);
    datumod = grid::make<grid::MaskedDateBox>(this, "datumod");
    grid::place(datumod, 1200, 120, 1095, 255);
    Label2 = grid::make<QLabel>(this, "Label2", QStringLiteral("do:"));
    grid::place(Label2, 2400, 120, 252, 252);
    datumdo = grid::make<grid::MaskedDateBox>(this, "datumdo");
    grid::place(datumdo, 2760, 120, 1092, 252);
    Label3 = grid::make<QLabel>(this, "Label3", QStringLiteral("Primerjalno obdobje od:"));
    Label3->setWordWrap(true);
    grid::place(Label3, 120, 480, 1095, 375);
    datumodP = grid::make<grid::MaskedDateBox>(this, "datumodP");
    grid::place(datumodP, 1200, 600, 1095, 255);
    Label4 = grid::make<QLabel>(this, "Label4", QStringLiteral("do:"));
    grid::place(Label4, 2400, 600, 252, 252);
    datumdop = grid::make<grid::MaskedDateBox>(this, "datumdop");
    grid::place(datumdop, 2760, 600, 1092, 252);
    Check1 = grid::make<QCheckBox>(this, "Check1", QStringLiteral("Ponovni izračun za enako obdobje"));
    grid::place(Check1, 4200, 240, 3150, 492); // wider than designed: a check box does not wrap its text
    Command7 = grid::make<QPushButton>(this, "Command7", QStringLiteral("Graf"));
    Command7->setToolTip(QStringLiteral("Graf"));
    grid::place(Command7, 7440, 120, 495, 375);
    Image2 = grid::make<QPushButton>(this, "Image2", style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString());
    Image2->setToolTip(QStringLiteral("Tiskanje"));
    Image2->setFlat(true);
    grid::place(Image2, 8160, 120, 435, 315);
    XGumb = grid::make<QPushButton>(this, "XGumb", style()->standardIcon(QStyle::SP_DialogSaveButton), QString());
    XGumb->setToolTip(QStringLiteral("Prenos v excel"));
    grid::place(XGumb, 8160, 600, 495, 435);
    Frame1 = grid::make<QGroupBox>(this, "Frame1", QStringLiteral("Stroškovno mesto:"));
    grid::place(Frame1, 120, 960, 4572, 612);
    nalog = grid::make<codelists::DropDownCombo>(Frame1, "nalog");
    nalog->setEditable(true);
    grid::place(nalog, 120, 240, 1335, 288);
    Nalopis = grid::make<QLabel>(Frame1, "Nalopis");
    Nalopis->setFrameShape(QFrame::Box);
    grid::place(Nalopis, 1560, 240, 2892, 312);
    Command1 = grid::make<QPushButton>(this, "Command1", QStringLiteral("&Definicija kazalnikov"));
    grid::place(Command1, 5160, 1200, 1695, 375);
    osvezi = grid::make<QPushButton>(this, "osvezi", QStringLiteral("&Posodobi"));
    grid::place(osvezi, 7080, 1200, 1215, 375);
    Tabela = grid::make<grid::DataGrid>(this, "Tabela");
    grid::place(Tabela, 120, 1680, 8532, 4332);

    const struct {
        const char *caption, *field, *format;
        int width;
    } cols[] = {{"AOP", "AOP", "", 600},
                {"Opis", "OPIS", "", 2500},
                {"Začetno stanje", "NADAN", "###,##0.00", 1350},
                {" V obdobju", "KUMULATIVNO", "###,##0.00", 1350},
                {"Primerjava", "PRIMERJAVA", "###,##0.00", 1350},
                {"Index", "INDEX", "###0.###", 750}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setWidth(c.width);
        if (*c.format)
            col.setAlignment(grid::dbgRight);
    }
    Tabela->setAllowAddNew(false);
    Tabela->setAllowDelete(false);
    Tabela->setAllowUpdate(false);

    for (grid::MaskedDateBox *box : {datumod, datumdo, datumodP, datumdop}) {
        box->setMask(QStringLiteral("##.##.####"));
        box->installEventFilter(this);
        core::EnterAsTab::install(box);
        // A text that is no date keeps the focus in its box.
        core::attachDateCompletion(*box);
    }
    connect(nalog, &QComboBox::editTextChanged, this, [this] { Check1->setChecked(true); });
    nalog->onDropDown = [this] { nalog_DropDown(); };
    nalog->onValidate = [this] { return nalog_Validate(); };
    connect(osvezi, &QPushButton::clicked, this, [this] { posodobi_kazalnike(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Graf(); });
    connect(Image2, &QPushButton::clicked, this, [this] { TISKAJ(); });
    connect(XGumb, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Definicija(); });

    activation_ = new dialogs::FormActivation(this);
    activation_->Activate = [this] {
        if (datumod->isEnabled())
            datumod->setFocus();
    };

    Form_Load();
}

RUKKazalniki::~RUKKazalniki()
{
    if (dialogs::GridR::instance().xcombo == nalog && dialogs::GridR::instance().isVisible())
        dialogs::GridR::instance().Unload();
}

LedgerQueries &RUKKazalniki::queries()
{
    return ledger ? *ledger : programLedger();
}

void RUKKazalniki::Form_Load()
{
    if (QScreen *sc = screen()) {
        const QRect s = sc->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    const DefaultPeriods d = defaultPeriods(vb::Today());
    datumod->setMaskedText(d.F);
    datumdo->setMaskedText(d.T);
    datumodP->setMaskedText(d.FP);
    datumdop->setMaskedText(d.TP);
    shown_ = {d.F, d.T, d.FP, d.TP, QString(), false};

    const auto &c = core::connections();
    rsNalogi = std::make_shared<db::Recordset>();
    rsNalogi->setCursorLocation(db::adUseClient);
    // The cost centres the user may see; none when the user's condition cannot be read.
    QString centres = QStringLiteral("Select Nalog, Opis from nalogi ");
    if (core::costCentresRestricted())
        centres += QStringLiteral("where true") + core::nalogiCondition();
    try {
        rsNalogi->Open(centres, c.cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
        rsNalogi->Open(QStringLiteral("Select Nalog, Opis from nalogi where 1=0"), c.cnTol, db::adOpenStatic,
                       db::adLockReadOnly, db::adCmdText);
    }
    rsFind = std::make_shared<db::Recordset>();
    if (c.sqlTol || core::settings().mdbIndex) {
        rsFind->Open(QStringLiteral("SELECT TOP 1 * FROM nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic,
                     db::adCmdText);
    } else {
        rsFind->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockPessimistic, db::adCmdTableDirect);
        rsFind->setIndex(QStringLiteral("nalogi"));
    }

    openIndicators(core::costCentresRestricted());
    if (!rs->EOF()) {
        rs->MoveFirst();
        const struct {
            const char *field;
            grid::MaskedDateBox *box;
        } stamps[] = {{"DATUMOD", datumod}, {"DATUMDO", datumdo}, {"DATUMODP", datumodP}, {"DATUMDOP", datumdop}};
        for (const auto &s : stamps) {
            const vb::Variant v = rs->Fields(QString::fromLatin1(s.field)).Value();
            if (!v.isNull() && !v.isEmpty())
                s.box->setMaskedText(vb::Format(v, QStringLiteral("dd.mm.yyyy")));
        }
    }
    // The stored results are the company's, under the periods they were evaluated for.
    shown_ = {datumod->Text(), datumdo->Text(), datumodP->Text(), datumdop->Text(), QString(), false};
    Check1->setChecked(true);
    // The stored results are shared by every user and do not say whose cost centres they sum: a
    // user limited to some cost centres sees only figures evaluated for them, at once.
    if (core::costCentresRestricted()) {
        Tabela->setVisible(false);
        posodobi_kazalnike();
    }
}

bool RUKKazalniki::ownFigures() const { return !core::costCentresRestricted() || shown_.fromEvaluation; }

bool RUKKazalniki::refuseForeignFigures() const
{
    if (ownFigures())
        return false;
    ui::prompter().msgBox(QStringLiteral("Kazalniki še niso izračunani za vaša stroškovna mesta. Izberite »Posodobi«."),
                          ui::vbExclamation, QStringLiteral("Opozorilo"));
    return true;
}

void RUKKazalniki::openIndicators(bool inWindow)
{
    auto r = std::make_shared<db::Recordset>();
    r->setCursorLocation(db::adUseClient);
    // The stored results are the company's, shared by every user. An evaluation for some cost
    // centres only (a user limited to some, or a cost centre chosen) goes into this window's rows
    // only (batch edits never sent), so that nobody is ever shown those figures as the company's.
    const int lock = inWindow ? db::adLockBatchOptimistic : db::adLockOptimistic;
    r->Open(kIndicatorsQuery, core::connections().cnZev, db::adOpenStatic, lock, db::adCmdText);
    r->setFilter(QStringLiteral("aktiven=true"));
    rs = r;
    inWindow_ = inWindow;
    Tabela->setRecordset(rs);
}

void RUKKazalniki::showStoredStamps()
{
    Shown stored{shown_.F, shown_.T, shown_.FP, shown_.TP, QString(), false};
    if (rs && !rs->EOF()) {
        rs->MoveFirst();
        const std::pair<const char *, QString *> stamps[] = {
            {"DATUMOD", &stored.F}, {"DATUMDO", &stored.T}, {"DATUMODP", &stored.FP}, {"DATUMDOP", &stored.TP}};
        for (const auto &[field, text] : stamps) {
            const vb::Variant v = rs->Fields(QString::fromLatin1(field)).Value();
            if (!v.isNull() && !v.isEmpty())
                *text = vb::Format(v, QStringLiteral("dd.mm.yyyy"));
        }
    }
    shown_ = stored;
}

void RUKKazalniki::setBusy(bool busy)
{
    busy_ = busy;
    osvezi->setEnabled(!busy);
    Command7->setEnabled(!busy && !graphRunning_);
    Command1->setEnabled(!busy);
}

bool RUKKazalniki::posodobi_kazalnike()
{
    if (busy_ || !rs)
        return false;
    // A wrong date (one put there before the box was left) is named and gets the focus back.
    const std::pair<grid::MaskedDateBox *, const char *> dates[] = {{datumod, "Obdobje od"},
                                                                    {datumdo, "Obdobje do"},
                                                                    {datumodP, "Primerjalno obdobje od"},
                                                                    {datumdop, "Primerjalno obdobje do"}};
    for (const auto &[box, caption] : dates) {
        const QString typed = box->ClipText().trimmed().isEmpty() ? QString() : box->Text();
        if (!core::ValidateDateBox(*box) || typed.isEmpty()) {
            grid::refuseTyped(box, core::dateBoxRefusal(*box, QString::fromUtf8(caption)));
            return false;
        }
    }
    EvaluationInput in;
    in.F = datumod->Text();
    in.T = datumdo->Text();
    in.FP = datumodP->Text();
    in.TP = datumdop->Text();
    in.C = nalog->currentText();
    // Stored results of a user limited to some cost centres are never reused: they may be another
    // user's.
    in.R = Check1->isChecked() || core::costCentresRestricted();
    if (!core::acceptCostCentre(in.C, true)) {
        nalog->setFocus();
        return false;
    }
    try {
        checkDates(in);
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
        return false;
    }
    if (const QString refusal = ledgerPeriodsRefusal(in); !refusal.isEmpty()) {
        ui::prompter().msgBox(refusal, ui::vbExclamation, QStringLiteral("Opozorilo"));
        return false;
    }
    // Figures of some cost centres only stay in this window and are computed afresh every time
    // (the rows may hold another cost centre's); the company's are stored and reused by stamps.
    const bool inWindow = core::costCentresRestricted() || aboveBlank(in.C);
    if (inWindow)
        in.R = true;
    in.wholeOnly = core::costCentresRestricted();
    if (inWindow != inWindow_) {
        try {
            openIndicators(inWindow);
        } catch (const vb::Error &e) {
            ui::showErrorBox(QString(), e);
            return false;
        }
    }
    // Long work: the evaluation lets the user work between its rows, but no other long work
    // starts meanwhile, the firm stays and the program's end follows the evaluation's.
    const auto work = core::LongWork::start(QStringLiteral("Posodobi kazalnike"));
    if (!work)
        return false;
    // The company's stored results are written in one transaction: a save of what the evaluation
    // reads (a definition of an indicator) is refused in its words meanwhile, and an evaluation
    // that fails half way stores nothing, so that no result mixes two periods.
    const std::shared_ptr<db::Connection> cn = inWindow_ ? std::shared_ptr<db::Connection>() : rs->ActiveConnection();
    try {
        if (cn)
            cn->BeginTrans();
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(e.description(), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
        return false;
    }
    if (cn) {
        // The definitions as they are now: a row another window deleted or added since this
        // window read them is neither written to nor left out.
        try {
            rs->Requery();
            rs->setFilter(QStringLiteral("aktiven=true"));
        } catch (const vb::Error &e) {
            ui::showErrorBox(QString(), e);
            endEvaluation(*cn, false);
            return false;
        }
    }
    setBusy(true);
    bool ok = true;
    QPointer<RUKKazalniki> self(this);
    QStringList refused;
    try {
        refused = indicators::posodobi_kazalnike(in, *rs, queries(), [self] {
            if (self)
                self->Tabela->Refresh();
            ui::yieldToUser();
        });
    } catch (const db::SumNotHeld &e) {
        // Amounts that cannot be added: told by their column and rows in a plain box.
        ok = false;
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    } catch (const vb::Error &e) {
        ok = false;
        ui::showErrorBox(QString(), e);
    }
    if (cn)
        ok = endEvaluation(*cn, ok) && ok;
    setBusy(false);
    Tabela->Refresh();
    refused_ = ok ? refused : QStringList();
    if (ok) {
        shown_ = {in.F, in.T, in.FP, in.TP, in.C, true};
        Tabela->setVisible(true);
        if (!refused.isEmpty())
            tellRefused(refused);
    }
    return ok;
}

bool RUKKazalniki::endEvaluation(db::Connection &cn, bool ok)
{
    try {
        if (ok) {
            cn.CommitTrans();
            return true;
        }
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
    }
    // Nothing of a failed evaluation is stored: the rows are read back as they were stored.
    try {
        cn.RollbackTrans();
    } catch (const vb::Error &) {
    }
    try {
        rs->Requery();
        rs->setFilter(QStringLiteral("aktiven=true"));
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
    }
    return false;
}

void RUKKazalniki::tellRefused(const QStringList &aops) const
{
    ui::prompter().msgBox(QStringLiteral("Kazalniki ") + aops.join(QStringLiteral(", "))
                              + QStringLiteral(" seštevajo tudi knjižbe, ki ne pripadajo nobenemu stroškovnemu mestu "
                                               "(terjatve, obveznosti, banka), zato jih uporabnik z omejitvijo "
                                               "stroškovnih mest ne vidi. Izberite eno od svojih stroškovnih mest, "
                                               "da jih vidite zanj."),
                          ui::vbInformation, QStringLiteral("Opozorilo"));
}

void RUKKazalniki::Graf()
{
    if (busy_ || graphRunning_ || !rs || rs->EOF() || rs->BOF() || refuseForeignFigures())
        return;
    // An indicator left empty for the user is not drawn from a part of its postings either.
    const QString aop = core::NzString(rs->Fields(QStringLiteral("AOP"))).trimmed();
    if (refused_.contains(aop)) {
        tellRefused({aop});
        return;
    }
    EvaluationInput typed;
    typed.F = datumod->Text();
    typed.T = datumdo->Text();
    typed.FP = datumodP->Text();
    typed.TP = datumdop->Text();
    if (const QString refusal = ledgerPeriodsRefusal(typed); !refusal.isEmpty()) {
        ui::prompter().msgBox(refusal, ui::vbExclamation, QStringLiteral("Opozorilo"));
        return;
    }
    graphRunning_ = true;
    Command7->setEnabled(false);
    QPointer<RUKKazalniki> self(this);
    bool drawn = false;
    try {
        GraphRow row;
        row.oznaka = core::NzString(rs->Fields(QStringLiteral("OZNAKA")));
        row.konto = core::NzString(rs->Fields(QStringLiteral("KONTO")));
        row.strm = core::NzString(rs->Fields(QStringLiteral("STRM")));
        row.stran = core::NzString(rs->Fields(QStringLiteral("STRAN")));
        row.pm = core::NzString(rs->Fields(QStringLiteral("PM")));
        row.opis = core::NzString(rs->Fields(QStringLiteral("OPIS")));
        row.nadan = rs->Fields(QStringLiteral("NADAN")).Value();
        row.datumod = rs->Fields(QStringLiteral("DATUMOD")).Value();
        row.aktualen = rs->Fields(QStringLiteral("AKTUALEN")).Value();
        const GraphPeriods p{datumod->Text(), datumdo->Text(), datumodP->Text(), datumdop->Text()};
        drawn = buildIndicatorGraph(row, p, queries(), core::settings().eurSit, [](const std::shared_ptr<db::Recordset> &r) {
            auto *st = shell::Grafstat::open(r, QStringLiteral("PRIPRAVA GRAFA"));
            st->show();
        });
    } catch (const db::SumNotHeld &e) {
        ui::prompter().msgBox(e.description(), ui::vbExclamation, QStringLiteral("Napaka"));
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
    }
    // A preparation that ended before its last row leaves no progress window (long work) behind.
    if (shell::Grafstat *st = shell::Grafstat::current())
        st->close();
    if (!self)
        return;
    graphRunning_ = false;
    Command7->setEnabled(!busy_);
    if (drawn)
        shell::WindowRegistry::instance().show(QStringLiteral("FRMGRAF"));
}

void RUKKazalniki::TISKAJ()
{
    if (!rs || refuseForeignFigures())
        return;
    // The shared hand-over clones the list with its filter and sort; the title is this window's.
    dialogs::frmTISK *w = dialogs::printList(Tabela, rs, windowTitle());
    // Stored results are the company's: a cost centre typed since names none of their figures.
    w->setNaslov(printTitle(windowTitle(), shown_.F, shown_.T, shown_.FP, shown_.TP, shown_.C));
}

void RUKKazalniki::exportExcel()
{
    // The sheet names the periods and the cost centre of its figures as the printout does; a
    // limited user's says whose cost centres they sum, as every export does.
    if (rs && !refuseForeignFigures())
        core::ExportToExcel(rs, windowTitle(), core::exportColumnsOf(*Tabela), core::ListCentres::UsersOnly,
                            figuresLines(shown_.F, shown_.T, shown_.FP, shown_.TP, shown_.C));
}

void RUKKazalniki::Definicija()
{
    if (busy_)
        return;
    QWidget *w = shell::WindowRegistry::instance().show(QStringLiteral("sifKAZALNIK"));
    if (!w || w == editor_)
        return;
    editor_ = w;
    // The list is read again when the editor goes, if this window is still there then.
    connect(w, &QObject::destroyed, this, [this] { reread(); });
}

void RUKKazalniki::reread()
{
    if (!rs || busy_)
        return;
    // The definitions may have changed: the stored results are read again and shown as the
    // company's; a user limited to some cost centres is shown only figures evaluated for them,
    // at once, as when the window opens.
    const bool limited = core::costCentresRestricted();
    try {
        openIndicators(limited);
    } catch (const vb::Error &e) {
        ui::showErrorBox(QString(), e);
        return;
    }
    showStoredStamps();
    if (limited) {
        Tabela->setVisible(false);
        // After the editor is gone: the evaluation lets events through, the editor's deletion
        // among them.
        QMetaObject::invokeMethod(this, [this] { posodobi_kazalnike(); }, Qt::QueuedConnection);
    }
}

void RUKKazalniki::nalog_DropDown()
{
    const QString text = nalog->currentText();
    try {
        if (aboveBlank(text)) {
            const QString t = codelists::sqlQuote(text.trimmed());
            if (vb::IsNumeric(vb::Variant(text))) {
                rsNalogi->setFilter(QStringLiteral("Nalog >='") + t + QStringLiteral("' "));
                rsNalogi->setSort(QStringLiteral("Nalog"));
            } else {
                rsNalogi->setFilter(QStringLiteral("Opis >='") + t + QStringLiteral("' "));
                rsNalogi->setSort(QStringLiteral("Opis"));
            }
        } else {
            rsNalogi->setFilter(QString());
            rsNalogi->setSort(QStringLiteral("Nalog"));
        }
    } catch (const vb::Error &) {
        rsNalogi->setFilter(QString());
    }
    auto &p = dialogs::GridR::instance();
    p.rs = rsNalogi;
    p.xcombo = nalog;
    p.Xfield = QStringLiteral("Nalog");
    p.xtext = Nalopis;
    p.Tfield = QStringLiteral("Opis");
    p.Tabela->ClearFields();
    p.Tabela->setRecordset(rsNalogi);
    const QPoint form = grid::toTwips(frameGeometry().topLeft());
    const QPoint frame = grid::toTwips(Frame1->pos());
    const QPoint combo = grid::toTwips(nalog->pos());
    p.setTop(frame.y() + form.y() + combo.y() + grid::toTwips(nalog->height()) + 300);
    p.setLeft(frame.x() + form.x() + combo.x() + 50);
    p.maxh = grid::toTwips(frameGeometry().height()) + form.y() + 500;
    p.Levo = false;
    p.Show();
}

bool RUKKazalniki::nalog_Validate()
{
    const QString text = nalog->currentText();
    // A prefix that no cost centre of the user begins with is refused by name.
    if (!core::acceptCostCentre(text, true))
        return false;
    if (!aboveBlank(text) || !rsFind)
        return true;
    try {
        if (core::FindNalog(*rsFind, core::SeekKey(text)))
            Nalopis->setText(core::NzString(rsFind->Fields(QStringLiteral("Opis"))));
    } catch (const vb::Error &) {
    }
    return true;
}

bool RUKKazalniki::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<grid::MaskedDateBox *>(watched)) {
            box->setSelStart(0);
            box->setSelLength(10);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RUKKazalniki::closeEvent(QCloseEvent *e)
{
    // An evaluation or a graph still runs in this window: it closes only after them.
    if (busy_ || graphRunning_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void RUKKazalniki::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!Tabela)
        return;
    const int h = height() - Tabela->y() - grid::toPixels(500);
    if (h > 0)
        Tabela->resize(width() - Tabela->x() - grid::toPixels(150), h);
}

void registerWindows()
{
    shell::registerWindow(kName, [] { return new RUKKazalniki; });
    shell::registerWindow(QStringLiteral("sifKAZALNIK"), [] { return new sifKAZALNIK; });
}

} // namespace indicators
