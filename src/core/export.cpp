#include "core/export.h"

#include "core/longwork.h"
#include "core/userlevel.h"

#include "platform/db/recordset.h"
#include "platform/files/replacefile.h"
#include "platform/grid/datagrid.h"
#include "platform/office/opener.h"
#include "platform/office/xlsxwriter.h"
#include "platform/rtf/rtf.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <exception>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace core {
namespace {


struct ExportState {
    std::shared_ptr<db::Recordset> recordset;
    QString folder;
};

ExportState &state()
{
    static ExportState s;
    return s;
}

// An export is long work: it lets the user work between its rows. One started while other long
// work runs (another export, a build, an evaluation) is refused in words.
class RunningGuard {
public:
    // The rows of the list are read as the export goes (a list read in windows from the database,
    // the list's own rows that a save in its window changes): a save to its tables meanwhile is
    // refused in the export's words.
    RunningGuard(const QString &name, const std::shared_ptr<db::Recordset> &rs) : work_(LongWork::start(name))
    {
        if (work_ && rs)
            work_->readsList(*rs, QStringLiteral("izvažani seznam"));
    }
    bool ok() const { return work_ != nullptr; }

private:
    std::unique_ptr<LongWork> work_;
};

// How many rows a worksheet holds, the captions' row included.
constexpr long kSheetRows = 1048576;

// The exported file readable and writable by its owner alone: it holds the firm's data.
void keepPrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Why no new file can be written into `folder`, in words for the user; empty when one can.
QString folderRefused(const QString &folder)
{
    // The nearest part of the path that is there: a file in place of a folder stops it.
    QString there = folder;
    while (!QFileInfo::exists(there) && !QFileInfo(there).isSymLink() && QFileInfo(there).absolutePath() != there)
        there = QFileInfo(there).absolutePath();
    if (!QFileInfo(there).isDir())
        return there == folder ? QStringLiteral("na tem mestu je datoteka, ne mapa")
                               : QStringLiteral("%1 je datoteka, ne mapa").arg(QDir::toNativeSeparators(there));
    // A file tried there says whether one can be written (a read-only folder or disk, no room).
    const QString into = there == folder ? folder : there;
    QByteArray probe = QFile::encodeName(into + QStringLiteral("/.zev-izvoz-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return files::writeRefused(QFile::decodeName(probe), errno);
    ::close(fd);
    ::unlink(probe.constData());
    if (there != folder)
        return QStringLiteral("mape ni mogoče ustvariti");
    return {};
}

QString shownText(db::Recordset &rs, const ExportColumn &c)
{
    if (c.dataField.isEmpty())
        return {};
    const vb::Variant v = rs.Fields(c.dataField).Value();
    if (v.isNull())
        return {};
    if (v.type() == vb::VarType::Boolean && c.numberFormat.isEmpty())
        return v.boolValue() ? QStringLiteral("Da") : QStringLiteral("Ne");
    return c.numberFormat.isEmpty() ? vb::Format(v) : vb::Format(v, c.numberFormat);
}

// Runs one step; a failing step is passed over.
template <typename F>
void quietly(F &&step)
{
    try {
        step();
    } catch (const vb::Error &) {
    } catch (const std::exception &) {
    }
}

} // namespace

std::vector<ExportColumn> exportColumnsOf(grid::DataGrid &grid)
{
    std::vector<ExportColumn> out;
    for (int i = 0; i < grid.columnCountOf(); ++i) {
        const grid::Column &c = grid.Columns(i);
        ExportColumn e{c.DataField(), c.Caption(), c.Width(), c.Alignment(), c.NumberFormat()};
        e.yesNo = c.hasBooleanTexts();
        QPointer<grid::DataGrid> g(&grid);
        e.shownText = [g, i](const vb::Variant &v) { return g ? g->Columns(i).formatValue(v) : QString(); };
        out.push_back(std::move(e));
    }
    return out;
}

CellText cellTextOf(grid::DataGrid &grid)
{
    QPointer<grid::DataGrid> g(&grid);
    return [g](int column) { return g ? g->Columns(column).Text() : QString(); };
}

std::shared_ptr<db::Recordset> exportRecordset()
{
    return state().recordset;
}

QString defaultExportFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("ZEV-izvoz"));
}

