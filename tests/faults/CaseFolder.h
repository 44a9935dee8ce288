#pragma once

#include <QString>
#include <QTemporaryDir>

// The temporary folder of one case of a fault test. The settings store of this process writes into
// its config/ folder, and an unprivileged child reaches it (mode 0755). On removal every folder in it
// gets its write permission back first, so that a case that failed halfway leaves nothing behind.
class CaseFolder
{
public:
    CaseFolder();
    ~CaseFolder();
    CaseFolder(const CaseFolder &) = delete;
    CaseFolder &operator=(const CaseFolder &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // The folder of the settings store: config()/Nimbrel/Nimbrel.conf.
    QString config() const { return filePath(QStringLiteral("config")); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
