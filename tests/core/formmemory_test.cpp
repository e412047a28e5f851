// Form memory on a small window: entries saved and restored the same day, not the next day
// unless asked, the double click on the background, refused values, and grid layouts.
#include "core/formmemory.h"
#include "core/globals.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace core;

namespace {

// A report dialog as the windows build them: object names set, a control array, two option
// buttons whose toggle logic counts its runs.
struct TestWindow : QWidget {
    // The order of the add calls matters: SavedKeysAndValues compares the written keys as an
    // ordered list, so a widget added elsewhere than at the end shifts the expected lines.
    TestWindow()
    {
        setObjectName("frmPreizkus");
        auto *l = new QVBoxLayout(this);
        // Returns a plain QWidget pointer, so the callers cast back to the type they have just
        // constructed. Adding to the layout also makes the window the widget's parent.
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(name);
            l->addWidget(w);
            return w;
        };
        naziv = static_cast<QLineEdit *>(add(new QLineEdit("privzeto"), "txtNaziv"));
        nalog0 = static_cast<QLineEdit *>(add(new QLineEdit, "nalog(0)"));
        nalog1 = static_cast<QLineEdit *>(add(new QLineEdit, "nalog(1)"));
        opomba = static_cast<QPlainTextEdit *>(add(new QPlainTextEdit, "txtOpomba"));
        datum = static_cast<grid::MaskedDateBox *>(add(new grid::MaskedDateBox, "datumod"));
        datum->setFormat("dd/mm/yyyy");
        vnos = static_cast<QComboBox *>(add(new QComboBox, "cboVnos"));
        // Editable, so it can hold free text that is in no list; cboIzbor below stays a fixed list
        // and can show just one of its three items.
        vnos->setEditable(true);
        izbor = static_cast<QComboBox *>(add(new QComboBox, "cboIzbor"));
        izbor->addItems({"Vse", "Odprte", "Zaprte"});
        opt0 = static_cast<QRadioButton *>(add(new QRadioButton("Kupci"), "opt(0)"));
        opt1 = static_cast<QRadioButton *>(add(new QRadioButton("Dobavitelji"), "opt(1)"));
        // Both buttons have the same parent, so Qt treats them as an exclusive pair: checking
        // opt(1) later takes the mark from this one.
        opt0->setChecked(true);
        chk = static_cast<QCheckBox *>(add(new QCheckBox("Z datumom"), "chkDatum"));
        // These three get no member because no test sets them. They stand here so that
        // SavedKeysAndValues can show that they leave no key in the file.
        add(new QSpinBox, "spnKopije");
        add(new QDateEdit, "dtpOd");
        add(new QLabel("Oznaka"), "lblOznaka");
        // Counts the switches to on alone, so a restore that checks opt(1) once in a new window
        // gives exactly 1, and one that leaves it alone gives 0.
        QObject::connect(opt1, &QRadioButton::toggled, [this](bool on) {
            if (on)
                ++supplierLogicRuns;
        });
    }
    // The window owns these through Qt's parent and child tree; the pointers are for reaching the
    // controls and are not deleted here.
    QLineEdit *naziv, *nalog0, *nalog1;
    QPlainTextEdit *opomba;
    grid::MaskedDateBox *datum;
    QComboBox *vnos, *izbor;
    QRadioButton *opt0, *opt1;
    QCheckBox *chk;
    int supplierLogicRuns = 0;
};