QString exportFolder()
{
    const QString f = state().folder.isEmpty() ? defaultExportFolder() : state().folder;
    // Made for the user alone: other users of the machine neither list nor read the exports.
    if (!QFileInfo(f).isDir() && QDir().mkpath(f))
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return f;
}

void setExportFolder(const QString &folder)
{
    state().folder = folder;
}

void ExportToExcel(const std::shared_ptr<db::Recordset> &rs, const QString &sheetName,
                   const std::vector<ExportColumn> &columns, ListCentres centres, const QStringList &headLines)
{
    const RunningGuard guard(QStringLiteral("Izvoz v Excel"), rs);
    if (!guard.ok() || !rs)
        return;
    std::shared_ptr<db::Recordset> copy;
    quietly([&] {
        copy = rs->Clone();
        const vb::Variant filter = rs->Filter();
        if (filter.isString())
            copy->setFilter(filter.stringValue());
        else
            copy->setFilter(static_cast<int>(filter.toLong()));
    });
    // The rows in the order the list shows them.
    quietly([&] {
        if (copy && !rs->Sort().isEmpty())
            copy->setSort(rs->Sort());
    });
    state().recordset = copy;
    // A list longer than a worksheet is refused as a whole, never cut at the sheet's end.
    long rows = 0;
    quietly([&] { rows = copy ? copy->RecordCount() : 0; });
    const long room = kSheetRows - 1 - long(columns.empty() ? 0 : headLines.size()) -
                      (centres == ListCentres::UsersOnly && !userCentresCaption().isEmpty() ? 1 : 0);
    if (rows > room) {
        ui::prompter().msgBox(QStringLiteral("Seznam ima %1 vrstic, delovni list pa jih sprejme največ %2. Izvoz v "
                                             "Excel ni bil narejen; omejite seznam (filter) in ga izvozite po delih.")
                                  .arg(vb::Format(vb::Variant(double(rows)), QStringLiteral("#,##0")),
                                       vb::Format(vb::Variant(double(room)), QStringLiteral("#,##0"))),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Izvoz"));
        return;
    }

    const QString path = newExportFile(sheetName, QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    office::XlsxWriter sheet(path, vb::Left(sheetName, 31));
    // A limited user's line goes under the captions in the widest column; the rows follow it.
    int lineColumn = 0;
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i].width > columns[size_t(lineColumn)].width)
            lineColumn = int(i);
    int lineRows = 0;
    if (!columns.empty())
        for (const QString &line : headLines)
            quietly([&] { sheet.writeText(1 + lineRows++, lineColumn, line); });
    if (centres == ListCentres::UsersOnly && !columns.empty() && writeUserCentresLine(sheet, 1 + lineRows, lineColumn))
        ++lineRows;
    if (copy) {
        quietly([&] { copy->MoveFirst(); });
        int row = 0; // the caption row first, then one per record
        bool ended = false;
        while (!ended) {
            quietly([&] { ended = copy->EOF(); });
            // An empty list still gets its captions: a workbook without them says nothing.
            if (ended && row > 0)
                break;
            ui::yieldToUser();
            for (size_t i = 0; i < columns.size(); ++i) {
                const ExportColumn &c = columns[i];
                const int col = static_cast<int>(i);
                if (row == 0) {
                    quietly([&] { sheet.writeText(0, col, c.caption); });
                    continue;
                }
                if (c.dataField.isEmpty())
                    continue;
                const int at = row + lineRows;
                quietly([&] {
                    const vb::Variant v = copy->Fields(c.dataField).Value();
                    // A yes/no column as the list shows it ("DA"/"NE"), not as 1/0.
                    if (c.shownText && (c.yesNo || v.type() == vb::VarType::Boolean)) {
                        const QString text = c.shownText(v);
                        if (!text.isEmpty())
                            sheet.writeText(at, col, text);
                        sheet.autoFitColumn(col);
                        return;
                    }
                    if (v.isNull())
                        return;
                    if (v.type() == vb::VarType::Boolean)
                        sheet.writeText(at, col, v.boolValue() ? QStringLiteral("DA") : QStringLiteral("NE"));
                    else
                        sheet.writeValue(at, col, v);
                    sheet.autoFitColumn(col);
                });
            }
            if (ended)
                break;
            if (row > 0) {
                bool moved = false;
                quietly([&] {
                    copy->MoveNext();
                    moved = true;
                });
                if (!moved)
                    break; // a copy that cannot move on would never end
            }
            ++row;
        }
    }
    QString error;
    if (!sheet.close(&error)) {
        exportFailed(path, error);
        return;
    }
    keepPrivate(path);
    // The workbook is complete; a desktop without a spreadsheet program is told where it is.
    openExportedFile(path);
}

