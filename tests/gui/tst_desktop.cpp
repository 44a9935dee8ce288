#include "desktop/Desktop.h"
#include "desktop/widgets/StatusTicker.h"
#include "desktop/windows/MainWindow.h"

#include <QGuiApplication>
#include <QTest>
#include <csignal>
#include <memory>

// The one assembly of the program, as main() has it: the order its parts go in, and the ties to
// the session that it makes only when asked.
class DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowGoesBeforeTheTickerItWasHanded();
    void makesTheTiesToTheSessionAsAsked_data();
    void makesTheTiesToTheSessionAsAsked();
};

namespace {

struct sigaction termHandling()
{
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    return now;
}

} // namespace

// The document windows' status bars read the ticker they were handed for as long as they exist.
void DesktopTest::mainWindowGoesBeforeTheTickerItWasHanded()
{
    auto desktop = std::make_unique<Desktop>();
    QStringList gone;
    connect(&desktop->mainWindow(), &QObject::destroyed, this, [&gone] { gone << QStringLiteral("main window"); });
    connect(&desktop->ticker(), &QObject::destroyed, this, [&gone] { gone << QStringLiteral("ticker"); });
    desktop.reset();
    QCOMPARE(gone, (QStringList {QStringLiteral("main window"), QStringLiteral("ticker")}));
}

void DesktopTest::makesTheTiesToTheSessionAsAsked_data()
{
    QTest::addColumn<bool>("sessionManagement");
    QTest::addColumn<bool>("stopSignals");
    QTest::newRow("neither") << false << false;
    QTest::newRow("session manager only") << true << false;
    QTest::newRow("stop signals only") << false << true;
    QTest::newRow("both, as main() has them") << true << true;
}

void DesktopTest::makesTheTiesToTheSessionAsAsked()
{
    QFETCH(bool, sessionManagement);
    QFETCH(bool, stopSignals);
    // The session manager's tie keeps the program running when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    const struct sigaction before = termHandling();
    {
        const Desktop desktop(DesktopOptions {.sessionManagement = sessionManagement, .stopSignals = stopSignals});
        QCOMPARE(!QGuiApplication::quitOnLastWindowClosed(), sessionManagement);
        QCOMPARE(termHandling().sa_handler != before.sa_handler, stopSignals);
    }
    QVERIFY(termHandling().sa_handler == before.sa_handler);
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
