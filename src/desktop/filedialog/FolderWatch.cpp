#include "FolderWatch.h"

#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

FolderWatch::FolderWatch(QObject *parent) : QObject(parent), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatch::readEvents);
}

FolderWatch::~FolderWatch()
{
    m_notifier.reset();
    // Closing a watch waits for the kernel to let go of it, some milliseconds: not on the drawing thread.
    if (m_fd >= 0)
        std::thread([fd = m_fd] { close(fd); }).detach();
}

int FolderWatch::watch(const QByteArray &folder) const
{
    // A file written counts once it is closed, not at every write of a growing log.
    constexpr uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE
                                | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    return m_fd < 0 ? -1 : inotify_add_watch(m_fd, folder.constData(), events);
}

void FolderWatch::follow(int watch)
{
    if (watch != m_followed)
        drop(m_followed);
    m_followed = watch;
    // A change between the watch's start and now was not shown either.
    const bool missed = m_changedBeforeFollowed.contains(watch);
    m_changedBeforeFollowed.clear();
    if (missed)
        emit changed();
}

void FolderWatch::drop(int watch) const
{
    if (m_fd >= 0 && watch >= 0)
        inotify_rm_watch(m_fd, watch);
}

void FolderWatch::readEvents()
{
    bool followedChanged = false;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // The queue overflowed: anything may have changed.
            if (event->wd == m_followed || (event->mask & IN_Q_OVERFLOW))
                followedChanged = true;
            else if (m_changedBeforeFollowed.size() < 64)
                m_changedBeforeFollowed.insert(event->wd);
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (followedChanged)
        emit changed();
}
