/*
 * Keeps one listener attached to the partner list's current recordset. open takes the loaded list
 * or loads it, and cursor() moves the listener over when the list has changed its recordset, so
 * callers should ask it again after a reopening.
 */
#include "communication/partnercursor.h"

#include "partners/sifstranke.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/error.h"

namespace communication {

void PartnerCursor::open()
{
    list_ = partners::sifStranke::loaded();
    if (!list_)
        list_ = partners::sifStranke::load();
    cursor();
}

PartnerCursor::~PartnerCursor()
{
    // Works on the recordset held here and not on the list, which may already be gone.
    if (listened_)
        listened_->removeListener(listener_);
}

std::shared_ptr<db::Recordset> PartnerCursor::cursor()
{
    std::shared_ptr<db::Recordset> rs = list_ ? list_->rs : nullptr;
    // The list may have opened its recordset anew (another order): follow it.
    if (rs != listened_) {
        if (listened_)
            listened_->removeListener(listener_);
        listened_ = rs;
        if (rs)
            rs->addListener(listener_);
    }
    return rs;
}

void PartnerCursor::abandonNewEntry()
{
    if (list_)
        list_->abandonNewEntry();
}

bool PartnerCursor::leaveRow()
{
    if (!list_)
        return true;
    if (list_->abandonNewEntry())
        return true;
    grid::DataGrid *g = list_->Tabela;
    if (!g || !g->DataChanged() || g->commitEdit())
        return true;
    // A failed commit does not always hold the cursor: if the grid no longer reports a change,
    // nothing is left to lose.
    return !g->DataChanged();
}

bool hasCurrentRow(const std::shared_ptr<db::Recordset> &rs)
{
    try {
        // State is asked before EOF and BOF, so a closed recordset is not asked for its position;
        // an error from any of them counts as no row.
        return rs && rs->State() != 0 && !rs->EOF() && !rs->BOF();
    } catch (const vb::Error &) {
        return false;
    }
}

} // namespace communication
