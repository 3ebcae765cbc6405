#include "platform/data/AssetFile.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kz {

int openAssetFile(const std::filesystem::path& file, std::string& why, std::size_t maxBytes) {
    // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file (a pipe, device or socket)";
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        why = fmt::format("it is {} bytes, more than the limit of {}", st.st_size, maxBytes);
        ::close(fd);
        return -1;
    }
    // Back to ordinary reads (a regular file never blocks anyway, but libraries may check).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readAssetFile(const std::filesystem::path& file, std::string& bytes, std::string& why, std::size_t maxBytes) {
    const int fd = openAssetFile(file, why, maxBytes);
    if (fd < 0) return false;
    std::string data;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // The size was checked at open; a file that grows while it is read is held to it too.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            why = fmt::format("it grew past the limit of {} bytes while being read", maxBytes);
            ::close(fd);
            return false;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    bytes = std::move(data);
    return true;
}

}  // namespace kz
