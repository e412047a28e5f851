// The company header, register footer and logo of the demo firm in its working folder, as
// authored under data/demo.
#include "demo_fixture.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CompanyFiles, TheInstallationCarriesTheLetterheadPairAndTheLogo)
{
    for (const char *name : {"firmac.rtf", "reg.rtf", "logo.png"}) {
        QFile written(demotest::file(QString::fromLatin1(name)));
        QFile source(testsupport::sourceDir() + QStringLiteral("/data/demo/") + QString::fromLatin1(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(written.readAll(), source.readAll()) << name;
    }
}

} // namespace
