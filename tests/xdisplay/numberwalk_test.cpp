// Every number a user can type into a report request, on a real display: each request dialog
// gets a table of values a money or number type cannot hold, or that are no number at all, in
// every text box, and then "V redu" is pressed.
// Nothing may end the program (an error escaping a handler fails the test, see xmain.cpp), no
// box may show a bare "Številka napake" or an English word.
#include "xdisplay/realinput.h"

#include "app/allwindows.h"
#include "core/globals.h"
#include "ledger_reports/requestwindow.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every box is answered at once, as the cautious answer: OK, No, Cancel; file and printer
// dialogs are cancelled. The texts are kept.
class WalkPrompter : public ui::ScriptedPrompter {
public:
    QStringList texts;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        switch (style & 7) {
        case ui::vbOKCancel:
        case ui::vbYesNoCancel:
        case ui::vbRetryCancel: return ui::vbCancel;
        case ui::vbYesNo: return ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbOK;
        }
    }
    bool askYesNo(const QString &text, const QString &title, bool) override
    {
        texts << title + QStringLiteral(": ") + text;
        return false;
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &) override
    {
        texts << title + QStringLiteral(": ") + prompt;
        return {};
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }
};

// A window of the program's own that a button or menu entry shows modally: closed at once.
class ModalCloser {
public:
    ModalCloser()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

QList<QPushButton *> buttonsOf(QWidget *w)
{
    QList<QPushButton *> out;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled())
            out << b;
    return out;
}

// The text boxes a user types into (not the date boxes, whose mask takes digits only, nor the
// boxes inside combo and spin boxes).
QList<QLineEdit *> boxesOf(QWidget *w)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || qobject_cast<grid::MaskedDateBox *>(e))
            continue;
        if (qobject_cast<QComboBox *>(e->parentWidget()) || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            continue;
        out << e;
    }
    return out;
}

// The errors that escaped a command: in the program each would end it.
QStringList &escaped()
{
    static QStringList e;
    return e;
}

// Runs a click or a key as the event loop would, keeping what escapes it.
void guarded(const QString &where, const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        escaped() << where + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        escaped() << where;
    }
}

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

void settleEvents(int ms = 30)
{
    xdisplay::settle(ms);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAllBut(const QSet<QWidget *> &keep)
{
    for (int round = 0; round < 3; ++round) {
        for (QWidget *w : shownWindows())
            if (!keep.contains(w))
                w->close();
        settleEvents();
    }
}

// Shows a registered window afresh.
QWidget *open(const QString &name)
{
    QWidget *w = shell::WindowRegistry::instance().show(name);
    settleEvents();
    return w;
}

const QRegularExpression &englishWords()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(the|of|is|not|error|invalid|overflow|cannot|failed|unknown|mismatch|out of range|"
                       "no such|syntax|type|value|integer|too (large|big))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

TEST(TypedNumberWalk, NoValueTypedIntoADialogEndsTheProgramOrShowsARawError)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path(), [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(dir.path()).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(dir.path()).filePath(QStringLiteral("GAX.MDB")));
        s.reportsFolder = testsupport::installedReports();
        s.delovniImenik = dir.path() + QLatin1Char('/');
    });
    core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
    testsupport::EnvGuard windir("ZEV_WINDIR", dir.path());
    vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    app::registerAllWindows();
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    WalkPrompter prompts;
    ui::PrompterGuard guard(prompts);
    ModalCloser closer;
    auto &registry = shell::WindowRegistry::instance();
    const QSet<QWidget *> before = shownWindows();

    // Every request dialog among the registered windows (the report requests of the ledger and the
    // sales): each value is typed into every text box at once (each box left with Tab, so that
    // its own check runs), then "V redu" is pressed.
    const char *values[] = {"99999999999999999999", "-99999999999999999999", "1e308", "1,2,3", "abc", ""};
    QStringList faults, walked;
    for (const QString &name : registry.names()) {
        for (const char *value : values) {
            QPointer<QWidget> d = open(name);
            auto *request = dynamic_cast<ledger_reports::RequestWindow *>(d.data());
            if (!request) {
                closeAllBut(before);
                break;
            }
            if (walked.isEmpty() || walked.back() != name)
                walked << name;
            const QString where = name + QStringLiteral(" = \"") + QString::fromLatin1(value) + QStringLiteral("\" / ");
            prompts.texts.clear();
            for (QPointer<QLineEdit> box : boxesOf(d)) {
                guarded(where + box->objectName(), [&] {
                    if (!box || !box->isVisible() || !box->isEnabled())
                        return;
                    box->setFocus();
                    box->selectAll();
                    QTest::keyClick(box, Qt::Key_Delete);
                    QTest::keyClicks(box, QString::fromLatin1(value));
                    if (box && box->hasFocus())
                        QTest::keyClick(box, Qt::Key_Tab);
                });
                if (!d)
                    break;
            }
            settleEvents();
            if (d && request->Dodaj->isVisible()) {
                guarded(where + QStringLiteral("V redu"), [&] { request->Dodaj->click(); });
                settleEvents(60);
            }
            for (const QString &said : prompts.texts) {
                if (said.contains(QStringLiteral("Številka napake")) || said.contains(englishWords()))
                    faults << where + said;
            }
            closeAllBut(before);
        }
    }
    EXPECT_TRUE(walked.contains(QStringLiteral("Izpis_salprometa"))) << walked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(escaped().isEmpty()) << "errors that end the program:\n" << escaped().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    closeAllBut(before);
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    report::resetHandover();
    office::setFileOpener({});
    vb::setClockForTesting(QDateTime());
    testsupport::closeDemoFirm();
}
