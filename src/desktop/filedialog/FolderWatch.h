#pragma once

#include <QObject>
#include <QSet>
#include <QSocketNotifier>

#include <memory>

// Tells when the folder a listing shows changes: an entry made, removed, renamed or written, or the
// folder itself removed or moved (inotify). The watch is put on the folder by the listing's worker,
// next to its reading, so that a slow mount never holds up the drawing thread; reading what the
// kernel reports never blocks.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // Called on any thread: starts watching `folder`, giving the watch's number (-1 when the kernel
    // refused it).
    int watch(const QByteArray &folder) const;
    // On the drawing thread: the watch whose changes are told from now on; the one before ends.
    void follow(int watch);
    // Ends a watch that no listing took in.
    void drop(int watch) const;

signals:
    void changed();

private:
    void readEvents();

    int m_fd = -1;
    int m_followed = -1;
    QSet<int> m_changedBeforeFollowed;  // watches that changed before a listing took them in
    std::unique_ptr<QSocketNotifier> m_notifier;
};
