// "Izpis realizacije" of the cumulative window: its parameters, the refusal without the
// cumulative table, and the report printed to PDF on the demo firm.
#include "demofirm.h"

#include "obolprint/realization.h"
#include "obolprint/register.h"
#include "obol/printhooks.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>

#include "platform/vb/convert.h"
#include "platform/vb/format.h"

using namespace printtest;

TEST(Realization, ParametersFollowTheFieldsAndTheHeaderThePeriodApplied)
{
    const auto p = obolprint::realizationParams("01.03.2012", "31.03.2012", vb::DateSerial(2012, 1, 1),
                                                vb::DateSerial(2012, 2, 29));
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].toString(), " Obdobje od 01.01.2012 do 29.02.2012");
    EXPECT_EQ(p[1].toString(), "& OBOL_KUMULATIVNI");
    EXPECT_EQ(p[2].toString(), "01.03.2012");
    EXPECT_EQ(p[3].toString(), "31.03.2012");
    EXPECT_EQ(p[4].toString(), "201203");
    EXPECT_EQ(p[5].toString(), "201203");
    EXPECT_TRUE(p[6].toString().startsWith("& OBOLVSP")); // the kinds table, for the kinds left out
    EXPECT_EQ(p[7].toString(), "& ");                      // no user's condition: every cost centre
    EXPECT_EQ(obolprint::monthOf("15.11.2011"), "201111");
    // A text the date boxes refuse is no month: a year a digit short, a month without its day.
    for (const char *refused : {"15.11.202 ", "  .06.2026", "01.01.1950"})
        EXPECT_EQ(obolprint::monthOf(refused), refused);
}

TEST(Realization, WithoutTheCumulativeTableOnlyTheMessage)
{
    DemoFirm f;
    obolprint::registerWindows();
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    obol::ZevObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    DemoFirm::exec("DROP TABLE OBOL_KUMULATIVNI");
    ASSERT_TRUE(w.mnurealizacija->isEnabled());
    report::handover().reportParams = {vb::Variant(QStringLiteral("prej"))};
    prompter.answer(ui::vbOK);
    w.mnurealizacija->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"Tabela:OBOL_KUMULATIVNI še ni kreirana"});
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    ASSERT_EQ(report::handover().reportParams.size(), 1u);
    obol::setPrintEntryHook({});
}

// Dates typed since the statement was opened, refused (the wrong way round) or not applied yet,
// reach neither the header nor the range of the report: it is the statement's period.
TEST(Realization, OfThePeriodShown)
{
    DemoFirm f;
    obolprint::registerWindows();
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    const struct {
        const char *od, *dd;
        bool leave; // the end date left, so that the window tries to apply it
    } cases[] = {{"31.05.2025", "01.05.2025", true}, {"01.01.2025", "31.01.2025", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.od);
        prompter.answer(ui::vbOK);
        w->datumod->setMaskedText(c.od);
        w->datumdo->setMaskedText(c.dd);
        if (c.leave)
            w->datumdo_LostFocus();
        report::resetHandover();
        w->mnurealizacija->trigger();
        const auto &p = report::handover().reportParams;
        ASSERT_EQ(p.size(), 8u);
        EXPECT_EQ(p[0].toString(), " Obdobje od 01.03.2025 do 31.03.2025");
        EXPECT_EQ(p[2].toString(), "01.03.2025");
        EXPECT_EQ(p[3].toString(), "31.03.2025");
        EXPECT_EQ(p[4].toString(), "202503");
        EXPECT_EQ(p[5].toString(), "202503");
        report::frmOTISK::instance()->close();
    }
    w->close();
    obol::setPrintEntryHook({});
    report::resetHandover();
}

