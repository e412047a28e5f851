#include "platform/office/xlsreader.h"

#include "platform/vb/datetime.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>

#include <freexl.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace office {
namespace {

constexpr quint32 kMagic = 0x5A584C31; // "ZXL1"
constexpr int kSliceMilliseconds = 50;
#if !defined(__SANITIZE_ADDRESS__)
// A second bound below the watch, where the sanitizer's reservations do not forbid one.
constexpr rlim_t kChildAddressSpace = rlim_t(1) << 30;
#endif

XlsLimits g_limits;

// The resident size of a running process, from /proc; -1 when it cannot be read.
qint64 residentBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : -1;
}

quint64 cellKey(int row, int col)
{
    return (quint64(quint32(row)) << 16) | quint16(col);
}

vb::Variant cellValue(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return vb::Variant(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return vb::Variant(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return vb::Variant(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        const QString t = QString::fromUtf8(v.value.text_value);
        if (const auto d = vb::fromIsoText(t))
            return vb::Variant(*d);
        return vb::Variant(t);
    }
    case FREEXL_CELL_TIME: {
        const QTime t = QTime::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            return vb::Variant(vb::TimeSerial(t.hour(), t.minute(), t.second()));
        return vb::Variant(QString::fromUtf8(v.value.text_value));
    }
    default:
        return {};
    }
}

// The reading child: beside the program, or in the build's folder of programs for the tests.
QString childProgram()
{
    const QString name = QStringLiteral("zev-xlsread");
    QStringList folders;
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

enum Tag : quint8 { Long = 1, Double = 2, Text = 3, Date = 4 };

} // namespace

QString invalidWorkbookMessage(const QString &path)
{
    return QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek.").arg(path);
}

QString workbookTooLargeMessage(const QString &path)
{
    return QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek: branje je zahtevalo več kot %2 MB pomnilnika.")
        .arg(path)
        .arg(g_limits.residentBytes >> 20);
}

QString workbookTooSlowMessage(const QString &path)
{
    return QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek: branje je trajalo predolgo.").arg(path);
}

QString workbookStoppedMessage(const QString &path)
{
    return QStringLiteral("Branje datoteke %1 je prekinjeno.").arg(path);
}

void XlsReader::setLimits(const XlsLimits &limits) { g_limits = limits; }
XlsLimits XlsReader::limits() { return g_limits; }

bool readXlsInProcess(const QString &path, std::vector<XlsSheet> &sheets)
{
    sheets.clear();
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        return false;
    }
    unsigned int count = 0;
    bool ok = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
    for (unsigned int s = 0; ok && s < count && s < 0xFFFF; ++s) {
        XlsSheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(s), &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(h, static_cast<unsigned short>(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK || rows > 0x7FFFFFFF) {
            ok = false;
            break;
        }
        sheet.rows = static_cast<int>(rows);
        sheet.cols = cols;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                vb::Variant value = cellValue(v);
                if (!value.isEmpty())
                    sheet.cells.insert(cellKey(int(r), c), std::move(value));
            }
        sheets.push_back(std::move(sheet));
    }
    freexl_close(h);
    if (!ok)
        sheets.clear();
    return ok;
}

QByteArray encodeXlsSheets(const std::vector<XlsSheet> &sheets)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << quint32(sheets.size());
    for (const XlsSheet &s : sheets) {
        out << s.name << qint32(s.rows) << qint32(s.cols) << quint32(s.cells.size());
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            out << it.key();
            const vb::Variant &v = it.value();
            switch (v.type()) {
            case vb::VarType::Long:
            case vb::VarType::Integer:
                out << quint8(Long) << qint32(v.intValue());
                break;
            case vb::VarType::Date:
                out << quint8(Date) << v.dateValue().serial;
                break;
            case vb::VarType::String:
                out << quint8(Text) << v.stringValue();
                break;
            default:
                out << quint8(Double) << v.doubleValue();
                break;
            }
        }
    }
    return bytes;
}

