// The walk's session: the firm opened as the start-up opens it, and each step driven through the
// program's own windows and widgets: the login window answered, the date boxes typed key by key
// and left with Tab, the statement asked for with its button, the allocation run from the
// window's menu with its questions and dialog answered Da or Ne, the window left by "Zapri", by
// its close, by Esc, or kept open for the next step.
#include "walk_p.h"

#include "allocation/register.h"
#include "app/allwindows.h"
#include "codelists/codelistwindow.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/inifile.h"
#include "core/registry.h"
#include "obol/obolstate.h"
#include "obolprint/izpisobol.h"
#include "report/frmotisk.h"
#include "support/pdfprinter.h"
#include "support/pdfprinters.h"
#include "oboledit/obollist.h"
#include "oboledit/sifplan.h"
#include "indicators/sifkazalnik.h"
#include "dialogs/adorfilt.h"
#include "dialogs/filterslots.h"
#include "dialogs/frmtisk.h"
#include "graphs/rukgpod.h"
#include "indicators/rukkazalniki.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "graphs/rukgrafi.h"
#include "platform/chart/chartview.h"
#include "platform/office/opener.h"
#include "platform/office/xlsfixture.h"
#include "platform/vb/files.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "shell/frmlogin.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <utility>

namespace walk {

namespace {

// Every question of a step is answered as the step says; nothing is written outside the walk's
// folder; what was asked is kept for the case file.
class WalkPrompter : public ui::ScriptedPrompter {
public:
    explicit WalkPrompter(QString folder) : folder_(std::move(folder)) { setProblemHandler([](const Call &) {}); }
    bool yes = true;
    QStringList texts;
    int questions = 0; // the boxes that asked (answered as the step says)
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        if ((style & 7) != ui::vbOKOnly)
            ++questions;
        switch (style & 7) {
        case ui::vbYesNo:
        case ui::vbYesNoCancel: return yes ? ui::vbYes : ui::vbNo;
        case ui::vbOKCancel: return yes ? ui::vbOK : ui::vbCancel;
        case ui::vbRetryCancel: return ui::vbCancel;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbOK;
        }
    }
    bool askYesNo(const QString &text, const QString &title, bool) override
    {
        texts << title + QStringLiteral(": ") + text;
        ++questions;
        return yes;
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        texts << title + QStringLiteral(": ") + prompt;
        ++questions;
        return yes ? defaultText : QString();
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &o) override
    {
        const bool pdf = o.defaultSuffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ||
                         o.filter.contains(QLatin1String("pdf"), Qt::CaseInsensitive);
        lastSaved = QDir(folder_).filePath(QStringLiteral("izvoz%1.%2").arg(++saved_).arg(pdf ? QStringLiteral("pdf") : QStringLiteral("csv")));
        return lastSaved;
    }
    QString lastSaved; // the file last named for a save

private:
    QString folder_;
    int saved_ = 0;
};

// How long a step may work before the walk's user presses the build's stop button (seconds,
// ZEV_WALK_STEP_SECONDS, 120 unless set): a step that works longer is reported, not waited for.
QElapsedTimer &stepClock()
{
    static QElapsedTimer clock;
    return clock;
}
bool &stoppedByUser()
{
    static bool stopped = false;
    return stopped;
}
qint64 stepLimitMs()
{
    const int s = qEnvironmentVariableIntValue("ZEV_WALK_STEP_SECONDS");
    return qint64(s > 0 ? s : 120) * 1000;
}

// The builds of the walk report their progress to nobody; the stop button is pressed once a
// step has worked longer than a user waits.
// What the walk's user does while a build works (once, at the build's first yield), as the
// step says; none when empty.
std::function<void()> &duringWork()
{
    static std::function<void()> action;
    return action;
}

class QuietProgress : public obol::BuildProgress {
public:
    // The build lets events run now and then, as the program's progress does: the user's
    // action of the step comes in at the first of them.
    void step(long done) override
    {
        if (duringWork()) {
            QTimer::singleShot(0, std::exchange(duringWork(), nullptr));
            QApplication::processEvents();
        } else if (done % 64 == 0) {
            QApplication::processEvents();
        }
    }
    bool stopRequested() override
    {
        if (stepClock().isValid() && stepClock().elapsed() > stepLimitMs())
            stoppedByUser() = true;
        return stoppedByUser();
    }
};

void events()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Types `text` over the box key by key, as a user does after a click into it, and leaves it by Tab.
void typeDate(grid::MaskedDateBox *box, const QString &text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    box->setSelStart(0);
    box->setSelLength(static_cast<int>(box->Text().size()));
    for (const QChar ch : text)
        QTest::keyClicks(box, QString(ch));
    QTest::keyClick(box, Qt::Key_Tab);
    events();
}

// One key typed into the widget that has the focus (a letter of the language as the keyboard
// sends it: a key without a code, with its text).
void typeKey(QWidget *w, QChar ch)
{
    if (ch.unicode() < 128)
        QTest::keyClicks(w, QString(ch));
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A typed cell left as the step says: Enter, Down, Esc twice (the cell and the row's changes
// dropped), or left open.
void leaveCell(CellLeave how)
{
    switch (how) {
    case CellLeave::Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
    case CellLeave::Down: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); break;
    case CellLeave::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case CellLeave::Open: break;
    }
}

// The current row's cell of `column` typed over key by key and left as `how` says.
void typeOver(codelists::CodeListWindow &w, int column, const QString &text, CellLeave how)
{
    w.Tabela->setFocus();
    w.Tabela->setCol(column);
    events();
    for (const QChar ch : text)
        typeKey(QApplication::focusWidget(), ch);
    leaveCell(how);
}

// "Brisanje" of the list's toolbar, its questions answered as the step says.
void pressDelete(codelists::CodeListWindow &w)
{
    if (grid::ToolbarButton *b = w.Gumbi->buttonByDescription(QStringLiteral("Brisanje")))
        w.Gumbi->click(*b);
}

// The list arranged as the step says before its row is looked for: "Sortiranje" over the step's
// column, or "Filtriranje" there (the dialog shows the current row's value of the column),
// "Posodobi" and "V redu"; a filter the dialog asks to mend ("Ali želiš popraviti filter?") is
// given up with "Prekliči".
void arrangeList(codelists::CodeListWindow &w, const Step &step)
{
    const int columns = w.Tabela->columnCountOf();
    if (step.arrange == Arrange::None || columns <= 0)
        return;
    w.Tabela->setFocus();
    w.Tabela->setCol(step.arrangeColumn % columns);
    events();
    const QString button = step.arrange == Arrange::Sort ? QStringLiteral("Sortiranje") : QStringLiteral("Filtriranje");
    if (grid::ToolbarButton *b = w.Gumbi->buttonByDescription(button))
        w.Gumbi->click(*b);
    events();
    if (step.arrange != Arrange::Filter || !dialogs::ADORfilt::isLoaded() || !dialogs::ADORfilt::instance().isVisible())
        return;
    auto &f = dialogs::ADORfilt::instance();
    f.Posodobi->click();
    events();
    f.OK->click();
    events();
    if (dialogs::ADORfilt::isLoaded() && dialogs::ADORfilt::instance().isVisible())
        dialogs::ADORfilt::instance().Prekliči->click();
    events();
    // Back in the list, as the user comes back to it once the dialog has gone.
    QApplication::setActiveWindow(&w);
    events();
}

// The step's row of a code list found as a user finds it in the list the window shows (a
// limited user's list, or a filtered one, may not hold it): true when it is the current row.
bool findCode(codelists::CodeListWindow &w, const CodeList &list, const QString &code)
{
    if (!w.rs || w.rs->State() != db::adStateOpen || w.rs->RecordCount() <= 0)
        return false;
    w.rs->MoveFirst();
    w.rs->Find(QStringLiteral("%1='%2'").arg(QLatin1String(list.key), QString(code).replace("'", "''")));
    return !w.rs->EOF();
}

// An amount as the grids and printouts write it ("-1.234,56").
QString printedAmount(double v)
{
    return QLocale(QLocale::Slovenian).toString(v, 'f', 2).replace(QChar(0x2212), QLatin1Char('-'));
}

// The grid as it stands on the screen, one row a line, cells joined by a tab.
QStringList gridText(const grid::FlexGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace

struct Session::State {
    const Installation &in;
    testsupport::EnvGuard homeEnv{"ZEV_HOME", in.folder()};
    const QString previousCurrent = QDir::currentPath();
    ~State()
    {
        office::setFileOpener({});
        QDir::setCurrent(previousCurrent);
    }
    testsupport::TempDir windir;
    testsupport::TempDir exports;
    testsupport::PdfOnlyPrinters printers;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    WalkPrompter prompter;
    ui::PrompterGuard guard{prompter};
    // Answers a modal dialog of a run (the factors' dialog): "V redu" on Da, "Prekliči" on Ne.
    QTimer modalAnswer;
    QList<QPointer<QDialog>> answered;
    bool busy = false;
    bool yes = true;

    explicit State(const Installation &i) : in(i), prompter(i.folder())
    {
        // A file the program hands to the desktop (a workbook it read or wrote) is opened by nobody.
        office::setFileOpener([](const QString &) { return true; });
        modalAnswer.setInterval(20);
        QObject::connect(&modalAnswer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // One answer a dialog, as a user gives it (the run it starts yields to events while
            // the dialog is still up); a dialog still up after its run has ended is cancelled.
            if (!d || busy)
                return;
            const bool again = answered.contains(d);
            answered << d;
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("VGPdelitev_NOVA"));
            auto *cancel = d->findChild<QPushButton *>(QStringLiteral("Preklici"));
            if (yes && ok && !again) {
                busy = true;
                ok->click();
                busy = false;
            } else if (cancel)
                cancel->click();
            else if (cancel)
                cancel->click();
            else
                d->reject();
        });
    }

    // The statement window's "Tiskaj": the dialog's "Dodaj", the PDF printer chosen in the print
    // window and "Tiskaj" there; the printed text ("" when nothing was printed).
    QString printSheet(obol::StatementWindow &w)
    {
        w.Gridpod->setCol(2);
        w.menutiskaj->trigger();
        events();
        auto *d = obolprint::IzpisObol::instance(w.cumulative(), nullptr);
        if (!d || !d->isVisible())
            return {};
        // "Izpis za izbrano stroškovno mesto", chosen as the user chooses it: the dialog outlives
        // the window and keeps what an earlier print chose.
        d->Option1->click();
        events();
        // Each sheet the dialog hands to the print window is printed there as it comes (the
        // dialog waits for the window before it hands over the next one).
        QString text;
        auto printWaiting = [&] {
            auto *p = report::frmOTISK::instance();
            if (!p->isLoaded() || !p->Commandtisk->isEnabled())
                return;
            const int pdf = testsupport::pdfPrinterIndex();
            if (pdf >= 0 && p->Comboprt->currentIndex() != pdf) {
                p->Comboprt->setCurrentIndex(pdf);
                p->Comboprt_Click();
            }
            prompter.lastSaved.clear();
            p->Commandtisk->click();
            const QString file = prompter.lastSaved;
            if (file.endsWith(QLatin1String(".pdf")) && QFileInfo::exists(file))
                text += testsupport::pdfText(file);
        };
        QTimer sheets;
        sheets.setInterval(10);
        QObject::connect(&sheets, &QTimer::timeout, printWaiting);
        sheets.start();
        d->Dodaj->click();
        sheets.stop();
        events();
        printWaiting(); // the last (or only) sheet, handed over as the dialog closed
        return text;
    }

    // What the walk's folders replace of a loaded firm's settings: the installed report
    // definitions and the working folder inside the installation.
    void settle()
    {
        core::settings().reportsFolder = testsupport::installedReports();
        core::settings().delovniImenik = in.folder() + QLatin1Char('/');
    }

    void closeAll()
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows()) {
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            w->close();
        }
        events();
    }

    // The statement window of the step, opened through the window registry as the menu opens it
    // (or the one a step kept open).
    obol::StatementWindow *statementWindow(bool cumulative)
    {
        const QString name = cumulative ? QStringLiteral("ZevObol") : QStringLiteral("RukObol");
        QWidget *w = shell::WindowRegistry::instance().openWindow(name);
        if (!w)
            w = shell::WindowRegistry::instance().show(name, [](QWidget *opened) {
                if (auto *sw = dynamic_cast<obol::StatementWindow *>(opened))
                    sw->setProgressFactory([] { return std::make_unique<QuietProgress>(); });
                if (auto *ruk = dynamic_cast<obol::RukObol *>(opened))
                    ruk->setSleep([](int) {});
            });
        events();
        auto *sw = dynamic_cast<obol::StatementWindow *>(w);
        if (sw) {
            sw->Form_Activate();
            events();
        }
        return sw;
    }

    // A window of the menu, found open or opened through the window registry as the menu opens it;
    // nothing when it is gone again once the events have run (one that refuses as it opens).
    QWidget *window(const QString &name)
    {
        QPointer<QWidget> w = shell::WindowRegistry::instance().openWindow(name);
        if (!w)
            w = shell::WindowRegistry::instance().show(name);
        events();
        return w.data();
    }

    // The same, a dialog it shows as it opens cancelled, as a user in passing cancels it.
    QWidget *windowInPassing(const QString &name)
    {
        yes = false;
        modalAnswer.start();
        QWidget *w = window(name);
        modalAnswer.stop();
        return w;
    }

    // A window of typed days (its boxes `datumod` and `datumdo`), opened in passing, the step's
    // days typed into it key by key.
    template <class W>
    W *datedWindow(const QString &name, const Step &step)
    {
        auto *w = dynamic_cast<W *>(windowInPassing(name));
        if (w) {
            QApplication::setActiveWindow(w);
            typeDate(w->datumod, step.od);
            typeDate(w->datumdo, step.dd);
        }
        return w;
    }

    // The text of the PDF file a print names in its save dialog ("" when none was written).
    QString printedText(const std::function<void()> &print)
    {
        prompter.lastSaved.clear();
        print();
        events();
        const QString file = prompter.lastSaved;
        return file.endsWith(QLatin1String(".pdf")) && QFileInfo::exists(file) ? testsupport::pdfText(file) : QString();
    }

    void leave(QWidget *w, Leave how)
    {
        if (!w)
            return;
        QPointer<QWidget> p(w);
        switch (how) {
        case Leave::Zapri:
            if (auto *sw = dynamic_cast<obol::StatementWindow *>(w); sw && sw->menuzapri)
                sw->menuzapri->trigger();
            else if (auto *cl = dynamic_cast<codelists::CodeListWindow *>(w); cl && cl->mnuzapri)
                cl->mnuzapri->trigger();
            else
                w->close();
            break;
        case Leave::Close: w->close(); break;
        case Leave::Escape:
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Escape);
            if (p && p->isVisible())
                p->close();
            break;
        case Leave::Kept: break;
        }
        events();
    }
};

