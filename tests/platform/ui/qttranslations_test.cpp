// Qt's own dialogs speak Slovenian once the program has loaded Qt's catalogue, and numbers in
// widgets take the decimal comma.
#include "platform/ui/qttranslations.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A fatal failure in SetUp keeps the test body from running, so a machine without the catalogue
// fails here by name instead of at every text. TearDown still runs then. It takes the translation
// off the application object, which outlives each test.
struct SlovenianQt : ::testing::Test {
    void SetUp() override { ASSERT_FALSE(ui::slovenianQtCatalogue().isEmpty()) << "qt6-translations-l10n"; }
    void TearDown() override { ui::removeSlovenianQt(); }
};

// The search goes through all nested children, and QAbstractButton covers tool buttons as well as
// push buttons. Texts come back raw, with their "&" shortcut marks.
QStringList labelTexts(const QWidget &w)
{
    QStringList out;
    for (const QLabel *l : w.findChildren<QLabel *>())
        out << l->text();
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

TEST_F(SlovenianQt, TheFileDialogAndTheStandardButtons)
{
    ASSERT_TRUE(ui::installSlovenianQt(*qApp));
    EXPECT_TRUE(ui::installSlovenianQt(*qApp)); // a second call changes nothing

    QFileDialog d(nullptr, QStringLiteral("Shrani izpis v PDF"), QDir::tempPath());
    // A native dialog would have no Qt labels and buttons for labelTexts() to find.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    QApplication::processEvents();
    const QStringList texts = labelTexts(d);
    const QString all = texts.join(QLatin1Char('|'));
    // The list is searched for whole entries, so "&Save" has to carry its mark to match.
    for (const char *english : {"Look in:", "File name:", "Files of type:", "&Save", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << all.toStdString();
    const QString out = testsupport::buildDir() + QStringLiteral("/ui-screens");
    QDir().mkpath(out);
    d.grab().save(out + QStringLiteral("/filedialog-sl.png"));
    d.close();

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Prekliči"));

    QDoubleSpinBox number;
    number.setDecimals(2);
    number.setValue(2.2);
    EXPECT_EQ(number.text(), QStringLiteral("2,20"));
}

TEST_F(SlovenianQt, RemovedAgainTheTextsAreQtsOwn)
{
    ui::installSlovenianQt(*qApp);
    ui::removeSlovenianQt();
    // The box is built after the removal because a standard button takes its text when it is
    // created.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
}

} // namespace
