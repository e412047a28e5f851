/*
 * Reads a workbook in a child process and carries its cells back over a pipe. In the child,
 * xlsReaderMain() lets readBiffWorkbook() feed an XlsCellWriter, which turns sheets and cells into
 * messages on standard output. In the program, readXls() starts the child, has an XlsCellReader
 * decode the messages into a sink as they arrive, and watches memory, time and the caller's wish
 * to stop. XlsReader::open() uses it with a sink that keeps whole sheets, which selectSheet() and
 * cell() then look up in any order.
 */
#include "platform/office/xlsreader.h"

#include "platform/vb/datetime.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace office {
namespace {

// The writer sends this first and the reader demands it first, so output of another kind is
// refused before anything reaches the sink.
constexpr quint32 kMagic = 0x5A584C31; // "ZXL1"
// Serves both as the longest single wait for output and as the shortest gap between two calls of
// the caller's function.
constexpr int kSliceMilliseconds = 50;
#if !defined(ZEV_ADDRESS_SANITIZER)
// A second bound below the watch, where the sanitizer's reservations do not forbid one.
constexpr rlim_t kChildAddressSpace = rlim_t(1) << 30;
#endif

// readXls() copies these bounds when it starts, so a change made while it runs does not alter the
// bounds it checks.
XlsLimits g_limits;

// The resident size of a running process, from /proc; -1 when it cannot be read.
qint64 residentBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false;
    // The second field is the resident size in pages: 300 pages of 4096 bytes give 1228800. A
    // result of -1 lies below a normal bound, so a size that cannot be read does not end the
    // reading.
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : -1;
}

quint64 cellKey(int row, int col)
{
    // The column takes the low 16 bits and the row the bits above them: row 2, column 3 gives 2 *
    // 65536 + 3 = 131075.
    return (quint64(quint32(row)) << 16) | quint16(col);
}