Session::Session(const Installation &in) : s_(std::make_unique<State>(in))
{
    app::registerAllWindows();
    allocation::registerWindows();
    const QString folder = in.folder();
    // The firm of the installation's settings file loaded as the main window loads it (every
    // database it names, the archive year's ledger among them).
    testsupport::startDemoInstallation(folder);
    s_->settle();
    // The filter dialog's memory starts empty with the program, as every sequence does.
    dialogs::resetFilterSlots();
    vb::setClockForTesting(QDateTime(walkToday(), QTime(9, 0)));
}

Session::~Session()
{
    // Every window goes with the session, whatever its questions: one left open would carry
    // this sequence's user and rows into the next.
    s_->prompter.yes = true;
    s_->yes = true;
    s_->closeAll();
    if (dialogs::ADORfilt::isLoaded())
        dialogs::ADORfilt::instance().Unload();
    for (QWidget *w : shell::WindowRegistry::instance().openWindows())
        delete w;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vb::setClockForTesting(QDateTime());
    testsupport::stopDemoInstallation();
}

void Session::perform(const Step &step, Model &model)
{
    auto &st = *s_;
    st.prompter.yes = step.act == Act::Allocate || step.act == Act::Edit || step.act == Act::Delete || step.act == Act::Post ||
                              step.act == Act::Import || step.act == Act::Row
                          ? step.yes
                          : true;
    st.yes = st.prompter.yes;
    model.shown.reset();
    model.editedCode.clear();
    model.typed.clear();
    model.posted.clear();
    model.importRows.clear();
    model.importAsked = false;
    model.rowReached = model.rowConfirmed = model.rowAsked = false;
    model.rowTyped = {};
    model.graphPoints.clear();
    model.graphTable.clear();
    model.graphAxis.clear();
    model.indicatorRows.clear();
    model.indicatorsPrinted.clear();
    model.formAmounts.clear();
    model.formPrinted.clear();
    st.prompter.texts.clear();
    st.prompter.questions = 0;
    stepClock().start();
    stoppedByUser() = false;
    try {
        perform(st, step, model);
    } catch (const std::exception &e) {
        // An error that leaves a handler the walk called directly (a menu entry triggered, a
        // window closed) is shown as the program's application object shows it.
        ui::showEscapedError(e);
    }
    model.messages = st.prompter.texts;
    model.stoppedAfterMs = stoppedByUser() ? stepClock().elapsed() : 0;
    stepClock().invalidate();
}

