#pragma once

// Owners of libzip's handles: an archive left by any way but a successful
// zip_close is discarded (nothing written), an open part is closed.

#include <zip.h>

#include <memory>

namespace platform {

struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

// Closes the archive, writing what was changed; on failure the owner still
// holds it and discards it. True when it was written.
inline bool closeArchive(ZipArchive& archive)
{
    if (zip_close(archive.get()) < 0)
        return false;
    archive.release();
    return true;
}

} // namespace platform