// The reading child: beside the program, or in the build's folder of programs for the tests.
QString childProgram()
{
    const QString name = QStringLiteral("zev-xlsread");
    QStringList folders;
    // The program's own folder is known once the application object exists. It is searched first,
    // so a child beside the program wins over the one in the build folder.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    const QString build = qEnvironmentVariable("ZEV_BUILD_DIR");
    if (!build.isEmpty())
        folders << QDir(build).filePath(QStringLiteral("bin"));
    for (const QString &f : folders) {
        const QString p = QDir(f).filePath(name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return {};
}

// These numbers and the message letters below travel between two programs, so a change has to
// reach both the child and the program that reads it.
enum Tag : quint8 { Long = 1, Double = 2, Text = 3, Date = 4 };
enum Message : quint8 { SheetBegins = 'S', Cell = 'C', SheetEnds = 'E', Finished = 'Z' };

// The sheets kept whole, for reading cells in any order.
class Keeper : public XlsCellSink {
public:
    // The vector belongs to the caller and has to outlive the keeper.
    explicit Keeper(std::vector<XlsSheet> &sheets) : sheets_(sheets) {}
    void sheet(const QString &name) override
    {
        sheets_.emplace_back();
        sheets_.back().name = name;
    }
    void cell(int row, int col, const vb::Variant &value) override
    {
        // A cell that comes before any sheet is dropped, and a second value for the same cell
        // replaces the first.
        if (!sheets_.empty())
            sheets_.back().cells.insert(cellKey(row, col), value);
    }
    void sheetEnd(int rows, int cols) override
    {
        // The extent comes from the message, not from the cells kept, and later serves as the
        // bound for XlsReader::cell().
        if (!sheets_.empty()) {
            sheets_.back().rows = rows;
            sheets_.back().cols = cols;
        }
    }

private:
    std::vector<XlsSheet> &sheets_;
};

} // namespace

QString invalidWorkbookMessage(const QString &path)
{
    return QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek.").arg(path);
}

QString workbookTooLargeMessage(const QString &path)
{
    return QStringLiteral("Excelov delovni zvezek %1 je prevelik: branje je zahtevalo več kot %2 MB pomnilnika.")
        .arg(path)
        .arg(g_limits.residentBytes >> 20);
}

QString workbookTooSlowMessage(const QString &path)
{
    return QStringLiteral("Branje Excelovega delovnega zvezka %1 je trajalo predolgo.").arg(path);
}

QString workbookStoppedMessage(const QString &path)
{
    return QStringLiteral("Branje datoteke %1 je prekinjeno.").arg(path);
}

void XlsReader::setLimits(const XlsLimits &limits) { g_limits = limits; }
XlsLimits XlsReader::limits() { return g_limits; }

XlsCellWriter::XlsCellWriter(QIODevice *out) : out_(out)
{
    // Neither side sets a stream version, so the child and the program need Qt releases whose
    // default encodings agree.
    out_ << kMagic;
}

void XlsCellWriter::sheet(const QString &name)
{
    out_ << quint8(SheetBegins) << name;
}

void XlsCellWriter::cell(int row, int col, const vb::Variant &v)
{
    out_ << quint8(Cell) << qint32(row) << qint32(col);
    switch (v.type()) {
    case vb::VarType::Long:
    case vb::VarType::Integer:
        // Both integer types share one tag and come out of the reader as the same type.
        out_ << quint8(Long) << qint32(v.intValue());
        break;
    case vb::VarType::Date:
        out_ << quint8(Date) << v.dateValue().serial;
        break;
    case vb::VarType::String:
        out_ << quint8(Text) << v.stringValue();
        break;
    default:
        // A type without a tag of its own travels as a double.
        out_ << quint8(Double) << v.doubleValue();
        break;
    }
}

void XlsCellWriter::sheetEnd(int rows, int cols)
{
    out_ << quint8(SheetEnds) << qint32(rows) << qint32(cols);
}

void XlsCellWriter::finish()
{
    out_ << quint8(Finished);
}

bool XlsCellReader::read(QIODevice &in, XlsCellSink &sink)
{
    // Each call makes a new stream, so its status starts clean; what must last between calls is
    // kept in begun_ and finished_.
    QDataStream s(&in);
    for (;;) {
        // Nothing may follow the closing message: a byte still waiting makes the output foreign.
        if (finished_)
            return in.bytesAvailable() == 0;
        // The transaction puts back a message that has not arrived whole. A Long cell takes 1 + 4
        // + 4 + 1 + 4 = 14 bytes; if 9 are there, they stay in the device and the next call reads
        // them again from the start.
        s.startTransaction();
        if (!begun_) {
            quint32 magic = 0;
            s >> magic;
            if (!s.commitTransaction())
                return s.status() != QDataStream::ReadCorruptData;
            if (magic != kMagic)
                return false;
            begun_ = true;
            continue;
        }
        quint8 message = 0;
        s >> message;
        QString name;
        qint32 row = 0, col = 0;
        vb::Variant value;
        switch (message) {
        case SheetBegins:
            s >> name;
            break;
        case Cell: {
            quint8 tag = 0;
            s >> row >> col >> tag;
            if (tag == Long) {
                qint32 n = 0;
                s >> n;
                value = vb::Variant(int(n));
            } else if (tag == Date) {
                double d = 0;
                s >> d;
                value = vb::Variant(vb::Date{d});
            } else if (tag == Text) {
                QString t;
                s >> t;
                value = vb::Variant(t);
            } else if (tag == Double) {
                double d = 0;
                s >> d;
                value = vb::Variant(d);
            } else if (s.status() == QDataStream::Ok) {
                s.abortTransaction();
                return false;
            }
            break;
        }
        case SheetEnds:
            s >> row >> col;
            break;
        case Finished:
            break;
        // With no data left, message stays 0 and arrives here with the status already past the
        // end. That is how the loop normally finishes, and it is no error.
        default:
            if (s.status() == QDataStream::Ok) {
                s.abortTransaction();
                return false;
            }
        }
        if (!s.commitTransaction())
            return s.status() != QDataStream::ReadCorruptData; // the rest is still to come
        // The sink is called after the commit, so it gets whole messages and none of them twice.
        switch (message) {
        case SheetBegins:
            sink.sheet(name);
            break;
        case Cell:
            sink.cell(row, col, value);
            break;
        case SheetEnds:
            sink.sheetEnd(row, col);
            break;
        default:
            finished_ = true;
        }
    }
}

int xlsReaderMain(int argc, char **argv)
{
    // The exit codes are 2 for wrong arguments, 3 for output that fails and 1 for a workbook that
    // cannot be read; the parent treats them alike.
    if (argc != 2)
        return 2;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 3;
    XlsCellWriter writer(&out);
    if (!readBiffWorkbook(QFile::decodeName(argv[1]), writer))
        return 1;
    // The closing message is sent after a complete reading, which lets the parent tell a full
    // result from one that broke off. It may still sit in the buffer, so the result of the flush
    // decides the exit code.
    writer.finish();
    return out.flush() ? 0 : 3;
}

bool readXls(const QString &path, XlsCellSink &sink, QString *error, const XlsWait &waiting)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("Datoteke %1 ni.").arg(path));
    const QString program = childProgram();
    if (program.isEmpty())
        return fail(QStringLiteral("Programa zev-xlsread, ki bere Excelove delovne zvezke, ni ob programu."));
    const XlsLimits limits = g_limits;
    QProcess child;
    child.setProgram(program);
    child.setArguments({QFileInfo(path).absoluteFilePath()});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Nobody reads the child's error output here, so it is discarded and does not pile up.
    child.setStandardErrorFile(QProcess::nullDevice());
    // A bound of 0 or less is raised to one second.
    const rlim_t cpuSeconds = rlim_t(std::max(1, limits.cpuSeconds));
    // This runs in the new process before the program is loaded, where little beyond plain system
    // calls is allowed; the number of seconds is therefore worked out beforehand.
    child.setChildProcessModifier([cpuSeconds] {
        // The soft bound sends SIGXCPU, which ends the child and tells the parent why; the hard
        // bound a second later is the kernel's SIGKILL, should the signal be caught.
        rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(ZEV_ADDRESS_SANITIZER)
        rlimit memory{kChildAddressSpace, kChildAddressSpace};
        setrlimit(RLIMIT_AS, &memory);
#endif
    });
    child.start();
    if (!child.waitForStarted())
        return fail(QStringLiteral("Programa %1 ni mogoče zagnati.").arg(program));
    // The cells are taken as they come, so that neither side holds the sheets; between two
    // slices of the wait the child's memory and the time are checked and the caller is told.
    // The bound of the wait counts the time spent waiting for the child, not the time the sink
    // takes over what it was handed (an import writing the cells as they come).
    enum class End { Finished, Memory, Time, Stopped, Foreign } end = End::Finished;
    QElapsedTimer slice, told;
    qint64 waited = 0;
    told.start();
    // Taken while the child runs, since QProcess reports 0 once it has ended.
    const qint64 pid = child.processId();
    XlsCellReader cells;
    if (waiting && !waiting())
        end = End::Stopped;
    // Finished doubles as "nothing has gone wrong yet" and keeps the loop going; the other values
    // end it and choose the message below.
    while (end == End::Finished) {
        if (!cells.read(child, sink)) {
            end = End::Foreign;
            break;
        }
        // The state is asked after the read, so what a child wrote before ending in the last wait
        // has already been taken.
        if (child.state() == QProcess::NotRunning)
            break;
        slice.start();
        const bool ready = child.waitForReadyRead(kSliceMilliseconds);
        // Only the wait is added up. With a bound of 60000, a sink that spends two minutes on its
        // cells does not use up the time.
        waited += slice.elapsed();
        if (!ready && child.state() == QProcess::NotRunning)
            continue; // what it wrote last is still to be taken
        if (residentBytes(pid) > limits.residentBytes)
            end = End::Memory;
        else if (waited > limits.waitMilliseconds)
            end = End::Time;
        else if (told.elapsed() >= kSliceMilliseconds) {
            // Output may come far faster than every 50 ms, so the caller is told by the clock and
            // not once per wake-up.
            told.restart();
            if (waiting && !waiting())
                end = End::Stopped;
        }
    }
    if (child.state() != QProcess::NotRunning) {
        // A child stopped early is still running here; it is ended and waited for so that no
        // process is left behind.
        child.kill();
        child.waitForFinished();
    }
    switch (end) {
    case End::Memory:
        return fail(workbookTooLargeMessage(path));
    case End::Time:
        return fail(workbookTooSlowMessage(path));
    case End::Stopped:
        return fail(workbookStoppedMessage(path));
    case End::Foreign:
        return fail(invalidWorkbookMessage(path));
    case End::Finished:
        break;
    }
    // Ended by its processor bound: a reading that took too long, not a damaged file.
    if (child.exitStatus() == QProcess::CrashExit && child.exitCode() == SIGXCPU)
        return fail(workbookTooSlowMessage(path));
    // All three must hold: a normal end, code 0 and the closing message. A crash or output that
    // breaks off is reported as an invalid workbook.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !cells.finished())
        return fail(invalidWorkbookMessage(path));
    return true;
}
bool XlsReader::open(const QString &path, QString *error, const XlsWait &waiting)
{
    // An earlier workbook is given up first, so a failed open leaves the reader closed and not on
    // the old one.
    close();
    Keeper keeper(sheets_);
    if (!readXls(path, keeper, error, waiting)) {
        // Sheets that arrived before the failure are incomplete and are dropped.
        close();
        return false;
    }
    open_ = true;
    // Selected after the last sheet has arrived, because current_ points into the vector and
    // growth would move its elements. A workbook without sheets is open with nothing selected.
    selectSheet(0);
    return true;
}

void XlsReader::close()
{
    sheets_.clear();
    current_ = nullptr;
    open_ = false;
}

QString XlsReader::sheetName(int index) const
{
    if (index < 0 || index >= sheetCount())
        return {};
    return sheets_[size_t(index)].name;
}

bool XlsReader::selectSheet(int index)
{
    // A wrong index also ends the previous selection; rows and columns then count 0 and cells read
    // as empty.
    current_ = nullptr;
    if (index < 0 || index >= sheetCount())
        return false;
    current_ = &sheets_[size_t(index)];
    return true;
}

vb::Variant XlsReader::cell(int row, int col) const
{
    // The bounds are checked before the key is built, as a column of 65536 would wrap to column 0.
    // Within them, a cell that was not kept reads as an empty value.
    if (!current_ || row < 0 || col < 0 || row >= current_->rows || col >= current_->cols)
        return {};
    return current_->cells.value(cellKey(row, col));
}

} // namespace office
