// The libraries of the program's less frequent work, loaded when that work first needs them
// rather than when the program starts: the print server's client (with its TLS, Kerberos and
// service-discovery libraries), the workbook writer (with its compression and crypto
// libraries), keystrokes into other windows, the ODBC driver manager and
// the dBASE reader: 30 of the 85 libraries the program used to load at its start, a sixth of its
// start-up time, for work most sessions never do or do late. The drawing of charts with Qt Charts
// (and the OpenGL libraries Qt Charts brings) is the program's own module beside it, loaded on
// the first chart shown; so is the serial device on Qt's serial port (and the device manager's
// library it brings), loaded when a window first opens a port, and the list of the system's
// printers from Qt's print support, loaded when the common dialog first lists them.
//
// Each function the program calls is defined here under its own name and with the prototype of
// the library's header (so a changed prototype fails to compile); the first call opens the
// library and every call goes on to the library's own function. The program is linked with
// --as-needed, so these definitions take the libraries' place in its list of needed libraries.
// The platform's tests link the libraries directly; app_tests reaches each one through here.
#include "platform/chart/chartdrawing.h"
#include "platform/print/systemprinters.h"
#include "platform/serial/serialdevice.h"

#include <cups/cups.h>
#include <shapefil.h>
#include <sql.h>
#include <sqlext.h>
#include <xlsxwriter.h>
extern "C" {
#include <xdo.h>
}

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

struct Library {
    const char *file;
    bool besideProgram = false; // a module of the program, in the program's folder
    void *handle = nullptr;
    std::string error;
    std::once_flag opened;
};

// The versions the build links against (the packages of the program's dependencies).
Library libCups{"libcups.so.2"};
Library libXdo{"libxdo.so.3"};
Library libXlsxwriter{"libxlsxwriter.so.4"};
Library libOdbc{"libodbc.so.2"};
Library libShp{"libshp.so.2"};
Library libChart{"libzevchart.so", true};
Library libSerial{"libzevserial.so", true};
Library libPrinters{"libzevprinters.so", true};

// The path of a file in the folder of the running program.
std::string besideProgram(const char *file)
{
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    exe.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1) + file;
}

// A library that cannot be loaded ends the program as the dynamic loader would have at start.
[[noreturn]] void cannotLoad(const char *what)
{
    std::fprintf(stderr, "zev: error while loading shared libraries: %s\n", what);
    std::fflush(stderr);
    std::_Exit(127);
}

void *symbol(Library &lib, const char *name)
{
    std::call_once(lib.opened, [&lib] {
        // Global, as a library linked at start is: the ODBC drivers it loads may need it.
        const std::string file = lib.besideProgram ? besideProgram(lib.file) : lib.file;
        lib.handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_GLOBAL);
        if (!lib.handle)
            lib.error = dlerror();
    });
    if (!lib.handle)
        cannotLoad(lib.error.c_str());
    void *s = dlsym(lib.handle, name);
    if (!s)
        cannotLoad(dlerror());
    return s;
}

} // namespace

