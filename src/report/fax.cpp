/*
 * Picks the installed printer that takes faxes, splits typed fax numbers into area code and local
 * number, and types a key script into the fax program's window. The two stages are linked through
 * FAX.INI: chooseFaxPrinter stores the receiving printer's name as FAX of IZBRANI, and KRMILI_FAX
 * reads it back as the section holding the window caption and the script, so the choice has to
 * come first. KRMILI_FAX reaches the screen only through the FaxDesktop it is given, which lets
 * another desktop take the place of the X11 one.
 */
#include "report/fax.h"
#include "report/definition.h"

#include "core/inifile.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/keys/activewindow.h"
#include "platform/keys/notation.h"
#include "platform/keys/window.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace report {
namespace {

const QString kIzbrani = QStringLiteral("IZBRANI");

QString faxKey(const QString &section, const QString &key)
{
    // No section happens when a nested lookup finds no stored set-up; it reads as a missing key.
    if (section.isEmpty())
        return {};
    return core::ReadIni(section, key, faxIniPath());
}

// A whole number of FAX.INI; a value no whole number of 32 bits holds is refused naming the file,
// the section and the key, and counts as a missing key (0).
int faxWhole(const QString &section, const QString &key)
{
    if (section.isEmpty())
        return 0;
    const std::optional<double> n = core::ReadIniNumber(section, key, faxIniPath(), -2147483648.0, 2147483647.0);
    // The limits passed above fit an int, so the cast cannot overflow. In the default rounding
    // mode halves go to even: 2.5 gives 2.
    return n ? int(std::nearbyint(*n)) : 0;
}

class X11Desktop : public FaxDesktop {
public:
    bool available() const override { return keys::x11Available(); }
    unsigned long foregroundWindow() override { return keys::activeWindow(); }
    QString caption(unsigned long window) override { return keys::windowCaption(window, 30); }
    void sendKeys(const QString &text) override
    {
        try {
            keys::sendToActiveWindow(keys::parseSendKeys(text));
        } catch (const vb::Error &) {
            // A key line the notation cannot read is not typed.
        }
    }
    void wait(int milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        // The nested loop keeps timers and windows running, so the program can be re-entered
        // before wait returns.
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        const ui::UserYield yielding;
        loop.exec();
    }
    void yieldToUser() override { ui::yieldToUser(); }
};

// Not owned: whoever installs a desktop keeps it alive until it is replaced or reset to nullptr.
FaxDesktop *g_desktop = nullptr;

// The number taken apart: the area code when one was written, and the local number.
struct Parts {
    QString areaCode;
    bool hasAreaCode = false;
    QString local;
};

// Collects dialling characters in t. A slash moves what was collected into the area code and
// starts the local number: "01/234 5678" gives "01" and "234 5678". Without a slash, brackets mark
// the area code: "(01) 234 5678" gives "01" and " 234 5678", with the leading space kept.
Parts split(const QString &s)
{
    Parts p;
    QString t;
    for (const QChar c : s) {
        if (c == QLatin1Char('/')) {
            p.areaCode = t;
            p.hasAreaCode = true;
            t.clear();
            t += QLatin1Char(' ');
            continue;
        }
        // Letters sort above '9'. Before three characters are collected they are skipped as a
        // label; after that they end the number, so "tel 234 5678 int 12" gives "234 5678".
        if (c > QLatin1Char('9')) {
            if (t.size() >= 3)
                break;
            continue;
        }
        if (QStringLiteral("+()0123456789, ").contains(c))
            t += c;
    }
    t = t.trimmed();
    if (t.contains(QLatin1Char('('))) {
        const qsizetype close = t.indexOf(QLatin1Char(')'), 1);
        if (close >= 0) {
            p.areaCode = t.mid(1, close - 1);
            p.hasAreaCode = true;
            p.local = t.mid(close + 1);
        } else {
            p.local = t.mid(1);
        }
    } else {
        p.local = t;
    }
    return p;
}

// Pauses of a "SLEEP,<ms>" line: a whole number of milliseconds, else none.
int sleepOf(QString line)
{
    core::NextToken(line);
    bool ok = false;
    const int ms = line.trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : 0;
}

} // namespace

QString Pretvori_fax(const QString &number, QString &areaCode)
{
    const Parts p = split(number);
    if (p.hasAreaCode)
        areaCode = p.areaCode;
    return p.local;
}

QString Pretvori_stevilko(const QString &number)
{
    const Parts p = split(number);
    // "01/234 5678" becomes "01{tab}234 5678", and "234 5678" becomes "062{tab}234 5678".
    return (p.hasAreaCode ? p.areaCode : QStringLiteral("062")) + QStringLiteral("{tab}") + p.local;
}

FaxDesktop &faxDesktop()
{
    static X11Desktop x11;
    return g_desktop ? *g_desktop : x11;
}

void setFaxDesktop(FaxDesktop *desktop)
{
    g_desktop = desktop;
}

QString faxIniPath()
{
    return vb::findFileNoCase(vb::appPath() + QStringLiteral("/FAX.INI"));
}

