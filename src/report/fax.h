#pragma once
// Sending a report as a fax through a fax program installed as a printer. FAX.INI in the
// program folder names, per printer, the printer that receives the fax and the key script of
// its fax program; the report is printed on that printer, and once the fax program's window
// has come to the front the script types the number, the subject and whatever else the
// program asks for.
//
// FAX.INI:
//   [IZBRANI]        FAX=<set-up used last>   omrezna=<own area code, "02" when empty>
//   [<printer>]      TISKALNIK=<printer that receives the fax>   SOFTRTF=<any text: soft rich text>
//   [<set-up>]       Okno=<caption prefix>  sek=<seconds to wait for it>  NT=<lines>  T1=... T2=...
// A key line is in the key notation with #FAX#, #PFAX#, #OMREZNA# and #PREDMET#; "SLEEP,<ms>"
// pauses instead.
#include <QString>
#include <QStringList>

namespace report {

// The local number of a typed fax number; `areaCode` receives the area code when the number
// has one ("01/234 5678", "(01) 234 5678") and is left alone otherwise.
QString Pretvori_fax(const QString &number, QString &areaCode);
// The area code ("062" when the number has none), "{tab}" and the local number.
QString Pretvori_stevilko(const QString &number);

// The desktop the fax program shows itself on.
class FaxDesktop {
public:
    virtual ~FaxDesktop() = default;
    // False when windows of other programs cannot be reached (no X11 display).
    virtual bool available() const = 0;
    virtual unsigned long foregroundWindow() = 0;
    // The caption of a window, at most 30 characters.
    virtual QString caption(unsigned long window) = 0;
    // Keys in the key notation, typed into the window in front.
    virtual void sendKeys(const QString &keys) = 0;
    // Waits while the program's own events go on.
    virtual void wait(int milliseconds) = 0;
    // Lets pending events run.
    virtual void yieldToUser() = 0;
};

// The desktop in use: the X11 one unless a test has installed another (nullptr: back to it).
FaxDesktop &faxDesktop();
void setFaxDesktop(FaxDesktop *desktop);

// <program folder>/FAX.INI.
QString faxIniPath();

// The fax printer for the printer chosen in the dialog, from FAX.INI; `printers` are the
// installed printers in the system's order. Returns its position in `printers`, or -1 when no
// printer takes faxes. Writes the set-up it chose as FAX of IZBRANI; `softRtf` tells whether
// rich text goes character by character.
int chooseFaxPrinter(const QString &chosen, const QStringList &printers, bool &softRtf);
// Whether chooseFaxPrinter would find a printer, without writing anything.
bool faxPrinterInstalled(const QString &chosen, const QStringList &printers);

// One step of the fax control, run on each tick of the window's timer. While the window in
// front is still `startWindow` (the fax program has not come up) nothing happens and the result
// is false; otherwise the set-up's caption is awaited for at most its seconds, the key script
// is typed and the result is true.
bool KRMILI_FAX(FaxDesktop &desktop, unsigned long startWindow, const QString &Mfax, const QString &ImeIzpisa);

} // namespace report
