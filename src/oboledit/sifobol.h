#pragma once
// "Direktne knjižbe obola": the direct postings of the OBOL statement (table obol of the own
// database), also the rows the overhead allocation writes. A kind set in a row brings its side
// (PO) and the first 15 characters of its description.
#include "oboledit/obollist.h"

namespace oboledit {

class sifobol : public ObolListWindow {
    Q_OBJECT
public:
    explicit sifobol(QWidget *parent = nullptr);

protected:
    void openKindsSeek() override;
    QString strmFilter(const QString &code) const override;
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void onAddNew() override;
    // A direct posting without a date is in no statement: it is refused by name.
    void rowCheck(int &cancel) override;

private:
    void restartNewRow();
    bool restarting_ = false;
};

} // namespace oboledit
