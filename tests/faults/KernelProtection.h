#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTest>

#include <cstdio>

#include <sys/types.h>

// The system's protections for shared folders (fs.protected_symlinks, fs.protected_regular) set for
// as long as this lives, then given back their old values. The settings hold for the whole machine,
// so they are given back on every way out: by the destructor, and by a watcher process of their own
// when this process dies first (a crash, a kill on timeout). One test at a time on the machine has
// them: the others wait for a lock on lockFile().
class KernelProtection
{
public:
    KernelProtection(int symlinks, int regular);
    ~KernelProtection();
    KernelProtection(const KernelProtection &) = delete;
    KernelProtection &operator=(const KernelProtection &) = delete;

    // Empty when both settings are on as asked; else why not.
    QString whyNot() const { return m_whyNot; }
    // Why these settings cannot be changed here (not root, a read-only /proc), or empty when they can.
    static QString unavailable();
    // Held while the settings are on, in /run/lock (or /tmp where there is none).
    static QByteArray lockFile();

private:
    struct Setting
    {
        const char *path;
        QByteArray old;
    };
    void startWatcher();
    void restore() const;

    Setting m_settings[2] = {{"/proc/sys/fs/protected_symlinks", {}}, {"/proc/sys/fs/protected_regular", {}}};
    pid_t m_watcher = -1;
    int m_watcherPipe = -1;
    int m_lock = -1;
    QString m_whyNot;
};

// QTEST_MAIN for a test that needs these settings: where they cannot be changed it reports a skip to
// CTest (SKIP_RETURN_CODE 77) instead of passing.
#define KERNEL_PROTECTION_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        if (const QString why = KernelProtection::unavailable(); !why.isEmpty()) {                         \
            std::printf("SKIP: %s\n", qPrintable(why));                                                   \
            return 77;                                                                                     \
        }                                                                                                  \
        QApplication app(argc, argv);                                                                      \
        TestObject test;                                                                                   \
        return QTest::qExec(&test, argc, argv);                                                            \
    }