// Google Test builds a new fixture for each test, so the directory and the ini file in it are not
// shared between tests. The clock and the globals belong to the whole process and have to be put
// back by hand.
class FormMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        setDay(QDate(2025, 5, 12));
    }
    void TearDown() override
    {
        // A null date and time replaces the test's fixed one, so a day set here does not carry
        // over into later tests.
        vb::setClockForTesting(QDateTime());
        resetGlobals();
    }
    static void setDay(const QDate &d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    // Reads the file again at each call, so it shows what is there now. The tests that edit the
    // text write it back as Latin-1 too, which keeps the encoding the same both ways.
    QString iniText() const { return QString::fromLatin1(dir.read("ZE_FORME.INI")); }

    // Every value differs from what a new window shows, so a control that was not restored can be
    // told from one that was. Index 2 of cboIzbor is "Zaprte".
    static void fill(TestWindow &w)
    {
        w.naziv->setText("Kovina d.o.o.");
        w.nalog0->setText("100");
        w.nalog1->setText("200");
        w.opomba->setPlainText("opomba");
        w.datum->setMaskedText("01.02.2012");
        w.vnos->setEditText("prosto besedilo");
        w.izbor->setCurrentIndex(2);
        w.opt1->setChecked(true);
        w.chk->setCheckState(Qt::PartiallyChecked);
    }
    // With withOptions false the text entries must still be filled, while the option buttons and
    // the check box must stand as the constructor left them: opt(0) on, the box unchecked.
    static void expectFilled(const TestWindow &w, bool withOptions)
    {
        EXPECT_EQ(w.naziv->text(), "Kovina d.o.o.");
        EXPECT_EQ(w.nalog0->text(), "100");
        EXPECT_EQ(w.nalog1->text(), "200");
        EXPECT_EQ(w.opomba->toPlainText(), "opomba");
        EXPECT_EQ(w.datum->Text(), "01.02.2012");
        EXPECT_EQ(w.vnos->currentText(), "prosto besedilo");
        EXPECT_EQ(w.izbor->currentText(), "Zaprte");
        EXPECT_EQ(w.opt1->isChecked(), withOptions);
        EXPECT_EQ(w.opt0->isChecked(), !withOptions);
        EXPECT_EQ(w.chk->checkState(), withOptions ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    // An empty date box still shows its mask, two blanks, two blanks and four blanks between the
    // dots, so its text is not an empty string.
    static void expectDesign(const TestWindow &w)
    {
        EXPECT_EQ(w.naziv->text(), "privzeto");
        EXPECT_EQ(w.nalog0->text(), "");
        EXPECT_EQ(w.datum->Text(), "  .  .    ");
        EXPECT_EQ(w.izbor->currentText(), "Vse");
        EXPECT_TRUE(w.opt0->isChecked());
    }

    testsupport::TempDir dir;
    // Must stay below dir: members are built in the order of declaration and this one reads
    // dir.path(). It is also destroyed before the directory is.
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
};

TEST_F(FormMemory, SavedKeysAndValues)
{
    TestWindow w;
    fill(w);
    SaveFormEntries(w);
    const QString ini = iniText();
    EXPECT_TRUE(ini.contains("[frmPreizkus]")) << ini.toStdString();
    const QStringList lines = ini.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // Option buttons are written as True or False and the check box as its Qt state number, where
    // PartiallyChecked is 2. The saved day has no leading zeros, while datumod keeps the text of
    // its box.
    const QStringList expected = {"[frmPreizkus]", "FRMDatum=12.5.2025", "txtNaziv=Kovina d.o.o.", "nalog(0)=100",
                                  "nalog(1)=200", "txtOpomba=opomba", "datumod=01.02.2012",
                                  "cboVnos=prosto besedilo", "cboIzbor=Zaprte", "opt(0)=False", "opt(1)=True",
                                  "chkDatum=2"};
    EXPECT_EQ(lines, expected) << "no spin box, date picker, label or inner line edit";
}

// Each block makes its own window, so the values can come back through the ini file alone.
TEST_F(FormMemory, SameDayRestoresNextDayOnlyWhenAsked)
{
    {
        TestWindow w;
        fill(w);
        SaveFormEntries(w);
    }
    {
        TestWindow w;
        RestoreFormEntries(w, false);
        expectFilled(w, true);
        EXPECT_EQ(w.supplierLogicRuns, 1) << "the option's own logic ran";
    }
    // The file still says FRMDatum=12.5.2025, so from here on the saved day and the clock differ
    // by one day.
    setDay(QDate(2025, 5, 13));
    {
        TestWindow w;
        // The same window is used for both calls: the first must leave it untouched, then the
        // second argument alone makes the difference.
        RestoreFormEntries(w, false);
        expectDesign(w);
        RestoreFormEntries(w, true);
        expectFilled(w, true);
    }
    {
        TestWindow w;
        restoreEntriesOnDoubleClick(w);
        w.show();
        // The point is close to the corner, in the margin the layout leaves around its widgets, so
        // the click meets the background. The clock is still on the 13th, so the double click must
        // restore whatever the day.
        QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(2, 2));
        expectFilled(w, true);
    }
}

TEST_F(FormMemory, TextEntriesLeaveOptionsAndChecks)
{
    {
        TestWindow w;
        fill(w);
        SaveFormEntries(w);
    }
    TestWindow w;
    // The file does hold opt(1)=True and chkDatum=2, so it is the function that passes them over.
    // Both combo boxes count as text entries.
    RestoreFormTextEntries(w, false);
    expectFilled(w, false);
    EXPECT_EQ(w.supplierLogicRuns, 0);
}

TEST_F(FormMemory, BlankAndRefusedValuesKeepTheWindowsOwn)
{
    {
        TestWindow w;
        fill(w);
        w.naziv->clear(); // emptied by the user: written, not restored
        // A single blank counts as nothing entered: the new window must show an empty box, not the
        // blank.
        w.nalog0->setText(" ");
        SaveFormEntries(w);
    }
    EXPECT_TRUE(iniText().contains("txtNaziv=\r\n") || iniText().contains("txtNaziv=\n"));
    // Hand-edited values the controls refuse.
    QFile f(dir.file("ZE_FORME.INI"));
    // Read before the file is opened below, because Truncate empties it at once.
    QString ini = iniText();
    // Each edit breaks another rule: a text outside the fixed list, a date too short for the
    // ten-character mask, a check state beyond 0 to 2, and an option that is neither True nor
    // False.
    ini.replace("cboIzbor=Zaprte", "cboIzbor=Ni na seznamu");
    ini.replace("datumod=01.02.2012", "datumod=1.2.2012");
    ini.replace("chkDatum=2", "chkDatum=7");
    ini.replace("opt(1)=True", "opt(1)=mogoce");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini.toLatin1());
    // Closing flushes the text to disk, so the restore below reads the edited file.
    f.close();

    TestWindow w;
    RestoreFormEntries(w, false);
    EXPECT_EQ(w.naziv->text(), "privzeto");
    EXPECT_EQ(w.nalog0->text(), "");
    // An untouched entry among the refused ones must still come back, which shows that one bad
    // value does not stop the rest.
    EXPECT_EQ(w.nalog1->text(), "200");
    EXPECT_EQ(w.izbor->currentText(), "Vse");
    EXPECT_EQ(w.datum->Text(), "  .  .    ");
    EXPECT_EQ(w.chk->checkState(), Qt::Unchecked);
    // The file still says opt(0)=False, but with opt(1) refused no other button takes the mark,
    // and Qt does not let the checked button of an exclusive pair be unchecked alone.
    EXPECT_TRUE(w.opt0->isChecked());
}

