// Every way the program lets go of a window, on a real display, on an installation of the demo
// writer loaded by the main window as the program loads it: the program's end (Alt+F4 on the
// main window, Datoteka › Konec), the firm switch and the OBOL-variant switch, each with a window
// that holds typing in a box or in a grid cell. The databases are read afterwards: what was typed
// is stored in the firm it was typed for, or the window refuses and the program, its firm and
// its variant stay as they were with that window in front.
#include "xdisplay/demoprogram.h"
#include "xdisplay/gridtyping.h"

#include "app/allwindows.h"
#include "core/globals.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/grid/datagrid.h"
#include "shell/akazalo.h"
#include "shell/hooks.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

extern "C" {
#include <xdo.h>
}

#include <memory>

namespace {

// Each modal box, as it comes, is answered with the next key sequence of the list (real keys);
// its text is kept.
class Boxes {
public:
    explicit Boxes(QList<QByteArray> answers) : answers_(std::move(answers))
    {
        x_ = xdo_new(qgetenv("DISPLAY").constData());
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m == last_ || !m->isVisible() || QApplication::activeWindow() != m)
                return;
            last_ = m;
            const auto *box = qobject_cast<QMessageBox *>(m);
            texts << (box ? box->text() : m->windowTitle());
            const QByteArray keys = texts.size() <= answers_.size() ? answers_[texts.size() - 1] : "Escape";
            xdo_send_keysequence_window(x_, CURRENTWINDOW, keys.constData(), 12000);
            XSync(x_->xdpy, False);
        });
        timer_.start();
    }
    ~Boxes()
    {
        if (x_)
            xdo_free(x_);
    }
    // Waits until `n` boxes were answered and the last has closed.
    bool waitFor(int n)
    {
        return xdisplay::waitUntil([&] { return texts.size() >= n && QApplication::activeModalWidget() == nullptr; });
    }

    QStringList texts;

private:
    QList<QByteArray> answers_;
    QTimer timer_;
    QPointer<QWidget> last_;
    xdo_t *x_ = nullptr;
};

// The demo installation in a folder of the test's own, its users taken out (no login).
using Program = xdisplay::DemoProgram;

// The ways the program lets go of every window at once.
enum class Event { MainAltF4, Konec, FirmSwitch, VariantSwitch };

const char *nameOf(Event e)
{
    switch (e) {
    case Event::MainAltF4: return "Alt+F4 on the main window";
    case Event::Konec: return "Datoteka > Konec";
    case Event::FirmSwitch: return "Datoteka > the archive year's firm";
    case Event::VariantSwitch: return "Datoteka > Izbira obola > Skrajšani OBOL";
    }
    return "";
}

void happen(Program &p, Event e)
{
    switch (e) {
    case Event::MainAltF4:
        ASSERT_TRUE(xdisplay::activate(p.main.get()));
        xdisplay::keys("alt+F4");
        break;
    case Event::Konec: p.main->action(QStringLiteral("konec"))->trigger(); break;
    case Event::FirmSwitch: p.main->mnufirma[2]->trigger(); break;
    case Event::VariantSwitch: p.main->mobol[1]->trigger(); break;
    }
}

bool ends(Event e) { return e == Event::MainAltF4 || e == Event::Konec; }

// A window with something typed, the boxes the event brings and how each is answered.
struct Typing {
    const char *what;
    const char *window;             // its registered name
    void (*type)(QWidget &w);       // types with real keys
    QList<QByteArray> answers;      // of the boxes, in order
    QStringList texts;              // the boxes' texts expected
    bool refuses;                   // the window stays
    const char *database;           // where the typing would be stored
    const char *stored;             // query: non-empty once stored
};

