/*
 * Puts a frame, an optional modal dialog and a tooltip window on top of one another, presses the
 * left button on the tooltip and counts which push button was clicked. ClickThroughToolTips is
 * installed once, before the first row runs. Rows differ in whether the dialog is shown, lies
 * under the tip and is the active window.
 */
#include "desktop/widgets/ClickThroughToolTips.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

// A press on one of the program's tooltips goes to the widget under it, as if the tooltip were not
// there, and a modal dialog blocks the windows behind it there as everywhere else.
class ToolTipsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pressBelowTooltip_data();
    void pressBelowTooltip();
};

void ToolTipsTest::initTestCase()
{
    ClickThroughToolTips::install();
}

void ToolTipsTest::pressBelowTooltip_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("dialogUnderTip");
    QTest::addColumn<bool>("frameActive");
    QTest::addColumn<int>("frameClicks");
    QTest::addColumn<int>("dialogClicks");
    QTest::newRow("no dialog") << false << false << true << 1 << 0;
    QTest::newRow("question under the tip") << true << true << false << 0 << 1;
    QTest::newRow("question under the tip, the frame still active") << true << true << true << 0 << 1;
    QTest::newRow("question elsewhere") << true << false << false << 0 << 0;
}

void ToolTipsTest::pressBelowTooltip()
{
    QFETCH(bool, dialog);
    QFETCH(bool, dialogUnderTip);
    QFETCH(bool, frameActive);
    QFETCH(int, frameClicks);
    QFETCH(int, dialogClicks);
    QWidget frame;
    frame.setGeometry(100, 100, 400, 300);
    auto *frameButton = new QPushButton(QStringLiteral("Clear"), &frame);
    frameButton->setGeometry(0, 0, 400, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QDialog question(&frame);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &question);
    cancel->setGeometry(0, 0, 100, 50);
    // The press lands at 280 + 10, 260 + 10, so at 290, 270 on the screen. A dialog at 250, 250 of
    // 100 by 50 holds that point; at 600 it does not, and the point lies over the frame's button
    // alone.
    question.setGeometry(dialogUnderTip ? 250 : 600, 250, 100, 50);
    if (dialog) {
        question.setModal(true);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
    }
    // A dialog can be modal while the frame still counts as active, so the blocking must not rest
    // on which window is active.
    if (frameActive)
        QApplication::setActiveWindow(&frame);
    else if (dialog)
        QApplication::setActiveWindow(&question);
    int frameClicked = 0;
    int dialogClicked = 0;
    connect(frameButton, &QPushButton::clicked, this, [&frameClicked] { ++frameClicked; });
    connect(cancel, &QPushButton::clicked, this, [&dialogClicked] { ++dialogClicked; });
    QWidget tip(nullptr, Qt::ToolTip);
    tip.setGeometry(280, 260, 60, 20);
    tip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(frameClicked, frameClicks);
    QCOMPARE(dialogClicked, dialogClicks);
}

QTEST_MAIN(ToolTipsTest)
#include "tst_tooltips.moc"