std::vector<ExportTabStop> exportTabStops(const std::vector<ExportColumn> &columns)
{
    std::vector<ExportTabStop> stops;
    auto width = [&](size_t i) { return static_cast<float>(columns[i].width) / 15.0f; };
    float p = 0;
    int k = 0;
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        if (k == 0)
            p += width(i);
        else if (k == 1)
            p += width(i) / 2;
        else
            p += 10;
        int kind = 0;
        switch (columns[i + 1].alignment) {
        case 1:
            kind = 2;
            p += width(i + 1);
            break;
        case 2:
            kind = 1;
            p += width(i + 1) / 2;
            break;
        default:
            break;
        }
        stops.push_back({p, kind});
        k = kind;
    }
    return stops;
}

void ExportToWord(const std::shared_ptr<db::Recordset> &rs, const QString &title,
                  const std::vector<ExportColumn> &columns, const CellText &cellText, ListCentres centres)
{
    const RunningGuard guard(QStringLiteral("Prenos v Word"), rs);
    if (!guard.ok() || !rs)
        return;
    auto step = [](const QString &phase, auto &&f) {
        try {
            f();
        } catch (const vb::Error &e) {
            ui::prompter().msgBox(QStringLiteral("Error - ") + QString::number(e.number()) + QStringLiteral(" - ")
                                  + e.description() + QStringLiteral(" in Word_format phase - ") + phase);
        }
    };
    state().recordset = rs;
    const int count = static_cast<int>(columns.size());

    QTextDocument doc;
    QTextCursor cur(&doc);
    QTextCharFormat font;
    step(QStringLiteral("naslov"), [&] {
        font.setFontFamilies(QStringList{QStringLiteral("Arial")});
        font.setFontPointSize(12);
        font.setFontWeight(QFont::Bold);
        QTextBlockFormat left;
        left.setAlignment(Qt::AlignLeft);
        cur.setBlockFormat(left);
        cur.setBlockCharFormat(font);
        cur.setCharFormat(font);
        cur.insertBlock(left, font);   // the empty first paragraph
        cur.insertText(title, font);
        cur.insertBlock(left, font);
        // A limited user's document says under its title whose cost centres it holds.
        const QString limited = centres == ListCentres::UsersOnly ? userCentresCaption() : QString();
        if (!limited.isEmpty()) {
            cur.insertText(limited, font);
            cur.insertBlock(left, font);
        }
    });
    step(QStringLiteral("glava stolpcev"), [&] {
        font.setFontPointSize(8);
        QTextBlockFormat captions = cur.blockFormat();
        QList<QTextOption::Tab> tabs;
        const std::vector<ExportTabStop> stops = exportTabStops(columns);
        for (const ExportTabStop &s : stops) {
            const QTextOption::TabType type = s.kind == 2   ? QTextOption::RightTab
                                              : s.kind == 1 ? QTextOption::CenterTab
                                                            : QTextOption::LeftTab;
            // Points to the document's pixels: 20 twips a point, 15 twips a pixel.
            tabs.append(QTextOption::Tab(s.position * 20.0 / rtf::kTwipsPerPixel, type));
        }
        captions.setTabPositions(tabs);
        cur.setBlockFormat(captions);
        cur.setBlockCharFormat(font);
        for (int i = 0; i < count; ++i) {
            cur.insertText(columns[static_cast<size_t>(i)].caption, font);
            if (i < count - 1)
                cur.insertText(QStringLiteral("\t"), font);
        }
        cur.insertBlock(captions, font);
        font.setFontWeight(QFont::Normal);
        cur.setBlockCharFormat(font);
    });
    // The rows are fixed when the export starts (their bookmarks, in the list's order): the list
    // is put on each in turn, so that the user's clicks in the list between the rows move the
    // list, not the export. A row that is no longer there (the list read anew meanwhile) ends the
    // export without a document, said so.
    std::vector<vb::Variant> marks;
    step(QStringLiteral("vrstice"), [&] {
        if (rs->BOF() && rs->EOF())
            return;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
            marks.push_back(rs->Bookmark());
    });
    size_t written = 0;
    for (const vb::Variant &mark : marks) {
        ui::yieldToUser();
        try {
            rs->setBookmark(mark);
            if (rs->EOF() || rs->BOF())
                break;
        } catch (const vb::Error &) {
            break;
        }
        // Each cell is its own step: a failing one is reported and the rest goes on.
        for (int i = 0; i < count; ++i) {
            step(QStringLiteral("vrstice"), [&] {
                const QString text = cellText ? cellText(i) : shownText(*rs, columns[static_cast<size_t>(i)]);
                cur.insertText(text + QStringLiteral(" \t"), font);
            });
        }
        cur.insertBlock(cur.blockFormat(), font);
        ++written;
    }
    step(QStringLiteral("konec"), [&] {
        if (!(rs->BOF() && rs->EOF()))
            rs->MoveFirst();
    });
    if (written < marks.size()) {
        ui::prompter().msgBox(QStringLiteral("Prenos v Word je bil končan predčasno: seznam se je med prenosom "
                                             "zamenjal, prenesenih je bilo le %1 od %2 vrstic. Dokument ni bil "
                                             "narejen; prenos ponovite.")
                                  .arg(written)
                                  .arg(marks.size()),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Izvoz"));
        return;
    }

    const QString path = newExportFile(title, QStringLiteral(".rtf"));
    if (path.isEmpty())
        return;
    QString error;
    if (!rtf::writeFile(path, doc, {true, true}, &error)) {
        exportFailed(path, error);
        return;
    }
    keepPrivate(path);
    // The document is written: a desktop without a word processor is told where it is.
    openExportedFile(path);
}

QString usableExportFolder(ui::Prompter *prompter)
{
    const QString folder = exportFolder();
    const QString why = folderRefused(folder);
    if (why.isEmpty())
        return folder;
    (prompter ? *prompter : ui::prompter())
        .msgBox(QStringLiteral("Izvoza ni mogoče zapisati v mapo %1: %2.").arg(QDir::toNativeSeparators(folder), why),
                ui::vbExclamation, QStringLiteral("Izvoz"));
    return {};
}

QString newExportFile(const QString &title, const QString &suffix, ui::Prompter *prompter)
{
    const QString folder = usableExportFolder(prompter);
    if (folder.isEmpty())
        return {};
    QString base;
    for (const QChar c : title.left(40)) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            base += c;
        else if (c == QLatin1Char(' ') && !base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("Izvoz");
    base += QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = folder + QLatin1Char('/') + base + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + suffix;
    return path;
}

void exportFailed(const QString &path, const QString &why, ui::Prompter *prompter)
{
    (prompter ? *prompter : ui::prompter())
        .msgBox(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2.").arg(QDir::toNativeSeparators(path), why),
                ui::vbExclamation, QStringLiteral("Izvoz"));
}

bool writeUserCentresLine(office::XlsxWriter &sheet, int row, int col)
{
    const QString limited = userCentresCaption();
    if (limited.isEmpty())
        return false;
    sheet.writeText(row, col, limited);
    return true;
}

bool openExportedFile(const QString &path, ui::Prompter *prompter)
{
    if (office::openWithDesktop(path))
        return true;
    (prompter ? *prompter : ui::prompter()).msgBox(QString::fromUtf8("Datoteka je zapisana v %1.\nProgram, ki bi jo odprl, na tem računalniku ni nameščen.")
                              .arg(QDir::toNativeSeparators(path)),
                          ui::vbInformation, QStringLiteral("Izvoz"));
    return false;
}

} // namespace core
