#pragma once

// A .zip of USFM files, unpacked with the unzip command into a temporary
// folder that is removed afterwards, or by the next import when this one was
// killed before it could remove it.

#include "files.h"
#include "interrupts.h"

#include <QTemporaryDir>

#include <memory>

namespace versalume::importer {

// What a zip may unpack to: far beyond any Bible (a whole one is a few MB),
// small enough that a hostile archive cannot fill the disk.
constexpr qint64 MAX_ZIP_MEMBER_BYTES = qint64(1) << 30;   // 1 GiB
constexpr qint64 MAX_ZIP_TOTAL_BYTES = qint64(4) << 30;    // 4 GiB

class UnpackedZip
{
public:
    // Checks the archive's listing against the limits, then unpacks it.
    explicit UnpackedZip(const QString& zip);
    QString path() const { return folder_->path(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<FileLock> held_;   // tells other imports the folder is in use
    RemoveOnInterrupt cleanup_;
};

// Removes the unpack folders of imports that were killed: those whose lock no
// running import holds.
void remove_stale_unpack_folders();

} // namespace versalume::importer