void Session::perform(State &st, const Step &step, Model &model)
{
    switch (step.act) {
    case Act::Login: {
        st.closeAll();
        // The level the login reads is the user's, as the main window takes it.
        shell::frmLogin login([](const QString &level) { core::user().userLevel = level; });
        login.Check1->setChecked(false);
        login.txtUserName->setText(step.user);
        QString password;
        for (const WalkUser &u : walkUsers())
            if (step.user == QLatin1String(u.name))
                password = QLatin1String(u.password);
        login.txtPassword->setText(password);
        login.cmdOK->click();
        events();
        model.user = core::user().userName;
        model.condition = core::user().costCondition;
        break;
    }
    case Act::Entry: {
        // The firm entry chosen as the main window's firm menu chooses it: every window let go,
        // the firm's connections closed, the entry written into the settings file and the firm
        // loaded anew; the user stays logged in. The KOMUNALA entry runs on the same databases.
        st.closeAll();
        auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGax, c.cnGaxShape, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh})
            core::closeQuietly(cn);
        core::WriteIniString(QStringLiteral("PROGRAM"), QStringLiteral("IZBRANO"), core::settings().iniFile,
                             step.komunala ? QStringLiteral("3") : QStringLiteral("1"));
        core::createConnections();
        core::RegistryHost host;
        core::odpribaze(host);
        st.settle();
        break;
    }
    case Act::Open: {
        // A dialog a window shows as it opens is cancelled, as a user in passing cancels it.
        QPointer<QWidget> w = st.windowInPassing(step.window);
        if (w)
            st.leave(w, step.leave);
        break;
    }
    case Act::Edit:
    case Act::Delete: {
        const CodeList *list = codeList(step.window);
        const QString code = list ? codeAt(st.in.folder(), *list, step.row) : QString();
        if (code.isEmpty())
            break;
        QWidget *opened = st.window(step.window);
        auto *w = dynamic_cast<codelists::CodeListWindow *>(opened);
        if (!w)
            break;
        QApplication::setActiveWindow(w);
        // The list sorted, or filtered by the value the step's row holds, then the row found
        // again in what the window shows.
        if (step.arrange == Arrange::Sort || findCode(*w, *list, code))
            arrangeList(*w, step);
        if (findCode(*w, *list, code))
            model.editedCode = code;
        if (model.editedCode.isEmpty()) {
            st.leave(w, Leave::Close);
            break;
        }
        if (step.act == Act::Delete) {
            pressDelete(*w);
        } else {
            model.typed = step.column == 0 ? renamedCode(st.in.folder(), *list, code, step.text) : step.text;
            typeOver(*w, step.column, model.typed, step.cell);
        }
        events();
        st.leave(w, step.leave == Leave::Kept ? Leave::Zapri : step.leave);
        break;
    }
    case Act::Post: {
        // "Novi", then the date, the centre, the kind and the amount typed key by key, each cell
        // left by Tab; the row left by Down (written) or dropped by Esc twice.
        const QStringList centres = leafCodesOf(st.in.folder(), *codeList(QStringLiteral("sifNAL")));
        const QStringList kinds = leafCodesOf(st.in.folder(), *codeList(QStringLiteral("sifVSP")));
        if (centres.isEmpty() || kinds.isEmpty())
            break;
        const QString centre = centres[step.row % centres.size()], kind = kinds[step.kindRow % kinds.size()];
        QWidget *opened = st.window(QStringLiteral("sifobol"));
        auto *w = dynamic_cast<oboledit::ObolListWindow *>(opened);
        if (!w)
            break;
        QApplication::setActiveWindow(w);
        w->Tabela->setFocus();
        w->Novi();
        events();
        const auto date = readTyped(step.od);
        model.posted = QStringLiteral("%1|%2|%3|%4")
                           .arg(date ? date->toString(Qt::ISODate) : QString(), centre, kind,
                                QString::number(std::llround(QString(step.text).replace(',', '.').toDouble() * 100)));
        model.postConfirmed = step.cell != CellLeave::Escape;
        for (const QString &cell : {step.od, centre, kind, step.text}) {
            for (const QChar ch : cell)
                typeKey(QApplication::focusWidget(), ch);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            events();
        }
        if (step.cell == CellLeave::Escape) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        }
        events();
        st.leave(w, step.leave == Leave::Kept ? Leave::Zapri : step.leave);
        break;
    }
    case Act::Forms: {
        // "Izpis bilančnih obrazcev": the days typed key by key, the form's code typed, "Dodaj"
        // (the form computed and handed to the report printer), printed there to a PDF file.
        QPointer<ledger_reports::Izpis_bilobrazcev> w =
            st.datedWindow<ledger_reports::Izpis_bilobrazcev>(QStringLiteral("Izpis_bilobrazcev"), step);
        if (!w)
            break;
        const QString form = step.kind ? QStringLiteral("IPI") : QStringLiteral("BS");
        w->obrazec->combo->setEditText(form);
        if (!w->obrazec->combo->validateNow())
            break;
        w->Option1->click(); // the amounts in euros with cents
        w->Dodaj->click();
        events();
        auto *p = report::frmOTISK::instance();
        if (!p->isLoaded())
            break;
        for (const QString &file : QDir(st.in.folder()).entryList({QStringLiteral("*.MDB")}, QDir::Files)) {
            Sql db(QDir(st.in.folder()).filePath(file));
            if (!db.tables().contains(QStringLiteral("izppost"), Qt::CaseInsensitive))
                continue;
            for (const QString &r : db.rows(QStringLiteral("SELECT trim(aop), printf('%.2f', ZNESEK1) FROM izppost WHERE obrazec = '%1' "
                                                           "AND round(ZNESEK1, 2) > 0 ORDER BY aop")
                                                .arg(form)))
                model.formAmounts << r.section('|', 0, 0) + QLatin1Char('|') + printedAmount(r.section('|', 1).toDouble());
        }
        const int pdf = testsupport::pdfPrinterIndex();
        if (pdf >= 0 && p->Comboprt->currentIndex() != pdf) {
            p->Comboprt->setCurrentIndex(pdf);
            p->Comboprt_Click();
        }
        model.formPrinted = st.printedText([p] { p->Commandtisk->click(); });
        p->close();
        events();
        if (w)
            st.leave(w, step.leave);
        break;
    }
    case Act::Indicators: {
        // "Kazalniki poslovanja": the days typed key by key, "Posodobi", then "Tiskanje" and the
        // grid printer's "Tiskaj" to a PDF file, read back.
        auto *w = st.datedWindow<indicators::RUKKazalniki>(QStringLiteral("RUKKazalniki"), step);
        if (!w)
            break;
        w->osvezi->click();
        events();
        if (w->rs && w->rs->State() == db::adStateOpen && !w->busy()) {
            // The figures as the grid writes them ("###,##0.00"), row by row.
            auto figure = [](const vb::Variant &v) {
                if (v.isNull() || v.isEmpty())
                    return QString();
                return printedAmount(vb::CDbl(v));
            };
            for (w->rs->MoveFirst(); !w->rs->EOF(); w->rs->MoveNext())
                model.indicatorRows << QStringList{core::NzString(w->rs->Fields(QStringLiteral("AOP")).Value()).trimmed(),
                                                   figure(w->rs->Fields(QStringLiteral("NADAN")).Value()),
                                                   figure(w->rs->Fields(QStringLiteral("KUMULATIVNO")).Value()),
                                                   figure(w->rs->Fields(QStringLiteral("PRIMERJAVA")).Value())}
                                           .join(QLatin1Char('|'));
            if (w->rs->RecordCount() > 0)
                w->rs->MoveFirst();
            w->Image2->click();
            events();
            if (dialogs::frmTISK::isLoaded()) {
                model.indicatorsPrinted = st.printedText([] { dialogs::frmTISK::instance()->Commandtisk->click(); });
                if (dialogs::frmTISK::isLoaded())
                    dialogs::frmTISK::instance()->close();
            }
        }
        st.leave(w, step.leave);
        break;
    }
    case Act::Graph: {
        // The graphs window: the days typed key by key, costs, revenues or both chosen, the
        // graph's button clicked; then "TABELA S PODATKI" and the table read as it is shown.
        auto *w = st.datedWindow<graphs::RUKGRAFI>(QStringLiteral("RUKGRAFI"), step);
        if (!w)
            break;
        QRadioButton *side[] = {w->Ops, w->OpP, w->OpR};
        side[step.column]->click();
        QPushButton *button[] = {w->Command2, w->Command1, w->Command3, w->Command5};
        const int builds = w->buildCount();
        button[step.kind]->click();
        events();
        if (w->buildCount() > builds && !w->building()) {
            const chart::ChartControl &c = *w->GRAPH1;
            for (int sr = 1; sr <= c.columnCount(); ++sr)
                for (int pt = 1; pt <= c.rowCount(); ++pt)
                    if (const auto v = c.data(sr, pt))
                        model.graphPoints << QStringLiteral("%1|%2|%3").arg(sr).arg(pt).arg(*v, 0, 'g', 17);
            // A pie has no value axis: its values are the amounts themselves.
            model.graphAxis = c.chartType() == chart::Pie2D ? QString() : c.valueAxisTitle();
            if (c.columnCount() > 0 && c.rowCount() > 0) {
                w->Tabela->click();
                events();
                if (auto *t = dynamic_cast<graphs::RukGpod *>(shell::WindowRegistry::instance().openWindow(QStringLiteral("RukGpod")))) {
                    QApplication::setActiveWindow(t);
                    events();
                    model.graphTable = gridText(*t->Gridpod);
                    st.leave(t, Leave::Close);
                }
            }
        }
        st.leave(w, step.leave);
        break;
    }
    case Act::Row: {
        // A row of the plan or of the indicators' definitions, as a user changes it in the grid:
        // "Novi" and the new row's cells typed key by key, each left by Tab, the row written by
        // Up or dropped by Esc twice; or the step's row found (by its place in the list shown)
        // and its amount or description typed over and left as the step says; or "Brisanje".
        const RowEditor *e = rowEditor(step.window);
        if (!e)
            break;
        QWidget *opened = st.window(step.window);
        auto *w = dynamic_cast<codelists::CodeListWindow *>(opened);
        if (!w)
            break;
        QApplication::setActiveWindow(w);
        // The list sorted, or filtered by the value its step's row holds, before the row is
        // looked for (by its place in the list then shown) or a new one is added.
        auto toStepRow = [&] {
            if (!w->rs || w->rs->State() != db::adStateOpen || w->rs->RecordCount() <= 0)
                return false;
            w->rs->MoveFirst();
            for (long k = step.row % w->rs->RecordCount(); k > 0 && !w->rs->EOF(); --k)
                w->rs->MoveNext();
            return !w->rs->EOF();
        };
        if (step.arrange == Arrange::Sort || toStepRow())
            arrangeList(*w, step);
        if (step.op == RowOp::Add) {
            model.rowTyped = newRowOf(st.in.folder(), *e, step);
            if (!model.rowTyped.cells.isEmpty()) {
                w->Tabela->setFocus();
                if (auto *list = dynamic_cast<oboledit::ObolListWindow *>(w))
                    list->Novi();
                else if (auto *k = dynamic_cast<indicators::sifKAZALNIK *>(w))
                    k->Novi();
                events();
                model.rowReached = true;
                // Tab between the cells, none after the last: Tab there goes on to the next row,
                // which writes this one.
                for (int c = 0; c < model.rowTyped.cells.size(); ++c) {
                    if (c > 0)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    for (const QChar ch : model.rowTyped.cells[c])
                        typeKey(QApplication::focusWidget(), ch);
                    events();
                }
                model.rowConfirmed = step.cell != CellLeave::Escape;
                if (step.cell == CellLeave::Escape)
                    leaveCell(step.cell);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            }
        } else if (toStepRow()) {
            model.rowReached = true;
            if (step.op == RowOp::Remove) {
                model.rowConfirmed = step.yes;
                const int asked = st.prompter.questions;
                pressDelete(*w);
                model.rowAsked = st.prompter.questions > asked;
            } else {
                model.rowTyped = {{step.text}, {e->changeField}};
                model.rowConfirmed = step.cell != CellLeave::Escape;
                typeOver(*w, e->changeColumn, step.text, step.cell);
            }
        }
        events();
        st.leave(w, step.leave == Leave::Kept ? Leave::Zapri : step.leave);
        break;
    }
    case Act::Import: {
        // The plan's workbook PLAN.XLS written into the program folder: a sheet with the cost
        // centres in its first row from column C, the kinds in column A, the amounts between;
        // then "Uvozi iz excela" from the plan's menu, its question answered as the step says.
        const QStringList rows = planWorkbookRows(st.in.folder(), step.row);
        if (rows.isEmpty())
            break;
        QStringList centres, kinds;
        for (const QString &r : rows) {
            if (!centres.contains(r.section('|', 0, 0)))
                centres << r.section('|', 0, 0);
            if (!kinds.contains(r.section('|', 1, 1)))
                kinds << r.section('|', 1, 1);
        }
        using xlsfixture::Cell;
        std::vector<Cell> cells{{0, 0, Cell::Text, 0, QStringLiteral("VS")}, {0, 1, Cell::Text, 0, QStringLiteral("Opis")}};
        // A centre as a user's sheet holds it: a number, or the code's text when it has letters
        // (a renamed centre: the import's rule does not read its column) or a leading zero.
        for (int c = 0; c < centres.size(); ++c)
            cells.push_back(planSheetCentre(centres[c]) && !centres[c].startsWith(QLatin1Char('0'))
                                ? Cell{0, 2 + c, Cell::Integer, centres[c].toDouble(), {}}
                                                        : Cell{0, 2 + c, Cell::Text, 0, centres[c]});
        for (int k = 0; k < kinds.size(); ++k)
            cells.push_back({1 + k, 0, Cell::Integer, kinds[k].toDouble(), {}});
        for (const QString &r : rows)
            cells.push_back({1 + int(kinds.indexOf(r.section('|', 1, 1))), 2 + int(centres.indexOf(r.section('|', 0, 0))), Cell::Number,
                             r.section('|', 2, 2).toLongLong() / 100.0, {}});
        QFile book(QDir(vb::appPath()).filePath(QStringLiteral("PLAN.XLS")));
        if (!book.open(QIODevice::WriteOnly | QIODevice::Truncate))
            break;
        book.write(xlsfixture::workbook({{QStringLiteral("Plan"), cells}}));
        book.close();
        QWidget *opened = st.window(step.window);
        auto *w = dynamic_cast<oboledit::sifPLAN *>(opened);
        if (!w)
            break;
        QApplication::setActiveWindow(w);
        for (const QString &r : rows)
            if (planSheetCentre(r.section('|', 0, 0)))
                model.importRows << r;
        model.importAsked = w->mnuuvoz->isEnabled();
        w->mnuuvoz->trigger();
        events();
        st.leave(w, step.leave == Leave::Kept ? Leave::Zapri : step.leave);
        break;
    }
    case Act::Build:
    case Act::Allocate: {
        // The statement a window shows is the one its grid was last filled with in this step: by
        // its first activation (the days it proposes) or by the step's request. A window whose
        // request was refused keeps the statement it showed, whatever its boxes now say.
        const auto *kept = dynamic_cast<obol::StatementWindow *>(
            shell::WindowRegistry::instance().openWindow(step.cumulative ? QStringLiteral("ZevObol") : QStringLiteral("RukObol")));
        const int fillsBefore = kept ? kept->fillCount() : 0;
        obol::StatementWindow *w = st.statementWindow(step.cumulative);
        if (!w)
            break;
        std::optional<std::pair<QDate, QDate>> activated;
        if (w->fillCount() > fillsBefore)
            activated = std::pair{vb::toQDate(w->obdobjeOd()), vb::toQDate(w->obdobjeDo())};
        model.allowedDays.insert(readTyped(w->datumod->Text()).value_or(QDate()));
        model.allowedDays.insert(readTyped(w->datumdo->Text()).value_or(QDate()));
        const int fills = w->fillCount();
        typeDate(w->datumod, step.od);
        typeDate(w->datumdo, step.dd);
        for (const QString &t : {step.od, step.dd}) {
            if (const auto d = readTyped(t))
                model.allowedDays.insert(*d);
            else
                model.typedSlip = true;
        }
        QPointer<obol::StatementWindow> during(w);
        switch (step.during) {
        case During::None: break;
        case During::Click: // a click into the statement grid
            duringWork() = [during] {
                if (during)
                    QTest::mouseClick(during->Gridpod, Qt::LeftButton, {}, QPoint(20, 20));
            };
            break;
        case During::Again: // the request asked for once more
            duringWork() = [during] {
                if (!during)
                    return;
                if (auto *zev = dynamic_cast<obol::ZevObol *>(during.data()))
                    zev->kreiraj->click();
                else
                    during->Command1->click();
            };
            break;
        case During::Close: // the window closed (its close button, Alt+F4)
            duringWork() = [during] {
                if (during)
                    during->close();
            };
            break;
        case During::Other: // another window opened from the menu
            duringWork() = [] { shell::WindowRegistry::instance().show(QStringLiteral("sifNAL")); };
            break;
        }
        if (step.act == Act::Build) {
            if (auto *zev = dynamic_cast<obol::ZevObol *>(w))
                zev->kreiraj->click();
            else
                w->Command1->click();
        } else {
            st.modalAnswer.start();
            auto *zev = dynamic_cast<obol::ZevObol *>(w);
            if (step.kind == 1)
                w->KVTDELITEV();
            else if (step.kind == 2 && zev)
                zev->delitevVGPsfaktorji->trigger();
            else if (step.kind == 3 && zev && zev->mnukumdelitevs && zev->mnukumdelitevs->isEnabled())
                zev->mnukumdelitevs->trigger();
            else
                w->mnuDELITEV->trigger();
            st.modalAnswer.stop();
        }
        events();
        duringWork() = nullptr;
        if (!during) // closed while it worked: it shows nothing any more
            break;
        const bool proposed = activated && w->fillCount() == fills;
        if (w->fillCount() > fills)
            activated = std::pair{vb::toQDate(w->obdobjeOd()), vb::toQDate(w->obdobjeDo())};
        if (activated) {
            model.shown = Model::Shown{step.cumulative, activated->first, activated->second};
            model.shown->proposed = proposed;
            model.shown->grid = gridText(*w->Gridpod);
            model.shown->exactColumns = w->Option1->isChecked();
            if (w->Lrazlog && !w->Lrazlog->isHidden())
                model.shown->emptied = w->Lrazlog->text();
            auto *zev = dynamic_cast<obol::ZevObol *>(w);
            if (step.printed && zev && zev->menutiskaj && zev->menutiskaj->isEnabled()) {
                // "Tiskaj": the sheet of the first centres from the list's first, to a PDF file.
                model.shown->printAsked = true;
                model.shown->printed = st.printSheet(*zev);
            }
            if (step.exported && zev && zev->mnuexcel) {
                // "Prenos v Excel" into the walk's export folder, read back by the invariants.
                core::setExportFolder(st.exports.path());
                const QString before = zev->lastExport();
                model.shown->exportAsked = true;
                zev->mnuexcel->trigger();
                events();
                if (zev->lastExport() != before)
                    model.shown->exported = zev->lastExport();
            }
        }
        st.leave(w, step.leave);
        break;
    }
    }
}

} // namespace walk
