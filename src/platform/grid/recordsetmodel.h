#pragma once
// The table model of a data grid: the rows of a recordset's view, read in place (nothing is
// copied), in the grid's columns. It listens to the recordset and keeps its row count in step
// with the view: a move, filter, sort, requery, an added or deleted row.
//
// A recordset that reads its rows as they are shown (Recordset::windowed) may hold more rows than
// a view can list (a view keeps a few bytes for each of its rows): the model then lists a window
// of kWindowRows of them around the current record, moved as the record comes near its edges.
// Row r of the model is the record at position r + 1 + windowStart().
#include "platform/db/recordset.h"

#include <QAbstractTableModel>

#include <memory>

namespace grid {

class DataGrid;

class RecordsetModel : public QAbstractTableModel, private db::RecordsetEvents {
    Q_OBJECT
public:
    explicit RecordsetModel(DataGrid *grid);
    ~RecordsetModel() override;

    void setRecordset(std::shared_ptr<db::Recordset> rs);
    const std::shared_ptr<db::Recordset> &recordset() const { return rs_; }
    // The recordset is open.
    bool bound() const;

    // Rows that are records, and whether the empty last row (for a new record) is shown.
    int recordRows() const { return records_; }
    bool addRowShown() const { return addRow_; }
    void setAddRowShown(bool shown);
    bool isAddRow(int row) const { return addRow_ && row == records_; }
    // The row of the recordset's current record; the empty last row when the recordset
    // stands after its last record; -1 otherwise.
    int currentRow() const;
    // The rows of a windowed recordset listed at a time.
    static constexpr long kWindowRows = 20000;
    // The record position (1-based) of a model row, and the first record listed (0-based).
    long positionOf(int row) const { return row + 1 + base_; }
    long windowStart() const { return base_; }
    // The model lists a window of its recordset's records.
    bool windowed() const;

    // Reads the shape of the view again (row count) and repaints every row.
    void sync();
    // The columns of the grid changed.
    void columnsChanged();
    void rowChanged(int row);
    void repaintAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The recordset is about to move (a move the grid did not make itself included).
    void willMove(int reason);
    // A completed move; the rows are in step again.
    void moved(int reason);
    // A record was written, deleted or its change undone.
    void recordChanged(int reason);

private:
    void WillMove(int reason, int &status, db::Recordset &rs) override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void RecordChangeComplete(int reason, long records, const vb::Error *error, int &status,
                              db::Recordset &rs) override;
    void detach();
    bool shapeChanged() const;
    // The first record to list and the number of records listed, as the recordset stands.
    long wantedStart() const;
    int recordsFrom(long start) const;

    DataGrid *grid_;
    std::shared_ptr<db::Recordset> rs_;
    int records_ = 0;
    long base_ = 0;
    bool addRow_ = false;
    bool wantAddRow_ = false;
    uint64_t stamp_ = 0;
    int columns_ = 0;
};

} // namespace grid
