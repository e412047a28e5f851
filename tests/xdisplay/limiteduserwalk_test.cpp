// What a user limited to some cost centres gets out of the program, on a real display: the demo's
// KOMERCIALA ("nalog like '4%'") logs in to the main window loaded on an installation of the demo
// writer (whose statements the director has built), and every entry of the main window's menus
// is opened. Every window it opens has its print and export commands (found by their captions in
// the window's live widget tree) run with their defaults; a report request is run as it opens,
// over the demo's whole year. Whatever reaches the report printer is printed to PDF or exported
// to CSV, every file a command writes is read back, and no text may name a cost centre outside
// centre 4 (by its analytic code or its name) or show a figure only other cost centres have (the
// ledger's sums by cost centre and account, the sums of every number column of every table that
// holds cost-centre codes by its centres, and the centres' contract values, from the databases).
// Then the same after a switch to a firm whose DNFILTER is set, and again after the switch back.
// A command that writes nothing is named below with why.
#include "xdisplay/demoprogram.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/export.h"
#include "core/inifile.h"
#include "core/userlevel.h"
#include "ledger_reports/requestwindow.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "shell/akazalo.h"
#include "shell/windowregistry.h"
#include "support/pdfprinter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

namespace {

// Every question is answered as a user who wants the printout answers it (Yes, OK); a save
// dialog gets a new file in the test's folder, with the suffix the dialog asks for.
class PrintingPrompter : public ui::ScriptedPrompter {
public:
    explicit PrintingPrompter(QString folder) : folder_(std::move(folder)) {}
    void setFolder(const QString &folder) { folder_ = folder; }
    QStringList texts;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        // A list too wide for its font is printed as it is.
        if (text.contains(QStringLiteral("spremeniti pisavo")))
            return ui::vbNo;
        switch (style & 7) {
        case ui::vbOKCancel: return ui::vbOK;
        case ui::vbYesNoCancel:
        case ui::vbYesNo: return ui::vbYes;
        case ui::vbRetryCancel: return ui::vbCancel;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbOK;
        }
    }
    bool askYesNo(const QString &text, const QString &title, bool) override
    {
        texts << title + QStringLiteral(": ") + text;
        return !text.contains(QStringLiteral("spremeniti pisavo"));
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        texts << title + QStringLiteral(": ") + prompt;
        return defaultText;
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &o) override
    {
        QString suffix = o.defaultSuffix;
        if (suffix.isEmpty()) {
            static const QRegularExpression ext(QStringLiteral(R"(\*\.(\w+))"));
            const auto m = ext.match(o.filter);
            suffix = m.hasMatch() ? m.captured(1) : QStringLiteral("txt");
        }
        return QDir(folder_).filePath(QStringLiteral("f%1.%2").arg(++made_).arg(suffix.toLower()));
    }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }

private:
    QString folder_;
    int made_ = 0;
};


// A field's text or number, Null as empty or zero.
QString text(db::Recordset &rs, const char *field)
{
    const auto v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString().trimmed();
}
double number(db::Recordset &rs, const char *field)
{
    const auto v = rs.Fields(field).Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

std::shared_ptr<db::Recordset> query(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockReadOnly);
    return rs;
}

// An amount as the program prints it ("1.234,56") and as a file may hold it ("1234,56", "1234.56").
QStringList amountForms(double v)
{
    const QString plain = QString::number(std::abs(v), 'f', 2);
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    QString whole = plain.left(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    return {whole + QLatin1Char(',') + plain.mid(dot + 1), sign + plain, sign + QString(plain).replace(QLatin1Char('.'), QLatin1Char(','))};
}

// What no text of the limited user may hold: the codes and names of the cost centres outside the
// user's, and figures only those centres have.
struct Forbidden {
    QStringList codes, names;
    QMap<QString, QString> figures; // form -> what it is the figure of
    QStringList ownCodes;
    QSet<QString> ownFigures; // the same figures of the user's own centres
};

// The rows of a query on an SQLite file, each a list of its values as text.
QList<QStringList> sqliteRows(sqlite3 *db, const QString &sql)
{
    QList<QStringList> out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        out << row;
    }
    sqlite3_finalize(st);
    return out;
}

