// The libraries the program opens on their first use: none is loaded before it, and calls reach
// the library with their arguments and bring its results back.
#include "support/testsupport.h"

#include "platform/chart/chartview.h"
#include "platform/print/systemprinters.h"
#include "platform/serial/clock.h"
#include "platform/serial/qtcommcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cups/cups.h>
#include <shapefil.h>
#include <sql.h>
#include <sqlext.h>
#include <xlsxwriter.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

// Last: the X11 headers define macros that clash with other names.
extern "C" {
#include <xdo.h>
}

namespace {

bool loaded(const char *file)
{
    void *h = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(OnDemand, PrintServerTakesAndGivesBackItsServer)
{
    EXPECT_FALSE(loaded("libcups.so.2"));
    cupsSetServer("/nonexistent/cups.sock");
    EXPECT_STREQ(cupsServer(), "/nonexistent/cups.sock");
    EXPECT_TRUE(loaded("libcups.so.2"));
    cupsSetServer(nullptr);
}

TEST(OnDemand, WorkbookIsWritten)
{
    EXPECT_FALSE(loaded("libxlsxwriter.so.4"));
    testsupport::TempDir dir;
    const QByteArray path = dir.file(QStringLiteral("zvezek.xlsx")).toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "List1");
    EXPECT_EQ(worksheet_write_string(sheet, 0, 0, "Znesek", nullptr), LXW_NO_ERROR);
    EXPECT_EQ(worksheet_write_number(sheet, 1, 0, 12.5, nullptr), LXW_NO_ERROR);
    EXPECT_EQ(worksheet_write_string(sheet, LXW_ROW_MAX, 0, "x", nullptr), LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_TRUE(dir.read(QStringLiteral("zvezek.xlsx")).startsWith("PK"));
    EXPECT_GT(std::strlen(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE)), 0u);
}

TEST(OnDemand, DbaseTableKeepsItsField)
{
    EXPECT_FALSE(loaded("libshp.so.2"));
    testsupport::TempDir dir;
    const QByteArray path = dir.file(QStringLiteral("partner.dbf")).toLocal8Bit();
    DBFHandle out = DBFCreateEx(path.constData(), "LDID/87");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DBFAddNativeFieldType(out, "NAZIV", 'C', 12, 0), 0);
    DBFClose(out);

    DBFHandle in = DBFOpen(path.constData(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(DBFGetFieldCount(in), 1);
    EXPECT_EQ(DBFGetRecordCount(in), 0);
    char name[12] = {};
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(in, 0, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "NAZIV");
    EXPECT_EQ(width, 12);
    EXPECT_EQ(DBFGetNativeFieldType(in, 0), 'C');
    DBFClose(in);
}

TEST(OnDemand, OdbcEnvironmentIsMade)
{
    EXPECT_FALSE(loaded("libodbc.so.2"));
    SQLHANDLE env = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
    EXPECT_NE(env, nullptr);
    EXPECT_EQ(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, env), SQL_SUCCESS);
}

TEST(OnDemand, KeystrokesWithoutDisplayGiveNoContext)
{
    EXPECT_FALSE(loaded("libxdo.so.3"));
    EXPECT_EQ(xdo_new(":7319"), nullptr);
    EXPECT_TRUE(loaded("libxdo.so.3"));
}

// The chart's drawing is the program's own module beside it (the build copies it beside this
// test): Qt Charts comes with the first chart, which is drawn with the data it was given.
TEST(OnDemand, ChartIsDrawnThroughItsModule)
{
    EXPECT_FALSE(loaded("libQt6Charts.so.6"));
    chart::ChartView v;
    EXPECT_TRUE(loaded("libQt6Charts.so.6"));
    v.resize(640, 400);
    v.setChartType(chart::Bar2D);
    v.setColumnCount(2);
    v.setRowCount(3);
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 3; ++r)
            v.setData(c, r, QString::number(10 * c + r));
    v.show();
    v.refresh();
    QApplication::processEvents();
    // Bars of both series in their colours.
    const QImage picture = v.picture().convertToFormat(QImage::Format_RGB32);
    for (int series = 1; series <= 2; ++series) {
        const QRgb rgb = chart::seriesColour(series) & 0xffffff;
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                pixels += (line[x] & 0xffffff) == rgb ? 1 : 0;
        }
        EXPECT_GT(pixels, 100) << "series " << series;
    }
}

// The serial device is the program's own module beside it (the build copies it beside this
// test): Qt's serial port module comes with the first port opened, a device that is not there is
// reported, and bytes pass both ways on one that is (a pseudo-terminal).
TEST(OnDemand, SerialPortOpensThroughItsModule)
{
    EXPECT_FALSE(loaded("libQt6SerialPort.so.6"));
    serial::QtCommControl missing;
    EXPECT_FALSE(loaded("libQt6SerialPort.so.6"));
    qputenv("ZEV_COM7", "/nonexistent/ttyZEV");
    missing.setCommPort(7);
    EXPECT_FALSE(missing.open());
    qunsetenv("ZEV_COM7");
    EXPECT_TRUE(loaded("libQt6SerialPort.so.6"));
    EXPECT_FALSE(missing.errorString().isEmpty());

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    qputenv("ZEV_COM7", ptsname(master));
    serial::QtCommControl port;
    port.setCommPort(7);
    ASSERT_TRUE(port.setSettings("19200,N,8,1"));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    qunsetenv("ZEV_COM7");
    port.output("ATZ\r");
    QByteArray sent;
    QElapsedTimer t;
    t.start();
    while (sent.size() < 4 && t.elapsed() < 3000) {
        serial::yieldOnce(&port);
        char buf[64];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) sent.append(buf, int(n));
    }
    EXPECT_EQ(sent, QByteArray("ATZ\r"));
    ASSERT_EQ(::write(master, "OK\r\n", 4), 4);
    t.restart();
    while (port.inBufferCount() < 4 && t.elapsed() < 3000)
        serial::yieldOnce(&port);
    EXPECT_EQ(port.input(), QByteArray("OK\r\n"));
    port.close();
    ::close(master);
}

// The system's printers come from Qt's print support through the program's own module beside
// it (the build copies it beside this test), loaded when they are first asked for.
TEST(OnDemand, SystemPrintersComeThroughTheirModule)
{
    EXPECT_FALSE(loaded("libQt6PrintSupport.so.6"));
    QStringList names{QStringLiteral("not asked")};
    QString defaultName = QStringLiteral("not asked");
    zevSystemPrinters(&names, &defaultName);
    EXPECT_TRUE(loaded("libQt6PrintSupport.so.6"));
    EXPECT_FALSE(names.contains(QStringLiteral("not asked")));
    EXPECT_TRUE(defaultName.isEmpty() || names.contains(defaultName)) << defaultName.toStdString();
}

} // namespace