// The library's own function `fn`, looked up on its first call.
#define FORWARD(lib, fn)                                                                          \
    ([] {                                                                                         \
        static const auto f = reinterpret_cast<decltype(&::fn)>(symbol(lib, #fn));               \
        return f;                                                                                 \
    }())

extern "C" {

// ---- print server (CUPS) ----

int cupsAddOption(const char *a, const char *b, int c, cups_option_t **d)
{
    return FORWARD(libCups, cupsAddOption)(a, b, c, d);
}

ipp_status_t cupsCancelJob2(http_t *a, const char *b, int c, int d)
{
    return FORWARD(libCups, cupsCancelJob2)(a, b, c, d);
}

cups_dinfo_t *cupsCopyDestInfo(http_t *a, cups_dest_t *b)
{
    return FORWARD(libCups, cupsCopyDestInfo)(a, b);
}

int cupsCreateJob(http_t *a, const char *b, const char *c, int d, cups_option_t *e)
{
    return FORWARD(libCups, cupsCreateJob)(a, b, c, d, e);
}

ipp_status_t cupsFinishDocument(http_t *a, const char *b)
{
    return FORWARD(libCups, cupsFinishDocument)(a, b);
}

void cupsFreeDestInfo(cups_dinfo_t *a)
{
    return FORWARD(libCups, cupsFreeDestInfo)(a);
}

void cupsFreeDests(int a, cups_dest_t *b)
{
    return FORWARD(libCups, cupsFreeDests)(a, b);
}

void cupsFreeOptions(int a, cups_option_t *b)
{
    return FORWARD(libCups, cupsFreeOptions)(a, b);
}

int cupsGetDestMediaDefault(http_t *a, cups_dest_t *b, cups_dinfo_t *c, unsigned int d, cups_size_t *e)
{
    return FORWARD(libCups, cupsGetDestMediaDefault)(a, b, c, d, e);
}

int cupsGetDests2(http_t *a, cups_dest_t **b)
{
    return FORWARD(libCups, cupsGetDests2)(a, b);
}

ipp_status_t cupsLastError()
{
    return FORWARD(libCups, cupsLastError)();
}

const char *cupsLastErrorString()
{
    return FORWARD(libCups, cupsLastErrorString)();
}

int cupsPrintFile2(http_t *a, const char *b, const char *c, const char *d, int e, cups_option_t *f)
{
    return FORWARD(libCups, cupsPrintFile2)(a, b, c, d, e, f);
}

const char *cupsServer()
{
    return FORWARD(libCups, cupsServer)();
}

void cupsSetServer(const char *a)
{
    return FORWARD(libCups, cupsSetServer)(a);
}

http_status_t cupsStartDocument(http_t *a, const char *b, int c, const char *d, const char *e, int f)
{
    return FORWARD(libCups, cupsStartDocument)(a, b, c, d, e, f);
}

http_status_t cupsWriteRequestData(http_t *a, const char *b, size_t c)
{
    return FORWARD(libCups, cupsWriteRequestData)(a, b, c);
}

void httpClose(http_t *a)
{
    return FORWARD(libCups, httpClose)(a);
}

http_t *httpConnect2(const char *a, int b, http_addrlist_t *c, int d, http_encryption_t e, int f, int g, int *h)
{
    return FORWARD(libCups, httpConnect2)(a, b, c, d, e, f, g, h);
}

void httpSetTimeout(http_t *a, double b, http_timeout_cb_t c, void *d)
{
    return FORWARD(libCups, httpSetTimeout)(a, b, c, d);
}

int ippPort()
{
    return FORWARD(libCups, ippPort)();
}

// ---- workbook writer ----

lxw_chart_series *chart_add_series(lxw_chart *a, const char *b, const char *c)
{
    return FORWARD(libXlsxwriter, chart_add_series)(a, b, c);
}

void chart_axis_set_name(lxw_chart_axis *a, const char *b)
{
    return FORWARD(libXlsxwriter, chart_axis_set_name)(a, b);
}

void chart_series_set_categories(lxw_chart_series *a, const char *b, lxw_row_t c, lxw_col_t d, lxw_row_t e, lxw_col_t f)
{
    return FORWARD(libXlsxwriter, chart_series_set_categories)(a, b, c, d, e, f);
}

void chart_series_set_name_range(lxw_chart_series *a, const char *b, lxw_row_t c, lxw_col_t d)
{
    return FORWARD(libXlsxwriter, chart_series_set_name_range)(a, b, c, d);
}

void chart_series_set_values(lxw_chart_series *a, const char *b, lxw_row_t c, lxw_col_t d, lxw_row_t e, lxw_col_t f)
{
    return FORWARD(libXlsxwriter, chart_series_set_values)(a, b, c, d, e, f);
}

void chart_title_set_name(lxw_chart *a, const char *b)
{
    return FORWARD(libXlsxwriter, chart_title_set_name)(a, b);
}

void format_set_bold(lxw_format *a)
{
    return FORWARD(libXlsxwriter, format_set_bold)(a);
}

void format_set_num_format(lxw_format *a, const char *b)
{
    return FORWARD(libXlsxwriter, format_set_num_format)(a, b);
}

char *lxw_strerror(lxw_error a)
{
    return FORWARD(libXlsxwriter, lxw_strerror)(a);
}

lxw_chart *workbook_add_chart(lxw_workbook *a, uint8_t b)
{
    return FORWARD(libXlsxwriter, workbook_add_chart)(a, b);
}

lxw_format *workbook_add_format(lxw_workbook *a)
{
    return FORWARD(libXlsxwriter, workbook_add_format)(a);
}

lxw_worksheet *workbook_add_worksheet(lxw_workbook *a, const char *b)
{
    return FORWARD(libXlsxwriter, workbook_add_worksheet)(a, b);
}

lxw_error workbook_close(lxw_workbook *a)
{
    return FORWARD(libXlsxwriter, workbook_close)(a);
}

lxw_workbook *workbook_new(const char *a)
{
    return FORWARD(libXlsxwriter, workbook_new)(a);
}

lxw_error workbook_validate_sheet_name(lxw_workbook *a, const char *b)
{
    return FORWARD(libXlsxwriter, workbook_validate_sheet_name)(a, b);
}

void worksheet_activate(lxw_worksheet *a)
{
    return FORWARD(libXlsxwriter, worksheet_activate)(a);
}

lxw_error worksheet_insert_chart_opt(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, lxw_chart *d, lxw_chart_options *e)
{
    return FORWARD(libXlsxwriter, worksheet_insert_chart_opt)(a, b, c, d, e);
}

lxw_error worksheet_insert_image_buffer_opt(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, const unsigned char *d, size_t e, lxw_image_options *f)
{
    return FORWARD(libXlsxwriter, worksheet_insert_image_buffer_opt)(a, b, c, d, e, f);
}

lxw_error worksheet_set_column(lxw_worksheet *a, lxw_col_t b, lxw_col_t c, double d, lxw_format *e)
{
    return FORWARD(libXlsxwriter, worksheet_set_column)(a, b, c, d, e);
}

lxw_error worksheet_write_blank(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, lxw_format *d)
{
    return FORWARD(libXlsxwriter, worksheet_write_blank)(a, b, c, d);
}

lxw_error worksheet_write_boolean(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, int d, lxw_format *e)
{
    return FORWARD(libXlsxwriter, worksheet_write_boolean)(a, b, c, d, e);
}

lxw_error worksheet_write_number(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, double d, lxw_format *e)
{
    return FORWARD(libXlsxwriter, worksheet_write_number)(a, b, c, d, e);
}

lxw_error worksheet_write_string(lxw_worksheet *a, lxw_row_t b, lxw_col_t c, const char *d, lxw_format *e)
{
    return FORWARD(libXlsxwriter, worksheet_write_string)(a, b, c, d, e);
}

// ---- workbook reader ----

// ---- keystrokes into other windows ----

int xdo_activate_window(const xdo_t *a, Window b)
{
    return FORWARD(libXdo, xdo_activate_window)(a, b);
}

void xdo_free(xdo_t *a)
{
    return FORWARD(libXdo, xdo_free)(a);
}

int xdo_get_active_window(const xdo_t *a, Window *b)
{
    return FORWARD(libXdo, xdo_get_active_window)(a, b);
}

int xdo_get_focused_window_sane(const xdo_t *a, Window *b)
{
    return FORWARD(libXdo, xdo_get_focused_window_sane)(a, b);
}

int xdo_get_window_name(const xdo_t *a, Window b, unsigned char **c, int *d, int *e)
{
    return FORWARD(libXdo, xdo_get_window_name)(a, b, c, d, e);
}

xdo_t *xdo_new(const char *a)
{
    return FORWARD(libXdo, xdo_new)(a);
}

int xdo_search_windows(const xdo_t *a, const xdo_search_t *b, Window **c, unsigned int *d)
{
    return FORWARD(libXdo, xdo_search_windows)(a, b, c, d);
}

int xdo_send_keysequence_window_down(const xdo_t *a, Window b, const char *c, useconds_t d)
{
    return FORWARD(libXdo, xdo_send_keysequence_window_down)(a, b, c, d);
}

int xdo_send_keysequence_window_up(const xdo_t *a, Window b, const char *c, useconds_t d)
{
    return FORWARD(libXdo, xdo_send_keysequence_window_up)(a, b, c, d);
}

int xdo_wait_for_window_active(const xdo_t *a, Window b, int c)
{
    return FORWARD(libXdo, xdo_wait_for_window_active)(a, b, c);
}

// ---- ODBC driver manager ----

SQLRETURN SQLAllocHandle(SQLSMALLINT a, SQLHANDLE b, SQLHANDLE *c)
{
    return FORWARD(libOdbc, SQLAllocHandle)(a, b, c);
}

SQLRETURN SQLBindParameter(SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLSMALLINT e, SQLULEN f, SQLSMALLINT g, SQLPOINTER h, SQLLEN i, SQLLEN *j)
{
    return FORWARD(libOdbc, SQLBindParameter)(a, b, c, d, e, f, g, h, i, j);
}

SQLRETURN SQLColAttributeW(SQLHSTMT a, SQLUSMALLINT b, SQLUSMALLINT c, SQLPOINTER d, SQLSMALLINT e, SQLSMALLINT *f, SQLLEN *g)
{
    return FORWARD(libOdbc, SQLColAttributeW)(a, b, c, d, e, f, g);
}

SQLRETURN SQLColumnsW(SQLHSTMT a, SQLWCHAR *b, SQLSMALLINT c, SQLWCHAR *d, SQLSMALLINT e, SQLWCHAR *f, SQLSMALLINT g, SQLWCHAR *h, SQLSMALLINT i)
{
    return FORWARD(libOdbc, SQLColumnsW)(a, b, c, d, e, f, g, h, i);
}

SQLRETURN SQLDescribeColW(SQLHSTMT a, SQLUSMALLINT b, SQLWCHAR *c, SQLSMALLINT d, SQLSMALLINT *e, SQLSMALLINT *f, SQLULEN *g, SQLSMALLINT *h, SQLSMALLINT *i)
{
    return FORWARD(libOdbc, SQLDescribeColW)(a, b, c, d, e, f, g, h, i);
}

SQLRETURN SQLDisconnect(SQLHDBC a)
{
    return FORWARD(libOdbc, SQLDisconnect)(a);
}

SQLRETURN SQLDriverConnectW(SQLHDBC a, SQLHWND b, SQLWCHAR *c, SQLSMALLINT d, SQLWCHAR *e, SQLSMALLINT f, SQLSMALLINT *g, SQLUSMALLINT h)
{
    return FORWARD(libOdbc, SQLDriverConnectW)(a, b, c, d, e, f, g, h);
}

SQLRETURN SQLDriversW(SQLHENV a, SQLUSMALLINT b, SQLWCHAR *c, SQLSMALLINT d, SQLSMALLINT *e, SQLWCHAR *f, SQLSMALLINT g, SQLSMALLINT *h)
{
    return FORWARD(libOdbc, SQLDriversW)(a, b, c, d, e, f, g, h);
}

SQLRETURN SQLEndTran(SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c)
{
    return FORWARD(libOdbc, SQLEndTran)(a, b, c);
}

SQLRETURN SQLExecDirectW(SQLHSTMT a, SQLWCHAR *b, SQLINTEGER c)
{
    return FORWARD(libOdbc, SQLExecDirectW)(a, b, c);
}

SQLRETURN SQLFetch(SQLHSTMT a)
{
    return FORWARD(libOdbc, SQLFetch)(a);
}

SQLRETURN SQLFreeHandle(SQLSMALLINT a, SQLHANDLE b)
{
    return FORWARD(libOdbc, SQLFreeHandle)(a, b);
}

SQLRETURN SQLGetData(SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLLEN e, SQLLEN *f)
{
    return FORWARD(libOdbc, SQLGetData)(a, b, c, d, e, f);
}

SQLRETURN SQLGetDiagRecW(SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c, SQLWCHAR *d, SQLINTEGER *e, SQLWCHAR *f, SQLSMALLINT g, SQLSMALLINT *h)
{
    return FORWARD(libOdbc, SQLGetDiagRecW)(a, b, c, d, e, f, g, h);
}

SQLRETURN SQLGetInfoW(SQLHDBC a, SQLUSMALLINT b, SQLPOINTER c, SQLSMALLINT d, SQLSMALLINT *e)
{
    return FORWARD(libOdbc, SQLGetInfoW)(a, b, c, d, e);
}

SQLRETURN SQLNumResultCols(SQLHSTMT a, SQLSMALLINT *b)
{
    return FORWARD(libOdbc, SQLNumResultCols)(a, b);
}

SQLRETURN SQLPrimaryKeysW(SQLHSTMT a, SQLWCHAR *b, SQLSMALLINT c, SQLWCHAR *d, SQLSMALLINT e, SQLWCHAR *f, SQLSMALLINT g)
{
    return FORWARD(libOdbc, SQLPrimaryKeysW)(a, b, c, d, e, f, g);
}

SQLRETURN SQLRowCount(SQLHSTMT a, SQLLEN *b)
{
    return FORWARD(libOdbc, SQLRowCount)(a, b);
}

SQLRETURN SQLSetConnectAttr(SQLHDBC a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d)
{
    return FORWARD(libOdbc, SQLSetConnectAttr)(a, b, c, d);
}

SQLRETURN SQLSetEnvAttr(SQLHENV a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d)
{
    return FORWARD(libOdbc, SQLSetEnvAttr)(a, b, c, d);
}

SQLRETURN SQLSetStmtAttr(SQLHSTMT a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d)
{
    return FORWARD(libOdbc, SQLSetStmtAttr)(a, b, c, d);
}

SQLRETURN SQLStatisticsW(SQLHSTMT a, SQLWCHAR *b, SQLSMALLINT c, SQLWCHAR *d, SQLSMALLINT e, SQLWCHAR *f, SQLSMALLINT g, SQLUSMALLINT h, SQLUSMALLINT i)
{
    return FORWARD(libOdbc, SQLStatisticsW)(a, b, c, d, e, f, g, h, i);
}

SQLRETURN SQLTablesW(SQLHSTMT a, SQLWCHAR *b, SQLSMALLINT c, SQLWCHAR *d, SQLSMALLINT e, SQLWCHAR *f, SQLSMALLINT g, SQLWCHAR *h, SQLSMALLINT i)
{
    return FORWARD(libOdbc, SQLTablesW)(a, b, c, d, e, f, g, h, i);
}

// ---- dBASE tables ----

int DBFAddNativeFieldType(DBFHandle a, const char *b, char c, int d, int e)
{
    return FORWARD(libShp, DBFAddNativeFieldType)(a, b, c, d, e);
}

void DBFClose(DBFHandle a)
{
    return FORWARD(libShp, DBFClose)(a);
}

DBFHandle DBFCreateEx(const char *a, const char *b)
{
    return FORWARD(libShp, DBFCreateEx)(a, b);
}

int DBFGetFieldCount(DBFHandle a)
{
    return FORWARD(libShp, DBFGetFieldCount)(a);
}

DBFFieldType DBFGetFieldInfo(DBFHandle a, int b, char *c, int *d, int *e)
{
    return FORWARD(libShp, DBFGetFieldInfo)(a, b, c, d, e);
}

char DBFGetNativeFieldType(DBFHandle a, int b)
{
    return FORWARD(libShp, DBFGetNativeFieldType)(a, b);
}

int DBFGetRecordCount(DBFHandle a)
{
    return FORWARD(libShp, DBFGetRecordCount)(a);
}

int DBFMarkRecordDeleted(DBFHandle a, int b, int c)
{
    return FORWARD(libShp, DBFMarkRecordDeleted)(a, b, c);
}

DBFHandle DBFOpen(const char *a, const char *b)
{
    return FORWARD(libShp, DBFOpen)(a, b);
}

const char *DBFReadTuple(DBFHandle a, int b)
{
    return FORWARD(libShp, DBFReadTuple)(a, b);
}

int DBFWriteTuple(DBFHandle a, int b, void *c)
{
    return FORWARD(libShp, DBFWriteTuple)(a, b, c);
}

// ---- the drawing of charts (the program's module) ----

chart::ChartDrawing *zevNewChartDrawing(QWidget *a, chart::FontResolver b)
{
    return FORWARD(libChart, zevNewChartDrawing)(a, b);
}

// ---- the serial device (the program's module) ----

serial::SerialDevice *zevNewSerialDevice()
{
    return FORWARD(libSerial, zevNewSerialDevice)();
}

// ---- the system's printers from Qt's print support (the program's module) ----

void zevSystemPrinters(QStringList *a, QString *b)
{
    return FORWARD(libPrinters, zevSystemPrinters)(a, b);
}

} // extern "C"
