/*
 * Gives the printouts a read-through view of an open statement window. Each call asks the window
 * at that moment, so a printout meets the grid column, check boxes and recordsets as they are then
 * and not as they were when the source was made. The source may outlive the window: from then on
 * its getters answer null, zero, false or empty, and its actions do nothing.
 */
#include "obolprint/printsource.h"

#include "obol/statementwindow.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"

#include <QCheckBox>
#include <QPointer>

namespace obolprint {

namespace {

// What the printouts read of a statement window.
class WindowSource : public PrintSource {
public:
    explicit WindowSource(obol::StatementWindow *w) : w_(w) {}
    QWidget *window() const override { return w_.data(); }
    std::shared_ptr<db::Recordset> list() const override { return w_ ? w_->DATA2->Recordset() : nullptr; }
    int gridCols() const override { return w_ ? w_->Gridpod->Cols() : 0; }
    int gridCol() const override { return w_ ? w_->Gridpod->Col() : 0; }
    void setGridCol(int col) override
    {
        if (w_)
            w_->Gridpod->setCol(col);
    }
    bool comparison() const override { return w_ && w_->Check3->isChecked(); }
    bool plan() const override { return w_ && w_->ChKPLAN->isChecked(); }
    // The period of the statement the window shows; the fields only until one is opened.
    QString datumod() const override { return w_ ? shown().od : QString(); }
    QString datumdo() const override { return w_ ? shown().dd : QString(); }
    QString datumodP() const override { return w_ ? shown().odP : QString(); }
    QString datumdop() const override { return w_ ? shown().ddP : QString(); }
    vb::Date obdobjeOd() const override { return w_ ? shown().from : vb::Date{}; }
    vb::Date obdobjeDo() const override { return w_ ? shown().to : vb::Date{}; }
    void kreiraj_RS(int &n, const QString &maxstrm) override
    {
        if (w_)
            w_->kreiraj_RS(n, maxstrm);
    }
    void kreiraj_RSP() override
    {
        if (w_)
            w_->kreiraj_RSP();
    }
    std::shared_ptr<db::Recordset> Rs0() const override { return w_ ? w_->Rs0 : nullptr; }

private:
    // Takes all the period values from one place, so that dates typed after a statement was opened
    // are not mixed with the dates of the opened one.
    obol::ObolWindowState::Shown shown() const
    {
        if (w_->state().shown.opened)
            return w_->state().shown;
        // Filled by position: `opened` is false, then come the two period texts, the two
        // comparison texts and the two dates, in the order of Shown's members.
        return {false, w_->datumod->Text(), w_->datumdo->Text(), w_->datumodP->Text(), w_->datumdop->Text(),
                w_->obdobjeOd(), w_->obdobjeDo()};
    }
    // Not owned; it turns null by itself when the window is destroyed, and the tests of w_ rely on
    // that.
    QPointer<obol::StatementWindow> w_;
};

} // namespace

std::shared_ptr<PrintSource> statementSource(obol::StatementWindow *window)
{
    return std::make_shared<WindowSource>(window);
}

} // namespace obolprint