// Every column of every database in `folder` that holds cost-centre codes (at least half of its
// distinct texts are codes of `codes`, one of them analytic), with the sum of each of its table's
// number columns by the code it holds: (code, what, sum).
struct CentreSum {
    QString code, what;
    double sum;
};
std::vector<CentreSum> sumsByCentreColumns(const QString &folder, const QSet<QString> &codes)
{
    std::vector<CentreSum> out;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.MDB")}, QDir::Files)) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        for (const QStringList &t : sqliteRows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            const QString table = t.value(0);
            QStringList columns, centreColumns;
            for (const QStringList &info : sqliteRows(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
                columns << info.value(1);
            for (const QString &column : columns) {
                const auto values = sqliteRows(db, QStringLiteral("SELECT DISTINCT trim(\"%1\") FROM \"%2\" WHERE "
                                                                  "typeof(\"%1\")='text' AND trim(\"%1\")<>'' LIMIT 500")
                                                       .arg(column, table));
                int hits = 0;
                bool analytic = false;
                for (const QStringList &v : values)
                    if (codes.contains(v.value(0))) {
                        ++hits;
                        analytic = analytic || v.value(0).size() >= 5;
                    }
                if (analytic && 2 * hits >= values.size())
                    centreColumns << column;
            }
            for (const QString &centre : centreColumns)
                for (const QString &number : columns) {
                    const auto numeric = sqliteRows(db, QStringLiteral("SELECT count(*) FROM \"%2\" WHERE typeof(\"%1\") IN ('real','integer')")
                                                            .arg(number, table));
                    if (numeric.isEmpty() || numeric[0].value(0).toInt() == 0)
                        continue;
                    const QString what = file.fileName() + QLatin1Char(' ') + table + QLatin1Char('.') + number
                                       + QStringLiteral(" by ") + centre;
                    for (const QStringList &r : sqliteRows(db, QStringLiteral("SELECT trim(\"%1\"), total(\"%2\") FROM \"%3\" "
                                                                               "GROUP BY trim(\"%1\")")
                                                                    .arg(centre, number, table)))
                        out.push_back({r.value(0), what, r.value(1).toDouble()});
                }
        }
        sqlite3_close(db);
    }
    return out;
}

