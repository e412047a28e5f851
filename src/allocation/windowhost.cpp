/*
 * Passes each call of the allocation runs straight on to the statement window behind the host, so
 * the runs can read its dates, rebuild its statement and refresh its display without knowing which
 * window it is. The two hosts differ where the period window has less to offer: it ignores the
 * rebuild flag and refuses the year-to-date build.
 */
#include "allocation/windowhost.h"

#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/error.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QThread>

namespace allocation {

QString ZevObolHost::datumod() const { return w_.datumod->Text(); }
// The raw text of the box, not a date: endDate converts it each time a cost row is written, and
// text that is no date raises its error there.
QString ZevObolHost::datumdo() const { return w_.datumdo->Text(); }
void ZevObolHost::setDatumod(const QString &text) { w_.datumod->setMaskedText(text); }
void ZevObolHost::kreirajTAB(bool posodobi) { w_.kreirajTAB(posodobi); }
QStringList ZevObolHost::rebuildStatement(vb::Date from, vb::Date to) { return w_.rebuildInTransaction(from, to); }
void ZevObolHost::polni_tab() { w_.polni_tab(); }
bool ZevObolHost::obolOdprt() const { return w_.state().obolOdprt; }
void ZevObolHost::Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo,
                                       const QString &tabmesecod, const QString &tabmesecdo)
{
    w_.Kreiraj_obolDirektne(imetab, tdatumod, Mdatumdo, tabmesecod, tabmesecdo);
}
QWidget *ZevObolHost::parentWidget() const { return &w_; }
void ZevObolHost::yield() { ui::yieldToUser(); }
void ZevObolHost::sleep(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

QString RukObolHost::datumod() const { return w_.datumod->Text(); }
QString RukObolHost::datumdo() const { return w_.datumdo->Text(); }
void RukObolHost::setDatumod(const QString &text) { w_.datumod->setMaskedText(text); }
// The flag has no effect here, since this window's kreirajTAB takes no argument: true and false do
// the same.
void RukObolHost::kreirajTAB(bool) { w_.kreirajTAB(); }
QStringList RukObolHost::rebuildStatement(vb::Date from, vb::Date to) { return w_.rebuildInTransaction(from, to); }
void RukObolHost::polni_tab() { w_.polni_tab(); }
bool RukObolHost::obolOdprt() const { return w_.state().obolOdprt; }
void RukObolHost::Kreiraj_obolDirektne(const QString &, vb::Date, vb::Date, const QString &, const QString &)
{
    // The year-to-date run calls this between its stages; raising stops such a run instead of
    // letting it reckon on a statement that was not rebuilt.
    throw vb::Error(5, QStringLiteral("RukObol"), QStringLiteral("Obdobni obol nima mesečnih direktnih knjižb."));
}
QWidget *RukObolHost::parentWidget() const { return &w_; }
void RukObolHost::yield() { ui::yieldToUser(); }
void RukObolHost::sleep(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

} // namespace allocation