bool decodeXlsSheets(const QByteArray &bytes, std::vector<XlsSheet> &sheets)
{
    sheets.clear();
    QDataStream in(bytes);
    quint32 magic = 0, count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return false;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        XlsSheet s;
        qint32 rows = 0, cols = 0;
        quint32 cells = 0;
        in >> s.name >> rows >> cols >> cells;
        s.rows = rows;
        s.cols = cols;
        for (quint32 c = 0; c < cells && in.status() == QDataStream::Ok; ++c) {
            quint64 key = 0;
            quint8 tag = 0;
            in >> key >> tag;
            vb::Variant v;
            if (tag == Long) {
                qint32 n = 0;
                in >> n;
                v = vb::Variant(int(n));
            } else if (tag == Date) {
                double d = 0;
                in >> d;
                v = vb::Variant(vb::Date{d});
            } else if (tag == Text) {
                QString t;
                in >> t;
                v = vb::Variant(t);
            } else if (tag == Double) {
                double d = 0;
                in >> d;
                v = vb::Variant(d);
            } else {
                return false;
            }
            s.cells.insert(key, std::move(v));
        }
        sheets.push_back(std::move(s));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        sheets.clear();
        return false;
    }
    return true;
}

int xlsReaderMain(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::vector<XlsSheet> sheets;
    if (!readXlsInProcess(QFile::decodeName(argv[1]), sheets))
        return 1;
    const QByteArray bytes = encodeXlsSheets(sheets);
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
                   && std::fflush(stdout) == 0
               ? 0
               : 3;
}

bool XlsReader::open(const QString &path, QString *error, const XlsWait &waiting)
{
    close();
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
    child.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t cpuSeconds = rlim_t(std::max(1, limits.cpuSeconds));
    child.setChildProcessModifier([cpuSeconds] {
        // The soft bound sends SIGXCPU, which ends the child and tells the parent why; the hard
        // bound a second later is the kernel's SIGKILL, should the signal be caught.
        rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        rlimit memory{kChildAddressSpace, kChildAddressSpace};
        setrlimit(RLIMIT_AS, &memory);
#endif
    });
    child.start();
    if (!child.waitForStarted())
        return fail(QStringLiteral("Programa %1 ni mogoče zagnati.").arg(program));
    // The wait, in short slices: between two the child's memory and the time are checked and
    // the caller is told.
    enum class End { Finished, Memory, Time, Stopped } end = End::Finished;
    QElapsedTimer clock;
    clock.start();
    const qint64 pid = child.processId();
    if (waiting && !waiting())
        end = End::Stopped;
    while (end == End::Finished && child.state() != QProcess::NotRunning
           && !child.waitForFinished(kSliceMilliseconds)) {
        if (child.state() == QProcess::NotRunning)
            break;
        if (residentBytes(pid) > limits.residentBytes || child.bytesAvailable() > limits.residentBytes)
            end = End::Memory;
        else if (clock.elapsed() > limits.waitMilliseconds)
            end = End::Time;
        else if (waiting && !waiting())
            end = End::Stopped;
    }
    if (end != End::Finished) {
        child.kill();
        child.waitForFinished();
        return fail(end == End::Memory ? workbookTooLargeMessage(path)
                    : end == End::Time ? workbookTooSlowMessage(path)
                                       : workbookStoppedMessage(path));
    }
    // Ended by its processor bound: a reading that took too long, not a damaged file.
    if (child.exitStatus() == QProcess::CrashExit && child.exitCode() == SIGXCPU)
        return fail(workbookTooSlowMessage(path));
    const QByteArray bytes = child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !decodeXlsSheets(bytes, sheets_))
        return fail(invalidWorkbookMessage(path));
    open_ = true;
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
    current_ = nullptr;
    if (index < 0 || index >= sheetCount())
        return false;
    current_ = &sheets_[size_t(index)];
    return true;
}

vb::Variant XlsReader::cell(int row, int col) const
{
    if (!current_ || row < 0 || col < 0 || row >= current_->rows || col >= current_->cols)
        return {};
    return current_->cells.value(cellKey(row, col));
}

} // namespace office