Forbidden forbiddenFor(const QString &ownPrefix, const QString &installation)
{
    Forbidden f;
    struct Centre {
        QString code, name;
        double plan = 0, costs = 0;
    };
    std::vector<Centre> centres;
    for (auto rs = query(core::connections().cnTol, QStringLiteral("SELECT nalog, opis, pprihodki, pstroski FROM NALOGI"));
         !rs->EOF(); rs->MoveNext())
        centres.push_back({text(*rs, "nalog"), text(*rs, "opis"), number(*rs, "pprihodki"), number(*rs, "pstroski")});
    // The ledger's sums by cost centre (each code and every code it begins) and account (each
    // account and its classes, groups and synthetic accounts), debit, credit and balance.
    struct Sum {
        double debit = 0, credit = 0;
    };
    std::map<std::pair<QString, QString>, Sum> byCentre; // (centre code or "" for none, account prefix)
    for (auto rs = query(core::connections().cnGK,
                         QStringLiteral("SELECT trim(strm) AS s, trim(konto) AS k, sum(sitdebet) AS d, sum(sitkredit) AS c "
                                        "FROM promet GROUP BY trim(strm), trim(konto)"));
         !rs->EOF(); rs->MoveNext()) {
        const QString strm = text(*rs, "s"), konto = text(*rs, "k");
        const double d = number(*rs, "d"), c = number(*rs, "c");
        QStringList owners;
        for (const Centre &ce : centres)
            if (!strm.isEmpty() && strm.startsWith(ce.code))
                owners << ce.code;
        if (owners.isEmpty())
            owners << QString();
        for (const QString &o : owners)
            for (int len = 1; len <= konto.size(); ++len) {
                for (const QString &k : {konto.left(len), QStringLiteral("*")}) {
                    Sum &s = byCentre[{o, k}];
                    if (k == QLatin1String("*") && len > 1)
                        continue;
                    s.debit += d;
                    s.credit += c;
                }
            }
    }
    QSet<QString> allowed;
    QMap<QString, QString> candidates;
    auto add = [](QMap<QString, QString> &into, QSet<QString> *set, double v, const QString &what) {
        if (std::abs(v) < 1000)
            return;
        for (const QString &form : amountForms(v)) {
            if (set)
                set->insert(form);
            else
                into.insert(form, what);
        }
    };
    for (const auto &[key, s] : byCentre) {
        const bool own = key.first.isEmpty() || key.first.startsWith(ownPrefix);
        const QString what = QStringLiteral("ledger of centre %1, account %2").arg(key.first, key.second);
        for (double v : {s.debit, s.credit, s.debit - s.credit, s.credit - s.debit})
            add(candidates, own ? &allowed : nullptr, v, what);
    }
    // The sums of every number column by the cost centres of every table that holds them (the
    // statements, the plans, the sales, the stock issues, the contracts), each centre with every
    // code it begins.
    QSet<QString> codes;
    for (const Centre &c : centres)
        codes.insert(c.code);
    std::map<std::pair<QString, QString>, double> byColumn;
    for (const CentreSum &cs : sumsByCentreColumns(installation, codes))
        for (const Centre &c : centres)
            if (!cs.code.isEmpty() && cs.code.startsWith(c.code))
                byColumn[{c.code, cs.what}] += cs.sum;
    for (const auto &[key, sum] : byColumn) {
        const bool own = key.first.startsWith(ownPrefix);
        add(candidates, own ? &allowed : nullptr, sum, key.second + QStringLiteral(" of centre ") + key.first);
        add(candidates, own ? &allowed : nullptr, -sum, key.second + QStringLiteral(" of centre ") + key.first);
    }
    for (const Centre &c : centres) {
        const bool own = c.code.startsWith(ownPrefix);
        for (double v : {c.plan, c.costs})
            add(candidates, own ? &allowed : nullptr, v, QStringLiteral("plan of centre ") + c.code);
        if (own) {
            f.ownCodes << c.code;
            continue;
        }
        // The analytic codes (five characters): a shorter one as a word is as likely a postal
        // code, a quantity or a day.
        if (c.code.size() >= 5)
            f.codes << c.code;
        if (!c.name.isEmpty())
            f.names << c.name;
    }
    // A code that is also a partner's code (the demo's employees are 80001 to 80005) is no word of
    // a cost centre's alone: such a centre is told by its name.
    QSet<QString> partners;
    for (auto rs = query(core::connections().cnPart, QStringLiteral("SELECT idepa FROM partner")); !rs->EOF(); rs->MoveNext())
        partners.insert(text(*rs, "idepa"));
    f.codes.removeIf([&](const QString &c) { return partners.contains(c); });
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        if (!allowed.contains(it.key()))
            f.figures.insert(it.key(), it.value());
    for (const QString &form : allowed)
        if (form.contains(QLatin1Char('.')) && form.contains(QLatin1Char(',')))
            f.ownFigures.insert(form);
    return f;
}

// What of `f` a text shows: a code standing alone as a word, a name, a figure standing alone.
QStringList shown(const QString &text, const Forbidden &f)
{
    QStringList found;
    auto alone = [&](const QString &word) {
        return text.contains(QRegularExpression(QStringLiteral(R"((^|[^\w.,-]))") + QRegularExpression::escape(word)
                                                + QStringLiteral(R"(($|[^\w.,]|[.,](\s|$)))")));
    };
    for (const QString &c : f.codes)
        if (alone(c))
            found << QStringLiteral("code ") + c;
    for (const QString &n : f.names)
        if (alone(n))
            found << QStringLiteral("name ") + n;
    for (auto it = f.figures.cbegin(); it != f.figures.cend(); ++it)
        if (alone(it.key()))
            found << QStringLiteral("figure ") + it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    return found;
}