void typeInto(QLineEdit *box, const QString &text)
{
    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([box] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(text);
}

void typeIntoGrid(QWidget &w, const char *field, const QString &text)
{
    auto *g = w.findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    ASSERT_TRUE(g);
    xdisplay::typeIntoCell(g, g->currentIndex().row() < 0 ? 0 : g->currentIndex().row(), field, text);
}

const QString kPlanWarning = QStringLiteral("Trenuten zapis še ni shranjen! \rIzberi najprej gumb SHRANI ali OPUSTI");
const QString kCompanyQuestion = QStringLiteral("Podatki podjetja so spremenjeni. Jih shranim?");
const QString kGridQuestion = QStringLiteral("Sprememba ni shranjena. Zaprem okno brez nje?");

const std::vector<Typing> &typings()
{
    static const std::vector<Typing> all{
        {"STROŠKOVNI PLAN, an amount typed (OK to the warning)", "vplan",
         [](QWidget &w) { typeInto(w.findChild<QLineEdit *>(QStringLiteral("delo")), QStringLiteral("55555")); },
         {"Return"}, {kPlanWarning}, true, "ZEV.MDB", "SELECT count(*) FROM stroskovniplan WHERE delo = 55555"},
        {"Podatki o podjetju, an address typed (Prekliči)", "Vmaticni",
         [](QWidget &w) { typeInto(w.findChild<QLineEdit *>(QStringLiteral("Naslov")), QStringLiteral("Nova ulica 5")); },
         {"Escape"}, {kCompanyQuestion}, true, "TOLSIF.MDB", "SELECT count(*) FROM maticni WHERE Naslov = 'Nova ulica 5'"},
        {"Podatki o podjetju, an address typed (Da)", "Vmaticni",
         [](QWidget &w) { typeInto(w.findChild<QLineEdit *>(QStringLiteral("Naslov")), QStringLiteral("Nova ulica 5")); },
         {"Return"}, {kCompanyQuestion}, false, "TOLSIF.MDB", "SELECT count(*) FROM maticni WHERE Naslov = 'Nova ulica 5'"},
        {"Definicija kazalnikov, an unknown Konto in a cell (Ne)", "sifKAZALNIK",
         [](QWidget &w) { typeIntoGrid(w, "KONTO", QStringLiteral("99999")); },
         {"Return", "Return"}, {QStringLiteral("Konto ne obstaja!"), kGridQuestion}, true, "ZEV.MDB",
         "SELECT count(*) FROM KAZALNIKI WHERE KONTO = '99999'"},
        {"Definicija kazalnikov, a description in a cell", "sifKAZALNIK",
         [](QWidget &w) { typeIntoGrid(w, "OPIS", QStringLiteral("PISANO OB KONCU")); },
         {}, {}, false, "ZEV.MDB", "SELECT count(*) FROM KAZALNIKI WHERE OPIS = 'PISANO OB KONCU'"},
    };
    return all;
}

} // namespace

class LettingGoOnRealDisplay : public ::testing::TestWithParam<std::tuple<Event, int>> {};

TEST_P(LettingGoOnRealDisplay, TypingIsStoredInItsOwnFirmOrTheWindowStaysInFront)
{
    const Event event = std::get<0>(GetParam());
    const Typing &t = typings()[std::get<1>(GetParam())];
    SCOPED_TRACE(std::string(nameOf(event)) + " / " + t.what);
    Program p;
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(p.ownDatabase(), QStringLiteral("ZEV.MDB"));
    const QString firmTitle = p.main->windowTitle();
    QPointer<QWidget> w = shell::WindowRegistry::instance().show(QString::fromLatin1(t.window));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    t.type(*w);
    if (::testing::Test::HasFatalFailure())
        return;

    {
        Boxes boxes(t.answers);
        happen(p, event);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(boxes.waitFor(int(t.texts.size())));
        xdisplay::drain();
        QStringList seen;
        for (const QString &text : boxes.texts)
            seen << text.simplified();
        QStringList expected;
        for (const QString &text : t.texts)
            expected << text.simplified();
        EXPECT_EQ(seen, expected);
    }

    const QString count = QString::fromLatin1(t.stored);
    if (t.refuses) {
        // Nothing happened but the window's word: the program runs on its firm and variant, the
        // window in front with what was typed, nothing stored anywhere.
        EXPECT_EQ(p.exits, 0);
        EXPECT_TRUE(p.main->isVisible());
        EXPECT_EQ(p.ownDatabase(), QStringLiteral("ZEV.MDB"));
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(xdisplay::waitUntil([&] { return w && w->isActiveWindow(); }));
        EXPECT_EQ(xdisplay::firstValue(p.file(t.database), count), QStringLiteral("0"));
        return;
    }
    // The window let go, its typing stored in the firm it was typed for, and then the event did
    // what it does.
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(xdisplay::firstValue(p.file(t.database), count), QStringLiteral("1"));
    if (ends(event)) {
        EXPECT_TRUE(xdisplay::waitUntil([&] { return p.exits >= 1; }));
        EXPECT_EQ(p.exits, 1);
    } else {
        EXPECT_EQ(p.ownDatabase(), event == Event::FirmSwitch ? QStringLiteral("ZEVARH.MDB") : QStringLiteral("ZEV1.MDB"));
        if (QString::fromLatin1(t.database) == QLatin1String("ZEV.MDB"))
            EXPECT_EQ(xdisplay::firstValue(p.file(event == Event::FirmSwitch ? "ZEVARH.MDB" : "ZEV1.MDB"), count), QStringLiteral("0"));
    }
}

INSTANTIATE_TEST_SUITE_P(EventsTimesWindows, LettingGoOnRealDisplay,
                         ::testing::Combine(::testing::Values(Event::MainAltF4, Event::Konec, Event::FirmSwitch,
                                                              Event::VariantSwitch),
                                            ::testing::Range(0, 5)));