TEST(Realization, PrintedToPdfOnTheDemoFirm)
{
    DemoFirm f;
    obolprint::registerWindows();
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    w->mnurealizacija->trigger();
    auto *rp = report::frmOTISK::instance();
    ASSERT_TRUE(rp->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_Krealizacija");
    EXPECT_TRUE(rp->definitionPath.endsWith("POR_Krealizacija.INI"));

    // The revenues of the month by cost centre, as the report must show them.
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // Revenue from outside only: not the allocation's kinds nor the internal revenue.
    rs->Open("SELECT STRM, SUM(ZNESEK) AS Z FROM OBOL_KUMULATIVNI WHERE SPO='P' AND MESEC='202503' AND SKONTO NOT IN "
             "(SELECT vsp FROM GK.OBOLVSP WHERE TIP IN ('R','S','K') OR Opis LIKE 'INTER%') "
             "GROUP BY STRM ORDER BY STRM",
             core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());

    testsupport::TempDir dir;
    const QString text = pdfText(printToPdf(prompter, dir.file("realizacija.pdf")), "POR_Krealizacija");
    EXPECT_TRUE(text.contains("REALIZACIJA PO STROŠKOVNIH MESTIH")) << text.toStdString();
    EXPECT_TRUE(text.contains("Obdobje od")) << text.toStdString();
    vb::Currency total;
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString code = rs->Fields("STRM").Value().toString();
        const QString sum = vb::Format(rs->Fields("Z").Value(), "#,##0.00");
        total += vb::CCur(rs->Fields("Z").Value());
        EXPECT_TRUE(text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(code) + "\\s")))
            << code.toStdString();
        EXPECT_TRUE(text.contains(sum)) << code.toStdString() << " " << sum.toStdString();
    }
    // The grand total is that sum, and no line of a kind left out is printed.
    const QString grand = vb::Format(vb::Variant(total), "#,##0.00");
    EXPECT_TRUE(text.contains(QRegularExpression("Skupaj realizacija\\s+" + QRegularExpression::escape(grand))))
        << grand.toStdString() << "\n" << text.toStdString();
    rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open("SELECT vsp FROM GK.OBOLVSP WHERE TIP IN ('R','S','K') OR Opis LIKE 'INTER%'",
             core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString kind = rs->Fields("vsp").Value().toString();
        EXPECT_FALSE(text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(kind) + "\\s")))
            << kind.toStdString();
    }
    w->close();
    obol::setPrintEntryHook({});
}

// "Posodobi tabelo" and every printout of the cumulative window, on a period with a month the
// statement is not built for: the user is told which months are missing and nothing is printed.
TEST(Realization, MonthsNotBuiltAreToldByTheUpdateAndEveryPrintout)
{
    DemoFirm f;
    obolprint::registerWindows();
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    auto w = builtZevObol("01.03.2025", "31.03.2025");
    DemoFirm::exec("DELETE FROM OBOL_KUMULATIVNI WHERE MESEC IN ('202501', '202502')");
    const QString told = QStringLiteral("KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\nManjkajo meseci: 01.2025, "
                                        "02.2025.\nKreira ga lahko le uporabnik s stopnjo 00 ali 01.");
    w->datumod->setMaskedText("01.01.2025");
    w->datumdo->setMaskedText("31.03.2025");
    prompter.clear();
    prompter.answer(ui::vbOK);
    w->Command1->click();
    EXPECT_TRUE(prompter.texts().contains(told)) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(w->state().obolOdprt);
    auto visibleWindows = [] {
        QStringList out;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                out << top->objectName();
        out.sort();
        return out;
    };
    const QStringList before = visibleWindows();
    for (QAction *entry : {w->mnurealizacija, w->menutiskaj, w->mnuMASizpis, w->mnuportisk}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        prompter.clear();
        report::resetHandover();
        prompter.answer(ui::vbOK);
        entry->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{told});
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
        EXPECT_EQ(visibleWindows(), before);
    }
    // The built month alone prints.
    w->datumod->setMaskedText("01.03.2025");
    w->datumdo->setMaskedText("31.03.2025");
    prompter.answer(ui::vbOK);
    w->Command1->click();
    prompter.clear();
    w->mnurealizacija->trigger();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    report::frmOTISK::instance()->close();
    w->close();
    obol::setPrintEntryHook({});
    report::resetHandover();
}
