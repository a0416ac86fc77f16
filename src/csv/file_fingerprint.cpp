/*
 * Computes a file's MD5 by feeding it to the checksum in 64 KB blocks; a read error gives an empty
 * text, never the digest of a part.
 */
#include "csv/file_fingerprint.h"

#include <array>

#include "base/file_descriptor.h"
#include "base/glib_handles.h"

namespace tempiro {

std::string file_fingerprint(const std::string& path) {
    const FdOwned file = open_regular_file(path);
    if (!file) return {};
    const GChecksumOwned md5(g_checksum_new(G_CHECKSUM_MD5));
    // Streamed: a large file is never held whole for its digest.
    std::array<char, 64 * 1024> buffer;
    while (true) {
        const ssize_t n = read_some(file.get(), buffer.data(), buffer.size());
        if (n < 0) return {};
        if (n == 0) break;
        g_checksum_update(md5.get(), reinterpret_cast<const guchar*>(buffer.data()), n);
    }
    // The checksum owns this string, which is copied into the result before md5 is released.
    return g_checksum_get_string(md5.get());
}

} // namespace tempiro