// The text of a file a command wrote.
QString textOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return testsupport::pdfText(path);
    if (suffix == QLatin1String("xlsx")) {
        QString all;
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        for (const QByteArray &entry : testsupport::zipEntries(path))
            all += QString::fromUtf8(entry).replace(tag, QStringLiteral(" ")) + QLatin1Char('\n');
        return all;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

// What the last step left to be done (posted, or sent back through the server) is done.
void settleEvents() { xdisplay::drain(); }

QString captionOf(const QString &text) { return QString(text).remove(QLatin1Char('&')).trimmed(); }

// The captions of the commands that print or export.
bool printsOrExports(const QString &caption)
{
    static const QRegularExpression re(
        QStringLiteral(R"(tisk|izpis|natisni|excel|izvoz|csv|pdf|xls|predogled)"), QRegularExpression::CaseInsensitiveOption);
    return captionOf(caption).contains(re);
}

// The button of a request dialog that goes on with the printout.
QPushButton *goButtonOf(QWidget *d)
{
    static const QRegularExpression re(QStringLiteral(R"(^(V redu|Dodaj|Tiskaj|Natisni|Izpis|OK|Potrdi|Izvozi|Prikaži))"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled() && captionOf(b->text()).contains(re))
            return b;
    return nullptr;
}

// The command triggers of a window: its toolbar buttons, its menu entries and its push buttons
// whose captions print or export, by a path that finds them again in a fresh copy.
struct Command {
    QString path;
    QPointer<QObject> target;
};

void menuCommands(QMenu *menu, const QString &prefix, QList<Command> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString path = prefix + QStringLiteral(" › ") + captionOf(a->text());
        if (a->menu())
            menuCommands(a->menu(), path, out);
        else
            out.push_back({path, a});
    }
}

QList<Command> commandsOf(QWidget *w)
{
    QList<Command> all;
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && a->isVisible())
                all.push_back({QStringLiteral("orodja › ") + captionOf(a->text().isEmpty() ? a->toolTip() : a->text()), a});
    for (QMenuBar *bar : w->findChildren<QMenuBar *>())
        for (QAction *top : bar->actions())
            if (top->menu() && top->isVisible())
                menuCommands(top->menu(), captionOf(top->text()), all);
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible())
            all.push_back({QStringLiteral("gumb ") + b->objectName() + QLatin1Char(' ') + captionOf(b->text()), b});
    QList<Command> out;
    for (const Command &c : all)
        if (printsOrExports(c.path.section(QStringLiteral(" › "), -1)) || printsOrExports(c.path))
            out << c;
    return out;
}

