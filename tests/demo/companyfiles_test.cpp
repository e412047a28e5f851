// The company texts and the logo of the demo firm in its working folder.
#include "demo_fixture.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CompanyFiles, TheInstallationCarriesTheLetterheadPairAndTheLogo)
{
    for (const char *name : {"firmac.rtf", "reg.rtf"}) {
        QFile f(demotest::file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(f.readAll().startsWith("{\\rtf1")) << name;
    }
    QFile written(demotest::file(QStringLiteral("logo.png")));
    QFile source(testsupport::sourceDir() + QStringLiteral("/data/demo/logo.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), source.readAll());
}

} // namespace
