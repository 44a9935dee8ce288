#include "ChildProcess.h"
#include "Nobody.h"
#include "platform/qt/FontConfigPreload.h"

#include <QTest>

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>

// The font configuration read alongside start-up.
class FontPreloadTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWhenNoThreadCanBeMade();
};

// A user at their process limit still gets the program: the toolkit reads the configuration then.
void FontPreloadTest::startsWhenNoThreadCanBeMade()
{
    const auto atTheLimit = [] {
        const rlimit one {1, 1};
        return Nobody::become() && setrlimit(RLIMIT_NPROC, &one) == 0;
    };
    const std::optional<QByteArray> result = inChildProcess(atTheLimit, [] {
        QByteArray seen;
        try {
            std::thread([] {}).join();
            seen = "a thread was made; ";
        } catch (const std::system_error &) {
            seen = "no thread; ";
        }
        const FontConfigPreload fonts;
        FontConfigPreload::finish();
        return seen + (FcInit() ? "read" : "not read");
    });
    QCOMPARE(result, std::optional<QByteArray>("no thread; read"));
}

QTEST_GUILESS_MAIN(FontPreloadTest)
#include "test_font_preload.moc"