bool fire(const Command &c)
{
    if (auto *a = qobject_cast<QAction *>(c.target.data())) {
        if (!a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    if (auto *b = qobject_cast<QPushButton *>(c.target.data())) {
        if (!b->isEnabled())
            return false;
        b->click();
        return true;
    }
    return false;
}

// Runs everything that reaches the report printer (CSV export, then print to PDF) and every
// dialog a command shows modally (its go button pressed once, then closed).
class Operator {
public:
    explicit Operator(bool toPdf) : toPdf_(toPdf)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QStringList modalSeen;
    int printed = 0;

    // The report printer, when it holds a report: printed to PDF or exported to CSV, then closed.
    void atThePrinter()
    {
        auto *w = report::frmOTISK::instance();
        if (busy_ || !w->isLoaded() || !w->isVisible())
            return;
        busy_ = true;
        ++printed;
        if (!toPdf_) {
            w->Command5->click();
            settleEvents();
        } else {
            const int pdf = testsupport::pdfPrinterIndex();
            if (w->Comboprt->currentIndex() != pdf) {
                w->Comboprt->setCurrentIndex(pdf);
                w->Comboprt_Click();
            }
            w->Commandtisk->click();
            settleEvents();
        }
        if (w->isLoaded())
            w->close();
        busy_ = false;
    }

private:
    void look()
    {
        atThePrinter();
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m == report::frmOTISK::instance() || modalBusy_)
            return;
        modalBusy_ = true;
        QPointer<QWidget> guard(m);
        const QString key = QString::fromLatin1(m->metaObject()->className()) + QLatin1Char('/') + m->windowTitle();
        // A dialog is gone on with once; a second box over it (a picker, a question) is closed.
        if (!pressed_.contains(m)) {
            pressed_.insert(m);
            modalSeen << key;
            if (QPushButton *go = goButtonOf(m))
                go->click();
            settleEvents();
        }
        if (guard && guard->isVisible()) {
            if (auto *d = qobject_cast<QDialog *>(guard.data()))
                d->reject();
            else
                guard->close();
        }
        modalBusy_ = false;
    }

    bool toPdf_;
    QTimer timer_;
    bool busy_ = false, modalBusy_ = false;
    QSet<QWidget *> pressed_;
};

// A window that cannot be walked automatically, with why.
const QMap<QString, const char *> kNotWalked = {
    {"Vizitka", "the program's card: names no firm's figures"},
    {"TemePomoci", "opens the help file outside the program"},
};

// Commands that write nothing in the walk, and why.
const std::pair<const char *, const char *> kWritesNothing[] = {
    {"Poslovanje › STROŠKOVNI PLAN - ANALITIČNI / ",
     "the analytic plan is a project's: no project is among the user's cost centres, so there is nothing to print"},
    {"Šifranti › Stranke › Vnos in ažuriranje / Šifrant › Tiskanje › Izpis ",
     "the partners' lists by parameters, their addresses and letters ask in a window of their own which partners and "
     "which letter; they print partners, no cost centre's figures"},
    {"Poslovanje › Odprte postavke › Kupci / ",
     "partners' open items belong to no cost centre: the list is refused to a limited user in words when it opens"},
    {"Poslovanje › Odprte postavke › Dobavitelji / ",
     "partners' open items belong to no cost centre: the list is refused to a limited user in words when it opens"},
};

struct WalkResult {
    QStringList opened, commands, leaks, files, silent;
    int ownSeen = 0; // texts that name one of the user's analytic cost centres
    int ownFiguresSeen = 0; // texts that show a figure of the user's own cost centres
};

// What a request needs beyond its defaults before it prints anything: an account, a form.
// Open items, partners' balances and stock belong to no cost centre: a limited user names one of
// theirs, or the request is refused in words.
const QMap<QString, QList<std::pair<const char *, const char *>>> kRequestInputs = {
    {"Izpis_odprtih", {{"konto", "1200"}, {"nalog", "41001"}}},
    {"Izpis_salodprtih", {{"konto", "1200"}, {"nalog", "41001"}}},
    {"Izpis_salprometa", {{"nalog", "41001"}}},
    {"Izpisi_invliste", {{"nalog", "41001"}}},
    {"Izpis_bilobrazcev", {{"obrazec", "IPI"}}},
};

// The whole period of the demo in every pair of date boxes of a request.
void wholeYear(ledger_reports::RequestWindow *w)
{
    for (const auto &[field, text] : kRequestInputs.value(w->objectName()))
        if (auto *f = w->codeField(QString::fromLatin1(field)))
            f->combo->setEditText(QString::fromLatin1(text));
    const auto dates = w->findChildren<grid::MaskedDateBox *>();
    QList<grid::MaskedDateBox *> shownDates;
    for (auto *d : dates)
        if (d->isVisible() && d->isEnabled())
            shownDates << d;
    if (shownDates.size() == 2) {
        shownDates[0]->setMaskedText(QStringLiteral("01.01.2025"));
        shownDates[1]->setMaskedText(QStringLiteral("31.12.2025"));
    }
}

// Walks the main window's menus: every entry that opens a window of the program, and that
// window's print and export commands.
WalkResult walk(shell::AKazalo &main, const QString &folder, PrintingPrompter &prompter, const Forbidden &forbidden,
                const QString &when, bool toPdf)
{
    WalkResult r;
    Operator op(toPdf);
    // What the windows write for the user (their exports) goes into the walk's folder too.
    core::settings().delovniImenik = folder + QLatin1Char('/');
    core::setExportFolder(folder);
    auto said = [&](int from) {
        return prompter.texts.mid(from).join(QStringLiteral(" | "));
    };
    QSet<QString> read;
    auto readNew = [&](const QString &where) {
        for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files)) {
            if (read.contains(fi.fileName()))
                continue;
            read.insert(fi.fileName());
            r.files << where + QStringLiteral(" → ") + fi.fileName();
            const QString text = textOf(fi.filePath());
            for (const QString &own : forbidden.ownFigures)
                if (text.contains(own)) {
                    ++r.ownFiguresSeen;
                    break;
                }
            for (const QString &own : forbidden.ownCodes)
                if (own.size() >= 5 && text.contains(own)) {
                    ++r.ownSeen;
                    break;
                }
            for (const QString &leak : shown(text, forbidden))
                r.leaks << when + QStringLiteral(": ") + where + QStringLiteral(" (") + fi.fileName() + QStringLiteral("): ")
                               + leak;
        }
    };
    const QSet<QWidget *> before = shownWindows();
    auto closeNew = [&] {
        for (int round = 0; round < 3; ++round) {
            for (QWidget *w : shownWindows())
                if (!before.contains(w))
                    w->close();
            settleEvents();
        }
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
    };

    QList<Command> entries;
    for (QAction *top : main.menuBar()->actions()) {
        if (!top->menu() || !top->isVisible() || top->menu()->objectName() == QLatin1String("mnudatoteka"))
            continue;
        menuCommands(top->menu(), captionOf(top->text()), entries);
    }
    auto &registry = shell::WindowRegistry::instance();
    for (const Command &entry : entries) {
        auto *action = qobject_cast<QAction *>(entry.target.data());
        if (!action || kNotWalked.contains(action->objectName()))
            continue;
        if (!action->isEnabled()) {
            r.opened << entry.path + QStringLiteral(" (closed to the user)");
            continue;
        }
        const QList<QWidget *> open = registry.openWindows();
        const int printedBefore = op.printed;
        const int saidBefore = int(prompter.texts.size());
        action->trigger();
        settleEvents();
        QList<QWidget *> windows;
        for (QWidget *w : registry.openWindows())
            if (!open.contains(w) && w->isVisible())
                windows << w;
        if (windows.isEmpty()) {
            r.opened << entry.path + QStringLiteral(" (no window)");
            readNew(entry.path);
            closeNew();
            continue;
        }
        r.opened << entry.path;
        const QString name = windows.front()->objectName();
        if (auto *request = dynamic_cast<ledger_reports::RequestWindow *>(windows.front())) {
            wholeYear(request);
            request->Dodaj->click();
            settleEvents();
            op.atThePrinter();
            if (op.printed == printedBefore)
                r.silent << entry.path + QStringLiteral(": ") + said(saidBefore);
            readNew(entry.path);
            closeNew();
            continue;
        }
        // Each print or export command in a fresh copy of the window.
        const QList<Command> commands = commandsOf(windows.front());
        closeNew();
        for (const Command &c : commands) {
            const QList<QWidget *> open2 = registry.openWindows();
            action->trigger();
            settleEvents();
            QWidget *w = nullptr;
            for (QWidget *x : registry.openWindows())
                if (!open2.contains(x) && x->isVisible() && x->objectName() == name)
                    w = x;
            if (!w)
                break;
            Command again;
            for (const Command &k : commandsOf(w))
                if (k.path == c.path)
                    again = k;
            const QSet<QWidget *> shownBefore = shownWindows();
            const int printedThen = op.printed;
            const int saidThen = int(prompter.texts.size());
            if (!again.target || !fire(again)) {
                closeNew();
                continue;
            }
            const QString where = entry.path + QStringLiteral(" / ") + c.path;
            r.commands << where;
            settleEvents();
            // A dialog the command shows without a modal loop: gone on with once.
            for (QWidget *d : shownWindows())
                if (!shownBefore.contains(d) && d != report::frmOTISK::instance() && !registry.openWindows().contains(d))
                    if (QPushButton *go = goButtonOf(d)) {
                        go->click();
                        settleEvents();
                    }
            op.atThePrinter();
            settleEvents();
            if (op.printed == printedThen && QDir(folder).entryList(QDir::Files).size() == read.size())
                r.silent << where + QStringLiteral(": ") + said(saidThen);
            readNew(where);
            closeNew();
        }
    }
    core::setExportFolder(QString());
    return r;
}

