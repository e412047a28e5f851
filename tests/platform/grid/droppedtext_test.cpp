// A text dropped by drag and drop into a box with a length limit (a grid's cell, a text box of a
// window) follows the paste rule: one that does not fit whole is told by the field's name and put
// in not at all, never cut to the room left without a word; one that fits is put in.
#include "gridfixture.h"

#include "platform/ui/pasteguard.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

using gridtest::GridTest;

namespace {

// Drops `text` at the box's right end, as a drag from another program ends over it; returns the
// action the drag's source is told.
Qt::DropAction dropText(QLineEdit *box, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(box->width() - 2, box->height() / 2);
    // The drag enters the box (which makes it the drag's target), then ends over it.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

class DroppedText : public GridTest {
protected:
    ui::TestPrompter prompts;
};

TEST_F(DroppedText, ADropLongerThanTheFieldIsToldAndNotCut)
{
    // The paste rule is on every line edit of the application once it runs.
    QApplication::processEvents();
    auto rs = bind();
    grid->setCol(1);
    type("Ab");
    QLineEdit *cell = grid->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    ASSERT_NE(cell, nullptr);
    QLineEdit box(&window);
    box.setMaxLength(10);
    ui::setFieldCaption(&box, QStringLiteral("Poštna številka"));
    box.setText(QStringLiteral("1000"));
    box.show();
    const struct {
        const char *name;
        QLineEdit *into;
        QString before, message;
        int room;
    } cases[] = {
        {"a grid's cell", cell, QStringLiteral("Ab"), QStringLiteral("Polje \"NAZIV\" sprejme največ 40 znakov!"), 38},
        {"a text box", &box, QStringLiteral("1000"), QStringLiteral("Polje \"Poštna številka\" sprejme največ 10 znakov!"), 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        prompts.answer(ui::vbOK);
        EXPECT_EQ(dropText(c.into, QString(c.room + 1, QLatin1Char('x'))), Qt::IgnoreAction);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.calls().empty(); }, 30000));
        EXPECT_EQ(prompts.texts(), QStringList{c.message});
        EXPECT_EQ(c.into->text(), c.before) << "cut to the room left";
        // One that fits is put in.
        prompts.clear();
        EXPECT_NE(dropText(c.into, QString(c.room, QLatin1Char('y'))), Qt::IgnoreAction);
        QApplication::processEvents();
        EXPECT_EQ(c.into->text().size(), c.before.size() + c.room);
        EXPECT_TRUE(prompts.calls().empty());
    }
    key(Qt::Key_Escape);
}

} // namespace
