#pragma once

#include <QByteArray>
#include <QString>

// A 64 KiB tmpfs mounted over a folder for one case, and unmounted whatever the case did.
// Mounting needs root: whyNot() says why it was not mounted.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &where);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_why; }
    // Fills the disk with the file path, then gives back leave bytes: less than a document needs.
    // The size the file reached, or -1.
    qint64 fillLeaving(const QString &path, qint64 leave) const;

private:
    QByteArray m_where;
    QString m_why;
    bool m_mounted = false;
};
