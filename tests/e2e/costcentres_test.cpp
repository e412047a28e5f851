// A user limited to some cost centres (the demo's KOMERCIALA, "nalog like '4%'") prints the
// figures of none of the others. Every printout of the statement windows, the realization and
// the plans is made through the windows as that user makes it, on an installation of the demo
// writer, printed to PDF and read back: no other cost centre's code or name is in the text. A
// range typed with another cost centre is refused by name. The printouts are those the windows
// of the statement and the plans name in the source (a new one there must join the table).
#include "core/globals.h"
#include "obol/obolstate.h"
#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/statementwindow.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/printframe.h"
#include "obolprint/register.h"
#include "planning/printdialog.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/frmlogin.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Every test run works on one demo installation; centres() reads its cost centres and the test
// loads it as ZEV_HOME.
const QString &installation() { return printwalk::installationOf(1500); }

// Both texts are trimmed when read, because named() looks for the code between white space and for
// the name as an exact piece of the printed text.
struct Centre {
    QString code, name;
};

// `where` goes into the SQL as it stands, so it must be a complete condition. The order by nalog
// matters to the callers: front() and back() of the result are taken as the lowest and highest
// code when a range is typed.
std::vector<Centre> centres(const QString &where)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT nalog, opis FROM NALOGI WHERE ") + where + QStringLiteral(" ORDER BY nalog"),
             core::connections().cnTol,
             db::adOpenStatic, db::adLockReadOnly);
    std::vector<Centre> out;
    // An empty result leaves the vector empty; the test asserts the sizes itself, since a search
    // for no names would find nothing in any text.
    for (; !rs->EOF(); rs->MoveNext())
        out.push_back({rs->Fields("nalog").Value().toString().trimmed(), rs->Fields("opis").Value().toString().trimmed()});
    return out;
}

// What of `others` a printed text names: a code of two or more characters standing alone, or a
// name.
QStringList named(const QString &text, const std::vector<Centre> &others)
{
    // A code must have white space or an end of the text on both sides. With the code 20, "mesto
    // 20 skupaj" is a hit, while "2025" and "1.520,00" are not, so amounts and dates seldom pass
    // for codes.
    QStringList found;
    for (const Centre &c : others) {
        // A code of one character is not searched for, as a lone digit may stand anywhere in a
        // printout; such a centre can still be found by its name.
        if (c.code.size() >= 2
            && text.contains(QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(c.code)
                                                + QStringLiteral("(\\s|$)"))))
            found << c.code;
        // Every text contains the empty string, so a centre without a name would otherwise be
        // reported for each printout.
        if (!c.name.isEmpty() && text.contains(c.name))
            found << c.name;
    }
    return found;
}

// The user at the printer: whatever the report printer shows is printed to PDF at once (a report
// with nothing to print is closed), so that a dialog waiting between its sheets goes on.
class AtThePrinter {
public:
    AtThePrinter(ui::TestPrompter &prompter, const QString &folder) : prompter_(prompter), folder_(folder)
    {
        // The connection has no context object, but the timer is a member: it goes together with
        // the object the lambda points to, and no tick comes after that.
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(5);
    }
    // `text` stays empty when the report had nothing to print, and `nothing` tells that case from
    // a PDF that was read back.
    struct Printed {
        QString family, text;
        bool nothing = false;
    };
    std::vector<Printed> printed;
    // Lets events run until the printer is closed.
    void waitUntilClosed()
    {
        QElapsedTimer t;
        t.start();
        // Printing happens in look(), on ticks of the timer delivered by processEvents(). After 60
        // seconds the loop gives up and the check below fails, instead of the test hanging. When
        // the printer is not loaded it returns at once.
        while (report::frmOTISK::instance()->isLoaded() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    }

private:
    void look()
    {
        auto *w = report::frmOTISK::instance();
        // If printing lets events run, the timer can tick again inside the click below; busy_
        // turns that nested call away, so a report is not printed twice. A printer that is loaded
        // but not yet visible is left for a later tick.
        if (busy_ || !w->isLoaded() || !w->isVisible())
            return;
        busy_ = true;
        const QString family = report::handover().ImeIzpisa;
        // Only the definition that is selected gets printed, so a family with a second one would
        // leave that one unread.
        EXPECT_EQ(w->Combotip->count(), 1) << family.toStdString() << ": every definition of the family is to be printed";
        const int pdfIndex = testsupport::pdfPrinterIndex();
        if (w->Comboprt->currentIndex() != pdfIndex) {
            w->Comboprt->setCurrentIndex(pdfIndex);
            w->Comboprt_Click();
        }
        // The count of sheets so far keeps the files of one case apart: the first is family-0.pdf,
        // the next family-1.pdf. The test clears `printed` before each case, so the numbers start
        // from 0 again.
        const QString pdf = QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(family).arg(printed.size()));
        // The answer has to be queued before the click, which asks for the file's name while it
        // runs.
        prompter_.answerFile(pdf);
        w->Commandtisk->click();
        // Two results are accepted: Done, whose PDF is read back, and NothingToPrint, which leaves
        // the text empty. Any other one fails the check below.
        Printed p{family, {}, w->lastResult == report::RunResult::NothingToPrint};
        if (w->lastResult == report::RunResult::Done)
            p.text = testsupport::pdfText(pdf, QStringLiteral("costcentres-") + QFileInfo(pdf).completeBaseName());
        else
            EXPECT_TRUE(p.nothing) << family.toStdString() << " " << int(w->lastResult);
        // A printer still open here would be printed again on the next tick, and waitUntilClosed()
        // would never see it closed.
        if (w->isLoaded())
            w->close();
        printed.push_back(p);
        busy_ = false;
    }
    ui::TestPrompter &prompter_;
    QString folder_;
    QTimer timer_;
    bool busy_ = false;
};

