#pragma once
// Controls bound to the current row of a recordset by column name: line edits, editable combo
// boxes, check boxes and multi-line texts. A move of the recordset, made by any window, shows
// the new row; a change the user makes goes into the row's field at once (the row is written
// when the recordset writes it). Multi-line texts are kept with CR LF line ends.
#include "platform/db/recordset.h"
#include "platform/grid/fieldcheck.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace partners {

class FieldBinder : public QObject, public db::RecordsetEvents {
public:
    explicit FieldBinder(QObject *parent = nullptr);
    ~FieldBinder() override;

    void setRecordset(std::shared_ptr<db::Recordset> rs);
    const std::shared_ptr<db::Recordset> &recordset() const { return rs_; }
    // Binds a control to a column (any letter case); throws error 3265 when there is no such
    // column, and the control then stays unbound.
    void bind(QWidget *control, const QString &field);
    void unbind(QWidget *control);
    bool isBound(QWidget *control) const { return bound_.contains(control); }
    // Shows the current row in every bound control (empty controls without a current row).
    void refresh();
    // Writes a control's text into its field now.
    void store(QWidget *control);
    // The control's text checked against its column by the rule every editor follows; the
    // message naming the field by `caption` when it is refused (empty when it is taken).
    QString check(QWidget *control, const QString &caption) const;
    // Runs after every refresh (the controls the binder does not know).
    std::function<void()> afterRefresh;

    // A value shown in a control, and a control's text as a field value.
    static QString display(const vb::Variant &v);

    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;

private:
    void show(QWidget *control, const QString &field);
    void write(QWidget *control);
    std::shared_ptr<db::Recordset> rs_;
    QHash<QWidget *, QString> bound_;
    bool loading_ = false;
};

} // namespace partners
