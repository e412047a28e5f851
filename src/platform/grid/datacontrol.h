#pragma once
// The data control of a list window (the record navigator under a list grid, and the data
// control of the statement windows): it holds the recordset that grids and labels are bound
// to, moves through it with four buttons (first, previous, next, last) and shows a caption
// between them ("Zapis: 12", set by the window). It can open its recordset itself from a
// connection and an SQL text (RecordSource, Refresh).
#include "platform/db/recordset.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace db {
class Connection;
}

namespace grid {

class DataControl : public QWidget, private db::RecordsetEvents {
    Q_OBJECT
public:
    explicit DataControl(QWidget *parent = nullptr);
    ~DataControl() override;

    const std::shared_ptr<db::Recordset> &Recordset() const { return rs_; }
    // Binds another recordset; the grids and labels bound to the control follow.
    void setRecordset(std::shared_ptr<db::Recordset> rs);

    // The source the control opens itself: a connection and an SQL text.
    void setConnection(std::shared_ptr<db::Connection> connection) { connection_ = std::move(connection); }
    const std::shared_ptr<db::Connection> &Connection() const { return connection_; }
    const QString &RecordSource() const { return recordSource_; }
    void setRecordSource(const QString &sql) { recordSource_ = sql; }
    // Opens RecordSource on the connection (client-side, static, optimistic) in place of the
    // recordset held. A failure raises the Error event and keeps the recordset held before.
    void Refresh();

    QString Caption() const;
    void setCaption(const QString &caption);
    // The caption of a list's current record by its absolute position: "Zapis: 12"; with no
    // record current (the row for a new record, past the last, an empty list), where the
    // recordset gives a negative code, "Zapis: nov".
    static QString recordCaption(long absolutePosition);

    // A label that shows a field of the current record (empty when there is none or the
    // value is Null).
    void bindLabel(QLabel *label, const QString &field);

Q_SIGNALS:
    // Another recordset was bound.
    void recordsetChanged();
    // An error of the control's own work (a move, Refresh). cancelDisplay = 1 keeps the
    // control from showing its own message.
    void Error(int number, const QString &description, int &cancelDisplay);

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void RecordChangeComplete(int reason, long records, const vb::Error *error, int &status,
                              db::Recordset &rs) override;
    void move(int where);
    void reportError(const vb::Error &e);
    void updateLabels();
    void updateButtons();

    std::shared_ptr<db::Recordset> rs_;
    std::shared_ptr<db::Connection> connection_;
    QString recordSource_;
    QLabel *caption_;
    QToolButton *first_, *previous_, *next_, *last_;
    struct BoundLabel {
        QPointer<QLabel> label;
        QString field;
    };
    std::vector<BoundLabel> labels_;
};

// The record navigator under a list grid.
using Adodc = DataControl;

} // namespace grid