// Sets up what both statement windows share: ownership by the caller, a plain progress object, a
// size, and the period from 1 January to 31 March 2025. The window is shown before the dates are
// typed; requesting the statement is left to the two functions below.
template <class W>
std::unique_ptr<W> statementWindow()
{
    auto w = std::make_unique<W>();
    // The unique_ptr owns the window. Were it to delete itself on close(), the pointer would
    // delete it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->resize(1200, 700);
    w->show();
    w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    return w;
}

// The period window on the first quarter, its statement requested (built when the user may).
std::unique_ptr<obol::RukObol> periodWindow()
{
    // The pauses the window asks for are replaced by an empty function, so building takes no
    // waiting time.
    auto w = statementWindow<obol::RukObol>();
    w->setSleep([](int) {});
    w->prviPrikaz = false;
    w->Command1_Click();
    return w;
}

// The cumulative window on the first quarter, first shown.
std::unique_ptr<obol::ZevObol> cumulativeWindow()
{
    auto w = statementWindow<obol::ZevObol>();
    w->Form_Activate();
    return w;
}

} // namespace

// The order carries the test: the statements are built before the login, the windows are opened
// afresh after it, and a table of cases is run on them. Each case is judged by what AtThePrinter
// read back from its PDFs and by the message boxes it raised.
TEST(CostCentresOfTheUser, NoPrintoutOfAUserLimitedToSomeCostCentresNamesAnother)
{
    testsupport::TempDir windir, out;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    testsupport::EnvGuard home{"ZEV_HOME", installation()};
    printwalk::loadFirm(installation(), [](const QString &) { return true; });
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    // The refusals are message boxes; what they say is read back from the calls.
    prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
        // Message boxes nobody prepared an answer for are let through and stay in calls(), where
        // refusedNames() finds them. Any other unexpected prompt, such as one for a file, still
        // fails the test.
        if (c.kind != ui::ScriptedPrompter::Kind::MsgBox)
            ui::failTestOnPromptProblem(c);
    });
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);

    // The director builds the statements of the first quarter.
    {
        // Both windows of this block are closed and gone before KOMERCIALA logs in, so that
        // nothing opened under the director's rights is used in the cases.
        auto p = periodWindow();
        ASSERT_TRUE(p->state().shown.opened);
        p->close();
        auto z = cumulativeWindow();
        prompter.answer(ui::vbYes); // several months
        z->kreiraj->click();
        ASSERT_TRUE(z->state().obolOdprt);
        z->close();
    }

    // KOMERCIALA logs in.
    shell::frmLogin login([](const QString &level) { core::user().userLevel = level; });
    login.txtUserName->setText(QStringLiteral("KOMERCIALA"));
    login.txtPassword->setText(QStringLiteral("prodaja"));
    login.cmdOK_Click();
    ASSERT_EQ(login.outcome(), shell::frmLogin::LoggedIn);
    ASSERT_EQ(core::user().userLevel, QStringLiteral("03"));
    ASSERT_EQ(core::user().costCondition, QStringLiteral("nalog like '4%'"));
    // The two lists split the cost centres by the user's own condition: what must not appear in a
    // printout, and what should appear in at least one.
    const std::vector<Centre> others = centres(QStringLiteral("NOT (nalog LIKE '4%')"));
    const std::vector<Centre> own = centres(QStringLiteral("nalog LIKE '4%'"));
    // Without enough other centres the search for them would prove nothing, so the sizes are
    // asserted before any case runs.
    ASSERT_GT(others.size(), 10u);
    ASSERT_GT(own.size(), 2u);

    // Declared after the prompter it refers to, and so destroyed before it. From here on, any
    // report shown is printed as soon as events run.
    AtThePrinter at(prompter, out.path());
    auto refusedNames = [&](size_t from) {
        // Only calls from index `from` on are looked at. With 12 calls made before a case, its own
        // begin at index 12, so an earlier refusal cannot count for it.
        QStringList r;
        for (size_t i = from; i < prompter.calls().size(); ++i)
            if (prompter.calls()[i].text.startsWith(QStringLiteral("Stroškovno mesto")))
                r << prompter.calls()[i].text;
        return r;
    };
    // A dialog refused what was typed: it stays open, and nothing reached the printer.
    auto stillOpen = [&](const auto &dialog) {
        // Checked before any events run: afterwards AtThePrinter would have printed and closed the
        // report, and the handover would no longer show.
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded()) << "what was typed was handed over";
        at.waitUntilClosed();
        // Delivers the pending deletions at once, so a dialog that closed itself is really gone
        // and its QPointer null. The argument must therefore be a QPointer; a plain pointer would
        // be left dangling.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog) << "what was typed was printed";
        return !dialog.isNull();
    };
    auto typeRange = [](obolprint::PrintFrame &d, const char *from, const char *to) {
        d.nalog[0]->setEditText(QString::fromLatin1(from));
        // The upper box is enabled first, whatever state the dialog left it in.
        d.nalog[1]->setEnabled(true);
        d.nalog[1]->setEditText(QString::fromLatin1(to));
    };

    // Both windows stay open through all the cases, whose lambdas hold references to them; they
    // are closed only after the loop.
    auto p = periodWindow();
    p->Option1->setChecked(true);
    p->Option1_Click();
    auto z = cumulativeWindow();
    z->Option1->setChecked(true);
    z->Option1_Click();

    // Every printout the windows offer, as the user asks for it.
    struct Case {
        QString what;
        const char *family;
        std::function<void()> run;
        bool typesAnotherCentre;
    };
    std::vector<Case> cases;
    // The printouts both statement windows offer, and the realization of each.
    auto statementCases = [&](obol::StatementWindow &w, const QString &which, const char *realization) {
        // The lambdas run after this function has returned, so the local flag is copied into them,
        // while `w` refers to a window that outlives them.
        const bool cumulative = w.cumulative();
        cases.push_back({which + ": Tiskaj, every cost centre of the list", "POR_OBOL1",
                         [&w, cumulative] {
                             w.DATA2->Recordset()->MoveFirst();
                             w.menutiskaj->trigger();
                             auto *d = obolprint::IzpisObol::instance(cumulative, nullptr);
                             d->Option3->setChecked(true);
                             d->Option3_Click();
                             d->Combo1->setEditText(QStringLiteral("10"));
                             const QString first = d->nalog[0]->currentText();
                             bool cancel = false;
                             // A centre outside the user's 4 range is put in the lower box, index
                             // 0, and its check is called directly. `cancel` starts false, so true
                             // can only come from the refusal. The first code is put back before
                             // printing. The message raised here is the refusal this case is
                             // expected to show.
                             d->nalog[0]->setEditText(QStringLiteral("1"));
                             d->nalog_Validate(0, cancel);
                             EXPECT_TRUE(cancel);
                             d->nalog[0]->setEditText(first);
                             d->Dodaj->click();
                         },
                         true});
        cases.push_back({which + ": Tiskaj, Skupaj podjetje", "POR_OBOL1",
                         [&w, cumulative] {
                             // Columns count from 0, so Cols() - 1 is the last one. It must be
                             // selected before the menu is triggered.
                             w.Gridpod->setCol(w.Gridpod->Cols() - 1);
                             w.menutiskaj->trigger();
                             obolprint::IzpisObol::instance(cumulative, nullptr)->Dodaj->click();
                         },
                         false});
        cases.push_back({which + ": Tiskaj with the plan", "POR_OBOLP",
                         [&w, cumulative] {
                             w.DATA2->Recordset()->MoveFirst();
                             // The second click on the same box below takes the plan off again,
                             // because later cases use this same window.
                             w.ChKPLAN->click();
                             w.menutiskaj->trigger();
                             obolprint::IzpisObol::instance(cumulative, nullptr)->Dodaj->click();
                             w.ChKPLAN->click();
                         },
                         false});
        cases.push_back({which + ": Masovni izpis, a range typed over every cost centre, then the list's", "POR_OBOL1",
                         [&, cumulative] {
                             w.mnuMASizpis->trigger();
                             QPointer<obolprint::IzpisObolMas> m = obolprint::IzpisObolMas::instance(cumulative, nullptr);
                             // The range the dialog proposes is kept before it is overwritten,
                             // since the second half of the case prints exactly that one.
                             const QString first = m->nalog[0]->currentText(), last = m->nalog[1]->currentText();
                             m->Check3->setChecked(true);
                             m->Combo1->setEditText(QStringLiteral("10"));
                             typeRange(*m, "1", "99999");
                             m->Dodaj->click();
                             // If the dialog is gone, `m` is null and must not be used further;
                             // the failure has already been recorded by stillOpen().
                             if (!stillOpen(m))
                                 return;
                             // The texts made by qPrintable() live until the end of this
                             // statement, long enough for typeRange() to copy them into the boxes.
                             typeRange(*m, qPrintable(first), qPrintable(last));
                             m->Dodaj->click();
                         },
                         true});
        // No dialog is driven here: triggering the menu entry is all the case does. The family
        // differs between the two windows and comes from the caller.
        cases.push_back({which + ": Izpis realizacije", realization, [&w] { w.mnurealizacija->trigger(); }, false});
    };
    statementCases(*p, QStringLiteral("period"), "POR_realizacija");
    statementCases(*z, QStringLiteral("cumulative"), "POR_Krealizacija");
    cases.push_back({QStringLiteral("cumulative: Izpis poročila, a range typed over every cost centre, then the user's"),
                     "POR_OBOLPOR",
                     [&] {
                         z->mnuportisk->trigger();
                         auto *d = obolprint::IzpisObolPor::instance(nullptr);
                         typeRange(*d, "1", "99999");
                         d->Dodaj->click();
                         EXPECT_FALSE(report::frmOTISK::instance()->isLoaded())
                             << "the range of another's cost centres was handed over";
                         at.waitUntilClosed();
                         // The codes are sorted, so front() and back() span all the user's
                         // centres. Every code starting with 4 was read into `own`, whatever its
                         // length.
                         typeRange(*d, qPrintable(own.front().code), qPrintable(own.back().code));
                         d->Dodaj->click();
                         d->close();
                     },
                     true});
    cases.push_back({QStringLiteral("plans: the summary plan of every project, then of another's project"), "POR_plan",
                     [&] {
                         QPointer<planning::PlanPrintDialog> d =
                             planning::PlanPrintDialog::open(planning::PlanReport::Summary, QString());
                         d->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
                         // Project 80001 does not begin with 4, so it lies outside the user's
                         // condition and has to be refused before the plan of every project is
                         // asked for.
                         d->setProjects(QStringLiteral("80001"));
                         d->dodaj_Click();
                         if (!stillOpen(d))
                             return;
                         d->setProjects(QString());
                         d->dodaj_Click();
                     },
                     true});
    cases.push_back({QStringLiteral("plans: the analytic plan of every project"), "POR_aplan",
                     [&] {
                         auto *d = planning::PlanPrintDialog::open(planning::PlanReport::Analytic, QString());
                         d->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
                         d->dodaj_Click();
                     },
                     false});

    std::set<QString> families;
    // Guards the main check against passing on unreadable or empty PDFs: at least one printout
    // must name a centre of the user's own.
    bool ownNamed = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // Taken before the case runs, as the starting index for refusedNames().
        const size_t calls = prompter.calls().size();
        at.printed.clear();
        c.run();
        // A case may end with its report only handed over; the printing itself, and any further
        // sheets of a dialog, happen during this wait.
        at.waitUntilClosed();
        // The dialogs that closed themselves go, as they do between two clicks of the user.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(at.printed.empty()) << "nothing reached the printer";
        for (const auto &printed : at.printed) {
            EXPECT_EQ(printed.family, QString::fromLatin1(c.family));
            families.insert(printed.family);
            // Compared with an empty list rather than tested for emptiness, so a failure shows
            // which codes and names were found.
            EXPECT_EQ(named(printed.text, others), QStringList()) << printed.text.toStdString();
            ownNamed = ownNamed || !named(printed.text, own).isEmpty();
        }
        // At least one refusal is enough. Cases without the flag are not checked for refusals.
        if (c.typesAnotherCentre)
            EXPECT_FALSE(refusedNames(calls).isEmpty()) << "a cost centre of another was not refused";
    }
    EXPECT_TRUE(ownNamed);
    // Every printout the windows of the statement and of the plans name is in the table.
    QSet<QString> inTheSources;
    for (const char *folder : {"obol", "obolprint", "planning"})
        inTheSources += testsupport::reportNamesInTheSources(QString::fromLatin1(folder));
    ASSERT_FALSE(inTheSources.isEmpty());
    // The check goes one way: a name in the sources that no case brought to the printer fails. A
    // family counts even when its report had nothing to print.
    for (const QString &name : inTheSources)
        EXPECT_TRUE(families.count(name)) << name.toStdString() << " is not printed by the table";

    p->close();
    z->close();
    // The entry hook and the wait interval are not tied to an object of this test, so they are set
    // back here for whatever runs later in the same program.
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
    printwalk::closeFirm();
}
