// Connection strings for ODBC: SQL Server strings of the OLE DB providers converted key by key
// for FreeTDS, ODBC strings passed on, the Windows login refused with a message.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/odbc_connstr.h"
#include "platform/db/odbcbackend.h"

#include <gtest/gtest.h>

using namespace db;

TEST(OdbcConnectionString, ServerStringsAreConvertedKeyByKey)
{
    // For SQL Server the provider and keys without a counterpart, such as Persist Security Info,
    // are left out and the rest is renamed in a fixed order. A port after the comma becomes a key
    // of its own, (local) becomes localhost, and an empty password gives no PWD. In the ODBC
    // strings DSN or DRIVER comes first, the other keys follow by alphabet, and a value with a
    // space gets braces. Braces already given, as around a;b, stay, since the semicolon would
    // otherwise end the value.
    struct Case {
        const char *ado;
        const char *odbc;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=geslo;Initial Catalog=GkBaza;Data Source=STREZNIK",
         "Driver=FreeTDS;Server=STREZNIK;Database=GkBaza;UID=sa;PWD=geslo"},
        {"Provider=SQLNCLI10;Data Source=srv\\SQLEXPRESS;Database=Gk2010;UID=u;PWD=p;",
         "Driver=FreeTDS;Server=srv\\SQLEXPRESS;Database=Gk2010;UID=u;PWD=p"},
        {"Provider=MSDataShape;Data Provider=SQLOLEDB;Data Source=10.0.0.5,1433;Initial Catalog=Zev;User ID=zev;Password={a;b}",
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=Zev;UID=zev;PWD={a;b}"},
        {"Provider=SQLOLEDB;Data Source=(local);Initial Catalog=Partner;User ID=ana;Password=",
         "Driver=FreeTDS;Server=localhost;Database=Partner;UID=ana"},
        {"DSN=Knjigovodstvo;UID=ana;PWD=x", "DSN=Knjigovodstvo;PWD=x;UID=ana"},
        {"Provider=MSDASQL;Driver={SQL Server};Server=s;Database=d", "DRIVER={SQL Server};DATABASE=d;SERVER=s"},
        {"Provider=MSDataShape;Data Provider=MSDASQL;Driver=/usr/lib/x.so;Database=/tmp/a b.db",
         "DRIVER=/usr/lib/x.so;DATABASE={/tmp/a b.db}"},
    };
    for (const Case &c : cases) {
        const auto parts = ConnectionStringParts::parse(QString::fromUtf8(c.ado));
        EXPECT_EQ(odbcConnectionString(parts), QString::fromUtf8(c.odbc)) << c.ado;
    }
}

TEST(OdbcConnectionString, WindowsLoginIsRefusedWithAClearMessage)
{
    // Both spellings that ask for the Windows login are tried, Integrated Security=SSPI and
    // Trusted_Connection=yes. The message must name Windows and also User ID, the key to give
    // instead.
    for (const char *s : {"Provider=SQLOLEDB;Data Source=S;Initial Catalog=GK;Integrated Security=SSPI",
                          "Provider=SQLNCLI;Server=S;Database=GK;Trusted_Connection=yes"}) {
        try {
            odbcConnectionString(ConnectionStringParts::parse(QString::fromUtf8(s)));
            ADD_FAILURE() << "accepted: " << s;
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), adoerr::ProviderNotFound);
            EXPECT_TRUE(e.description().contains("Windows")) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("User ID")) << e.description().toStdString();
        }
    }
    // The same refusal when the connection is opened, before any driver is asked.
    registerOdbcBackend();
    // The backend is registered first, so that Open gets as far as converting the string and is
    // not refused for want of a backend.
    auto cn = Connection::create();
    EXPECT_THROW(cn->Open("Provider=SQLOLEDB;Data Source=S;Initial Catalog=GK;Integrated Security=SSPI"), vb::Error);
    EXPECT_EQ(cn->State(), adStateClosed);
    Connection::setOdbcBackendFactory({});
    // A string that names no server is refused as well, even with a user given.
    EXPECT_THROW(odbcConnectionString(ConnectionStringParts::parse("Provider=SQLOLEDB;Initial Catalog=GK;User ID=a")),
                 vb::Error);
}

TEST(OdbcConnectionString, UnreachableServerIsReportedAsSqlServer)
{
    registerOdbcBackend();
    auto cn = Connection::create();
    try {
        // The test counts on nothing answering at port 1 of the local machine; Connect Timeout
        // asks for a wait of two seconds at most.
        cn->Open("Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=GkBaza;User ID=a;Password=b;Connect Timeout=2");
        ADD_FAILURE() << "opened";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), adoerr::ProviderNotFound);
        // The message names the server as the caller wrote it, with the comma, and not split into
        // Server and Port as the driver gets it.
        EXPECT_TRUE(e.description().contains(QStringLiteral("strežnikom SQL 127.0.0.1,1"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("GkBaza")) << e.description().toStdString();
        // The detail may carry technical text, but the password from the converted string must not
        // appear in it.
        EXPECT_FALSE(e.detail().contains("PWD=b")) << e.detail().toStdString();
    }
    EXPECT_EQ(cn->State(), adStateClosed);
    Connection::setOdbcBackendFactory({});
}