// Follows the same steps as chooseFaxPrinter: the chosen printer's entry, the stored set-up, then
// printers with FAX in their name. Change both together, or the two answers will differ.
bool faxPrinterInstalled(const QString &chosen, const QStringList &printers)
{
    QString t = faxKey(chosen, QStringLiteral("TISKALNIK"));
    if (t.isEmpty())
        t = faxKey(faxKey(kIzbrani, QStringLiteral("FAX")), QStringLiteral("TISKALNIK"));
    if (!core::isBlank(t) && printers.contains(t))
        return true;
    for (const QString &p : printers)
        if (p.toUpper().contains(QLatin1String("FAX")) && !core::isBlank(faxKey(p, QStringLiteral("TISKALNIK"))))
            return true;
    return false;
}

int chooseFaxPrinter(const QString &chosen, const QStringList &printers, bool &softRtf)
{
    const QString ini = faxIniPath();
    QString t = faxKey(chosen, QStringLiteral("TISKALNIK"));
    QString setup;
    if (!t.isEmpty()) {
        // The value stored is the receiving printer, not the chosen one, and it names the section
        // KRMILI_FAX takes its script from. SOFTRTF is still read from the chosen printer's
        // section.
        core::WriteIniValue(kIzbrani, QStringLiteral("FAX"), ini, t);
        setup = chosen;
    } else {
        setup = faxKey(kIzbrani, QStringLiteral("FAX"));
        t = faxKey(setup, QStringLiteral("TISKALNIK"));
    }
    softRtf = !core::isBlank(faxKey(setup, QStringLiteral("SOFTRTF")));
    if (!core::isBlank(t)) {
        const int i = int(printers.indexOf(t));
        if (i >= 0)
            return i;
    }
    // Else the first printer named for faxes that has a set-up of its own.
    for (int i = 0; i < printers.size(); ++i) {
        if (!printers[i].toUpper().contains(QLatin1String("FAX")))
            continue;
        const QString v = faxKey(printers[i], QStringLiteral("TISKALNIK"));
        if (core::isBlank(v))
            continue;
        core::WriteIniValue(kIzbrani, QStringLiteral("FAX"), ini, v);
        softRtf = !core::isBlank(faxKey(printers[i], QStringLiteral("SOFTRTF")));
        return i;
    }
    return -1;
}

bool KRMILI_FAX(FaxDesktop &desktop, unsigned long startWindow, const QString &Mfax, const QString &ImeIzpisa)
{
    const unsigned long w = desktop.foregroundWindow();
    if (w == 0 || w == startWindow) {
        desktop.yieldToUser();
        return false;
    }
    const QString s = faxKey(kIzbrani, QStringLiteral("FAX"));
    QString own = faxKey(kIzbrani, QStringLiteral("omrezna"));
    if (own.isEmpty())
        own = QStringLiteral("02");
    QString a = own;
    const QString n = Pretvori_fax(Mfax, a);
    // A number in the own area is dialled without its code. With own "02", "02/234 5678" and "234
    // 5678" both leave a empty, while "01/234 5678" keeps "01".
    if (a == own)
        a.clear();

    const QString c = faxKey(s, QStringLiteral("Okno"));
    if (core::isBlank(c)) {
        desktop.wait(3000);
    } else {
        QString caption = desktop.caption(w);
        int k = faxWhole(s, QStringLiteral("sek"));
        if (k <= 0)
            k = 15;
        // One pass takes about a second, so k counts seconds. The window in front is looked up
        // again each time because the fax program may bring up another one. When the time runs out
        // the script is typed anyway. Captions hold at most 30 characters, so a longer Okno never
        // matches.
        while (k > 0 && !caption.startsWith(c)) {
            desktop.yieldToUser();
            desktop.wait(1000);
            caption = desktop.caption(desktop.foregroundWindow());
            --k;
        }
    }
    desktop.yieldToUser();

    // With no stored set-up there is no script to read, so a fixed key sequence is typed instead.
    if (core::isBlank(s)) {
        desktop.sendKeys(QStringLiteral("%N"));
        desktop.sendKeys(Mfax + QStringLiteral("{TAB}{TAB}{TAB}") + Pretvori_stevilko(Mfax) + QStringLiteral("%N"));
        desktop.yieldToUser();
        desktop.sendKeys(QStringLiteral("%E%N"));
        desktop.sendKeys(ImeIzpisa + QStringLiteral("%N"));
        desktop.wait(1000);
        desktop.sendKeys(QStringLiteral("{Enter}"));
        return true;
    }
    const int lines = faxWhole(s, QStringLiteral("NT"));
    for (int i = 1; i <= lines; ++i) {
        QString line = faxKey(s, QStringLiteral("T%1").arg(i));
        if (line.left(5) == QLatin1String("SLEEP")) {
            desktop.wait(sleepOf(line));
        } else {
            line.replace(QLatin1String("#FAX#"), Mfax);
            // With a "01" and n "234 5678" this types "01234 5678". "#FAX#" does not occur inside
            // "#PFAX#", so the replacement above leaves this placeholder whole.
            line.replace(QLatin1String("#PFAX#"), a + n);
            line.replace(QLatin1String("#OMREZNA#"), a);
            line.replace(QLatin1String("#PREDMET#"), ImeIzpisa);
            desktop.sendKeys(line);
            desktop.yieldToUser();
        }
        desktop.yieldToUser();
        desktop.wait(100);
    }
    return true;
}

} // namespace report
