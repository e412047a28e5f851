#pragma once
// Reading the cells of an old binary (.xls) workbook, sheet by sheet.
//
//   office::XlsReader xls;
//   if (!xls.open(path, &error)) ...
//   xls.selectSheet(0);
//   for (int r = 0; r < xls.rowCount(); ++r) ... xls.cell(r, 0) ...
//
// or, taking each cell as it is read and keeping only what is needed:
//
//   struct Mine : office::XlsCellSink { ... };
//   office::readXls(path, mine, &error);
//
// The workbook is read by a short-lived child process (`zev-xlsread`, beside the program) that
// hands the cells back one by one as it reads them: the file may be damaged or hostile, and a
// fault while reading one must not take the program down. A workbook the child cannot read, or
// that makes it fail, is "no valid Excel workbook". The child holds no sheet whole (see
// biffreader.h), so any workbook within the format's limits reads within its bound: its resident
// memory is watched from here (so the bound holds under the sanitizers too, which an
// address-space limit would break), its processor time is limited, and so is the whole wait. A
// reading past the memory bound is a workbook too large, one past the time a reading that took
// too long. The caller may follow the wait and stop it.
#include "platform/office/biffreader.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QHash>
#include <QDataStream>
#include <QString>

#include <functional>
#include <vector>

namespace office {

struct XlsSheet {
    QString name;
    int rows = 0;
    int cols = 0;
    QHash<quint64, vb::Variant> cells; // key: row << 16 | column; empty cells are left out
};

// Called at once when the child starts and then about every 50 ms while it reads, on the
// caller's thread; false stops the reading (open() then fails with the message of a stop).
using XlsWait = std::function<bool()>;

// The bound of the reading child.
struct XlsLimits {
    qint64 residentBytes = qint64(256) << 20;
    int cpuSeconds = 5;
    int waitMilliseconds = 60000; // spent waiting for the child (not in the sink)
};

class XlsReader {
public:
    XlsReader() = default;
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    // False with the reason in `error` when the file is missing or is no valid .xls workbook.
    // The first sheet is selected.
    bool open(const QString &path, QString *error = nullptr, const XlsWait &waiting = {});
    // The bound of the reading child, for the tests.
    static void setLimits(const XlsLimits &limits);
    static XlsLimits limits();
    void close();
    bool isOpen() const { return open_; }

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    QString sheetName(int index) const;
    bool selectSheet(int index);
    // The extent of the selected sheet: rows and columns from 0 to the last one used.
    int rowCount() const { return current_ ? current_->rows : 0; }
    int columnCount() const { return current_ ? current_->cols : 0; }

    // The cell of the selected sheet (from 0): Empty for an empty cell or one outside the sheet;
    // an integer as Long, a number as Double, a date or time as Date, a text as String.
    vb::Variant cell(int row, int col) const;

private:
    std::vector<XlsSheet> sheets_;
    const XlsSheet *current_ = nullptr;
    bool open_ = false;
};

// The message for a workbook that cannot be read.
QString invalidWorkbookMessage(const QString &path);
// The messages for a reading that went past the child's memory or time, and for a stopped one.
QString workbookTooLargeMessage(const QString &path);
QString workbookTooSlowMessage(const QString &path);
QString workbookStoppedMessage(const QString &path);

// Reads the workbook through the child, handing each cell to `sink` as it arrives. False with the
// reason in `error` as for XlsReader::open; what reached the sink before is then to be dropped.
bool readXls(const QString &path, XlsCellSink &sink, QString *error = nullptr, const XlsWait &waiting = {});

// The cells as the reading child writes them to the program, and as the program takes them in:
// a message for each sheet's beginning, each cell and each sheet's end, and one that closes the
// workbook.
class XlsCellWriter : public XlsCellSink {
public:
    explicit XlsCellWriter(QIODevice *out);
    void sheet(const QString &name) override;
    void cell(int row, int col, const vb::Variant &value) override;
    void sheetEnd(int rows, int cols) override;
    void finish();

private:
    QDataStream out_;
};

class XlsCellReader {
public:
    // Hands on every whole message `in` holds now, leaving a part one for the next call; false
    // when what arrives is no such message.
    bool read(QIODevice &in, XlsCellSink &sink);
    // The message that closes the workbook has arrived.
    bool finished() const { return finished_; }

private:
    bool begun_ = false;
    bool finished_ = false;
};

// The main program of the reading child: `zev-xlsread <workbook>` writes the cells to its
// standard output and ends with 0, or ends with 1 when the file is no workbook.
int xlsReaderMain(int argc, char **argv);

} // namespace office