// Nothing was saved in this test's directory, so even the forced restore must not take a missing
// key for an empty value and clear the controls.
TEST_F(FormMemory, NoFileOrOtherDateRestoresNothing)
{
    TestWindow w;
    RestoreFormEntries(w, false);
    RestoreFormEntries(w, true);
    expectDesign(w);
}

// A grid that keeps its widths in twips itself, as the program's own grids do.
struct TwipsGrid : QWidget {
    std::vector<double> widths;
    double rowHeight = 0;
};

// Holds a reference to the grid, which must outlive it. The column index is not checked, so
// callers have to stay between 0 and columnCount() - 1.
struct TwipsLayout : GridLayoutAccess {
    explicit TwipsLayout(TwipsGrid &g) : g(g) {}
    int columnCount() const override { return static_cast<int>(g.widths.size()); }
    double rowHeight() const override { return g.rowHeight; }
    void setRowHeight(double t) override { g.rowHeight = t; }
    double columnWidth(int c) const override { return g.widths[static_cast<size_t>(c)]; }
    void setColumnWidth(int c, double t) override { g.widths[static_cast<size_t>(c)] = t; }
    TwipsGrid &g;
};

TEST_F(FormMemory, GridLayoutKeysAndRestoreWhateverTheDate)
{
    // The lambda captures nothing, so it may stay registered after the test ends. For a widget of
    // another type, such as the views in the tests below, it returns null.
    addGridLayoutAdapter([](QWidget &w) -> std::unique_ptr<GridLayoutAccess> {
        if (auto *g = dynamic_cast<TwipsGrid *>(&w))
            return std::make_unique<TwipsLayout>(*g);
        return nullptr;
    });
    QWidget form;
    form.setObjectName("frmPartnerji");
    TwipsGrid grid;
    grid.setObjectName("Tabela");
    grid.widths = {1500, 2400, 900};
    grid.rowHeight = 240;
    SaveGridLayout(form, grid);
    const QString ini = iniText();
    for (const char *line : {"TabelaDatum=12.5.2025", "TabelaRH=240", "TabelaCW(0)=1500", "TabelaCW(1)=2400",
                             "TabelaCW(2)=900"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();

    QString edited = ini;
    // A decimal comma in the file must be read as a fraction: 1440,5 becomes 1440.5 in the widths
    // expected below.
    edited.replace("TabelaCW(0)=1500", "TabelaCW(0)=1440,5");
    QFile f(dir.file("ZE_FORME.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(edited.toLatin1());
    f.close();

    setDay(QDate(2026, 1, 1));
    TwipsGrid wider;
    wider.setObjectName("Tabela");
    // One column more than was saved: the first three take the stored widths, and the fourth,
    // which has no key, keeps its 777.
    wider.widths = {100, 100, 100, 777};
    wider.rowHeight = 300;
    RestoreGridLayout(form, wider);
    EXPECT_EQ(wider.rowHeight, 240);
    EXPECT_EQ(wider.widths, (std::vector<double>{1440.5, 2400, 900, 777}));

    // A grid without columns must take the row height and leave the three saved widths alone,
    // since setting any of them would write past the end of the empty vector.
    TwipsGrid none;
    none.setObjectName("Tabela");
    none.rowHeight = 300;
    RestoreGridLayout(form, none);
    EXPECT_EQ(none.rowHeight, 240);
}

// The view measures in pixels and the file in twips, 15 to a pixel here: 160 pixels are written as
// 2400 and a row of 24 as 360. The restore has to divide by the same factor.
TEST_F(FormMemory, TableViewLayoutInTwips)
{
    QWidget form;
    form.setObjectName("frmKraji");
    QStandardItemModel model(2, 3);
    QTableView view(&form);
    view.setObjectName("Tabela");
    // The model comes before the widths, because the header has no sections to size until it knows
    // the columns.
    view.setModel(&model);
    view.setColumnWidth(0, 100);
    view.setColumnWidth(1, 160);
    view.setColumnWidth(2, 60);
    view.verticalHeader()->setDefaultSectionSize(24);
    SaveGridLayout(form, view);
    EXPECT_TRUE(iniText().contains("TabelaCW(1)=2400"));
    EXPECT_TRUE(iniText().contains("TabelaRH=360"));

    QTableView other(&form);
    other.setObjectName("Tabela");
    other.setModel(&model);
    RestoreGridLayout(form, other);
    EXPECT_EQ(other.columnWidth(0), 100);
    EXPECT_EQ(other.columnWidth(1), 160);
    EXPECT_EQ(other.columnWidth(2), 60);
    EXPECT_EQ(other.verticalHeader()->defaultSectionSize(), 24);
}

// This grid's own widths and heights are already in twips, so the numbers go into the file and
// back without conversion.
TEST_F(FormMemory, DataGridWidthsInTwips)
{
    dbtest::Fixture fx;
    fx.create("P.MDB", "CREATE TABLE Partnerji (Sifra VARCHAR(10), Naziv VARCHAR(40), Kraj VARCHAR(40));"
                       "INSERT INTO Partnerji VALUES ('1', 'A', 'B');");
    auto cn = fx.open("P.MDB");
    auto rs = dbtest::openQuery(cn, "SELECT * FROM Partnerji");
    QWidget form;
    form.setObjectName("sifStranke");
    grid::DataGrid g(&form);
    g.setObjectName("Tabela");
    g.setRecordset(rs);
    // The columns come from the recordset's three fields; the assertion ends the test before
    // Columns(2) is used on a grid that lacks it.
    ASSERT_EQ(g.columnCountOf(), 3);
    g.Columns(0).setWidth(1500);
    g.Columns(1).setWidth(2400);
    g.Columns(2).setWidth(900);
    g.setRowHeight(300);
    SaveGridLayout(form, g);
    for (const char *line : {"TabelaRH=300", "TabelaCW(0)=1500", "TabelaCW(1)=2400", "TabelaCW(2)=900"})
        EXPECT_TRUE(iniText().contains(line)) << line;

    grid::DataGrid other(&form);
    other.setObjectName("Tabela");
    other.setRecordset(rs);
    RestoreGridLayout(form, other);
    EXPECT_EQ(other.Columns(1).Width(), 2400);
    EXPECT_EQ(other.Columns(2).Width(), 900);
    EXPECT_EQ(other.RowHeight(), 300);
}

} // namespace

// A date an earlier build remembered that the box refuses (no day of the calendar, a month left
// blank) is not put back when the window opens: the box keeps its own. A remembered empty box is.
TEST_F(FormMemory, ARememberedDateTheBoxRefusesIsNotPutBack)
{
    {
        TestWindow w;
        fill(w);
        SaveFormEntries(w);
    }
    // Every case starts from this one saved text, so an edit made for one case does not remain in
    // the next.
    const QString saved = iniText();
    ASSERT_TRUE(saved.contains("datumod=01.02.2012"));
    const struct {
        // The first three must leave the box empty. The valid 15.03.2012 shows that the edited
        // text does reach the box, so the refusals are not just a restore that never ran.
        const char *remembered, *shown;
    } cases[] = {{"31.02.2012", "  .  .    "}, {"12.  .2012", "  .  .    "}, {"00.00.0000", "  .  .    "},
                 {"15.03.2012", "15.03.2012"}, {"  .  .    ", "  .  .    "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remembered);
        QFile f(dir.file("ZE_FORME.INI"));
        QString ini = saved;
        ini.replace("datumod=01.02.2012", QString("datumod=") + c.remembered);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.toLatin1());
        f.close();
        TestWindow w;
        RestoreFormEntries(w, false);
        EXPECT_EQ(w.datum->Text(), c.shown);
        EXPECT_EQ(w.naziv->text(), "Kovina d.o.o.") << "the other entries are put back";
    }
}
