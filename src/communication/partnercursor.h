#pragma once

#include "platform/db/recordset.h"

#include <QPointer>

#include <memory>

namespace partners {
class sifStranke;
}

namespace communication {

// The partner list's cursor as a window follows it: the list (loaded if it is not yet), and its
// recordset with the window listening to it, followed anew when the list reopens it.
class PartnerCursor {
public:
    explicit PartnerCursor(db::RecordsetEvents *listener) : listener_(listener) {}
    ~PartnerCursor();
    PartnerCursor(const PartnerCursor &) = delete;
    PartnerCursor &operator=(const PartnerCursor &) = delete;

    // Takes the partner list (loading it if it is not open) and follows its cursor.
    void open();
    // The list's current recordset, listened to.
    std::shared_ptr<db::Recordset> cursor();
    // The recordset last followed (without asking the list again).
    const std::shared_ptr<db::Recordset> &listened() const { return listened_; }
    // A new partner not yet saved in the editor is dropped before the cursor leaves it.
    void abandonNewEntry();
    // Before the cursor leaves its row: a new partner is dropped as above, a typed change of
    // the partner is written through the list's grid (which asks again on a locked database).
    // False when the change stays unsaved, so that the cursor must stay.
    bool leaveRow();

private:
    db::RecordsetEvents *listener_;
    QPointer<partners::sifStranke> list_;
    std::shared_ptr<db::Recordset> listened_;
};

// The recordset is open and stands on a row.
bool hasCurrentRow(const std::shared_ptr<db::Recordset> &rs);

} // namespace communication