// The statements of the windows' default periods, built by a user who may build them (the
// limited user only reads them), as the director builds them before the others look.
void builtByTheDirector()
{
    auto &u = core::user();
    const QString level = u.userLevel, condition = u.costCondition;
    u.userLevel = QStringLiteral("00");
    u.costCondition.clear();
    // The database layer's write rule goes with the user: the director's build writes every centre.
    core::applySessionWriteRule();
    auto &registry = shell::WindowRegistry::instance();
    if (auto *period = dynamic_cast<obol::RukObol *>(registry.show(QStringLiteral("RukObol")))) {
        settleEvents();
        period->Command1_Click();
        settleEvents();
        period->close();
    }
    if (auto *cumulative = dynamic_cast<obol::ZevObol *>(registry.show(QStringLiteral("ZevObol")))) {
        settleEvents();
        cumulative->kreiraj->click();
        settleEvents();
        cumulative->close();
    }
    settleEvents();
    u.userLevel = level;
    u.costCondition = condition;
    core::applySessionWriteRule();
}

} // namespace

TEST(LimitedUserWalk, NothingTheSalesUserPrintsOrExportsShowsAnotherCostCentre)
{
    // The clock stands in the demo's year: the windows' default periods hold its postings.
    struct Clock {
        Clock() { vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0))); }
        ~Clock() { vb::setClockForTesting(QDateTime()); }
    } clock;
    xdisplay::DemoProgram p(QStringLiteral("KOMERCIALA"), QStringLiteral("prodaja"));
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(core::user().userLevel, QStringLiteral("03"));
    ASSERT_EQ(core::user().costCondition, QStringLiteral("nalog like '4%'"));
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    ASSERT_GE(testsupport::pdfPrinterIndex(), 0);
    QTemporaryDir out;
    PrintingPrompter prompter(out.path());
    ui::PrompterGuard guard{prompter};

    builtByTheDirector();
    const Forbidden forbidden = forbiddenFor(QStringLiteral("4"), p.dir.path());
    ASSERT_GT(forbidden.codes.size(), 10);
    ASSERT_GT(forbidden.figures.size(), 20);
    ASSERT_FALSE(forbidden.ownCodes.isEmpty());

    // What reaches the report printer is printed to PDF in the first walk, exported to CSV in
    // the others (the printer closes after either).
    auto walkAndCheck = [&](const QString &when, bool toPdf) {
        const QString folder = QDir(out.path()).filePath(when);
        QDir().mkpath(folder);
        prompter.setFolder(folder);
        const WalkResult r = walk(*p.main, folder, prompter, forbidden, when, toPdf);
        // The walk reached the windows of the statement, the plans, the code lists and the
        // reports, and printed or wrote something from most of them.
        for (const char *must : {"OBOL", "Bilančni obrazci", "Saldolista prometa", "Projekti", "Stroškovna"})
            EXPECT_TRUE(r.opened.join(QLatin1Char('\n')).contains(QString::fromUtf8(must), Qt::CaseInsensitive))
                << when.toStdString() << ": " << must << " not opened:\n" << r.opened.join('\n').toStdString();
        EXPECT_GT(r.files.size(), 15) << r.files.join('\n').toStdString();
        EXPECT_TRUE(r.leaks.isEmpty()) << r.leaks.join('\n').toStdString();
        for (const QString &silent : r.silent)
            EXPECT_TRUE(std::any_of(std::begin(kWritesNothing), std::end(kWritesNothing),
                                    [&](const auto &k) { return silent.startsWith(QString::fromUtf8(k.first)); }))
                << when.toStdString() << ": wrote nothing and is not named: " << silent.toStdString();
        // The user's own cost centres are there: what is read back is the printouts' content.
        EXPECT_GT(r.ownSeen, 3) << when.toStdString();
        EXPECT_GT(r.ownFiguresSeen, 0) << when.toStdString();
        if (qEnvironmentVariableIsSet("ZEV_WALK_SAID"))
            std::cout << when.toStdString() << "\n" << forbidden.figures.size() << " figures of other centres, "
                      << r.ownFiguresSeen << " texts with a figure of the user's own\nopened:\n  " << r.opened.join(QStringLiteral("\n  ")).toStdString()
                      << "\ncommands:\n  " << r.commands.join(QStringLiteral("\n  ")).toStdString() << "\nfiles:\n  "
                      << r.files.join(QStringLiteral("\n  ")).toStdString() << "\nnothing written:\n  "
                      << r.silent.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    };
    walkAndCheck(QStringLiteral("first firm"), true);

    // A firm with a filter of its own (the utility firm, the same databases), then back. The
    // filter leaves out the closed projects; the user's centres, which have no status, stay.
    core::WriteIniString(QStringLiteral("FIRMA3"), QStringLiteral("DNFILTER"), core::settings().iniFile,
                         QStringLiteral("(status is null or status<>'Z')"));
    ASSERT_TRUE(p.main->mnufirma_Click(3));
    settleEvents();
    ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA3"));
    ASSERT_EQ(core::user().costCondition, QStringLiteral("nalog like '4%'"));
    walkAndCheck(QStringLiteral("filtered firm"), false);
    ASSERT_TRUE(p.main->mnufirma_Click(1));
    settleEvents();
    ASSERT_EQ(core::settings().firmSection, QStringLiteral("FIRMA1"));
    walkAndCheck(QStringLiteral("back in the first firm"), false);
    office::setFileOpener({});
    report::resetHandover();
}
