#include "platform/office/xlsreader.h"

#include "platform/vb/datetime.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace office {

XlsReader::~XlsReader()
{
    close();
}

bool XlsReader::open(const QString &path, QString *error)
{
    close();
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Datoteke %1 ni.").arg(path);
        return false;
    }
    const void *h = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    if (rc != FREEXL_OK) {
        if (h)
            freexl_close(h);
        if (error)
            *error = QStringLiteral("Datoteka %1 ni delovni zvezek Excel (napaka %2).").arg(path).arg(rc);
        return false;
    }
    handle_ = h;
    selectSheet(0);
    return true;
}

void XlsReader::close()
{
    if (handle_)
        freexl_close(handle_);
    handle_ = nullptr;
    rows_ = cols_ = 0;
}

int XlsReader::sheetCount() const
{
    unsigned int n = 0;
    if (!handle_ || freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &n) != FREEXL_OK)
        return 0;
    return static_cast<int>(n);
}

QString XlsReader::sheetName(int index) const
{
    const char *name = nullptr;
    if (!handle_ || index < 0
        || freexl_get_worksheet_name(handle_, static_cast<unsigned short>(index), &name) != FREEXL_OK || !name)
        return {};
    return QString::fromUtf8(name);
}

bool XlsReader::selectSheet(int index)
{
    rows_ = cols_ = 0;
    if (!handle_ || index < 0 || index >= sheetCount()
        || freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK)
        return false;
    rows_ = static_cast<int>(rows);
    cols_ = cols;
    return true;
}

vb::Variant XlsReader::cell(int row, int col) const
{
    if (!handle_ || row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return {};
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle_, static_cast<unsigned int>(row), static_cast<unsigned short>(col), &v)
        != FREEXL_OK)
        return {};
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

} // namespace office
