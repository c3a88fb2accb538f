/*
 * Counts file opens in one folder from inotify IN_OPEN events, and lists the files this process
 * holds open by reading /proc/self/fd. FileOpenWatch owns the inotify descriptor, and take()
 * drains the events queued on it.
 */
#include "fileopens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dolvi::testlib {

FileOpenWatch::FileOpenWatch(const QString& folder)
{
    // IN_NONBLOCK makes read() fail once the queue is empty, so take() ends instead of blocking.
    // If init fails, watch_ stays -1 and ok() is false.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
        watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
}

FileOpenWatch::~FileOpenWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList FileOpenWatch::take(const QString& suffix)
{
    QMap<QString, int> opened;
    QStringList result;
    if (!ok())
        return result;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // Zero, or -1 with EAGAIN once the queue is drained, ends the loop.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // len is 0 for events on the watched folder itself, which carry no name.
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0) {
                const QString name = QFile::decodeName(event->name);
                if (name.endsWith(suffix))
                    ++opened[name];
            }
            // Each event is a header followed by len name bytes, padding included.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // QMap iterates in key order, which gives the sorted output.
    for (auto it = opened.constBegin(); it != opened.constEnd(); ++it)
        result << it.key() + ": " + QString::number(it.value());
    return result;
}

QStringList openFilesUnder(const QString& folder)
{
    QStringList held;
    // Empty when folder does not exist, and then nothing matches.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString target = QFileInfo(fds.filePath(entry)).symLinkTarget();
        // The trailing slash keeps a sibling such as "/x/ab" from matching root "/x/a".
        if (!root.isEmpty() && target.startsWith(root + QLatin1Char('/')))
            held << target;
    }
    return held;
}

}  // namespace dolvi::testlib
