/*
 * Opens a path, makes sure that what was opened is a regular file, and reads its bytes into a
 * string. readDataFile runs the whole course: openRegularFile gives a descriptor and a size, the
 * size is held against the limit, readAt fetches the bytes, and the descriptor is closed on
 * success and failure alike. The kind of file is judged through the open descriptor, so the file
 * checked is the file read.
 */
#include "platform/data/DataFile.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kz {

int openRegularFile(const std::filesystem::path& file, std::string& why, std::uint64_t* size) {
    // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is taken before close, which may change errno.
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file (a pipe, device or socket)";
        ::close(fd);
        return -1;
    }
    // Back to ordinary reads (a regular file never blocks anyway, but libraries may look).
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool readAt(int fd, std::uint64_t offset, std::uint64_t count, std::string& bytes, std::string& why) {
    // Filled apart from `bytes`, so a failed read leaves the caller's string as it was.
    std::string data;
    data.resize(static_cast<size_t>(count));
    std::uint64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, data.data() + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        // pread gives 0 at the end of the file; without this test a file shorter than asked would
        // keep the loop running for ever.
        if (n == 0) {
            why = fmt::format("the file ends before the {} bytes at offset {}", count, offset);
            return false;
        }
        done += static_cast<std::uint64_t>(n);
    }
    bytes = std::move(data);
    return true;
}

bool readDataFile(const std::filesystem::path& file, std::string& bytes, std::string& why, std::uint64_t maxBytes) {
    std::uint64_t size = 0;
    const int fd = openRegularFile(file, why, &size);
    if (fd < 0) return false;
    bool ok = size <= maxBytes;
    if (!ok) why = fmt::format("it is {} bytes, more than the limit of {}", size, maxBytes);
    ok = ok && readAt(fd, 0, size, bytes, why);
    ::close(fd);
    return ok;
}

}  // namespace kz
