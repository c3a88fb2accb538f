#pragma once
// Which files of one folder were opened, and how often, as the kernel saw it
// (inotify): an oracle for "this operation opened that file once" that needs no
// hook in the code under test.
#include <QString>
#include <QStringList>

namespace dolvi::testlib {

class FileOpenWatch {
public:
    // Starts watching folder (not its subfolders); ok() is false when the kernel
    // refuses the watch.
    explicit FileOpenWatch(const QString& folder);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool ok() const { return watch_ >= 0; }

    // "name: times" for each file whose name ends with suffix that was opened
    // since the watch started or the last take(), in name order; folders (the
    // folder's own listing included) are left out.
    QStringList take(const QString& suffix = QString());

private:
    int fd_ = -1;
    int watch_ = -1;
};

// Paths of the files under folder that this process holds open right now.
QStringList openFilesUnder(const QString& folder);

}  // namespace dolvi::testlib
