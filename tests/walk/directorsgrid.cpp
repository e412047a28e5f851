// The director's statement on a user's projection, shown by the program itself: a child process
// of the walk's test program loads the copy as a fresh start of the program, logs in as the
// director and asks for the statement of the days the user was shown, and hands back the grid.
#include "walk_p.h"

#include "support/childprocess.h"
#include "support/qstringprint.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace walk {

std::optional<QStringList> directorsGrid(const QString &folder, bool cumulative, const QDate &od, const QDate &dd, QString *why)
{
    const QString out = QDir(folder).filePath(QStringLiteral("walk-director-grid.txt"));
    QFile::remove(out);
    auto child = testsupport::startChildTest(QStringLiteral("WalkChild.DISABLED_TheDirectorsStatementOfAFolder"),
                                             {{QStringLiteral("ZEV_WALK_CHILD_FOLDER"), folder},
                                              {QStringLiteral("ZEV_WALK_CHILD_DAYS"), dmy(od) + QLatin1Char(' ') + dmy(dd)},
                                              {QStringLiteral("ZEV_WALK_CHILD_WINDOW"),
                                               cumulative ? QStringLiteral("cumulative") : QStringLiteral("period")},
                                              {QStringLiteral("ZEV_WALK_CHILD_OUT"), out}});
    const auto passed = testsupport::childPassed(*child, 300000);
    QFile f(out);
    if (!passed || !f.open(QIODevice::ReadOnly)) {
        *why = QString::fromStdString(passed.message()).right(600);
        return std::nullopt;
    }
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

} // namespace walk

// The child's task: the director's statement of the folder's firm, written into a file.
TEST(WalkChild, DISABLED_TheDirectorsStatementOfAFolder)
{
    const QString folder = testsupport::childTask("ZEV_WALK_CHILD_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    const QStringList days = testsupport::childTask("ZEV_WALK_CHILD_DAYS").split(QLatin1Char(' '));
    ASSERT_EQ(days.size(), 2);
    walk::Installation in(folder);
    walk::Model model;
    walk::Session session(in);
    walk::Step login;
    login.act = walk::Act::Login;
    login.user = QStringLiteral("DIREKTOR");
    session.perform(login, model);
    walk::Step build;
    build.act = walk::Act::Build;
    build.cumulative = testsupport::childTask("ZEV_WALK_CHILD_WINDOW") == QLatin1String("cumulative");
    build.od = days[0];
    build.dd = days[1];
    build.leave = walk::Leave::Kept;
    session.perform(build, model);
    ASSERT_TRUE(model.shown.has_value()) << model.messages.join(QStringLiteral(" / ")).toStdString();
    QFile f(testsupport::childTask("ZEV_WALK_CHILD_OUT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(model.shown->grid.join(QLatin1Char('\n')).toUtf8());
}
