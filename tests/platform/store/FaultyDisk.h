#pragma once
// Makes one folder behave, for SQLite, like a read-only file system, a full disk or a failing
// disk, through the system calls of SQLite's own unix file layer (sqlite3_vfs::xSetSystemCall).
// SQLite's real code runs on real files and sees exactly the errno a kernel gives in those
// cases (EROFS, ENOSPC, EIO): no privileges, no mounts, nothing outside the process, and every
// other path of the process is left alone. Used by the settings store's tests only.
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <filesystem>
#include <string>

namespace kz::test {

class FaultyDisk {
public:
    enum class Fault {
        None,
        ReadOnly,  // opening for writing or creating gives EROFS, as does unlinking
        Full,      // writes and allocations give ENOSPC
        BadReads,  // reads give EIO
    };

    explicit FaultyDisk(std::filesystem::path folder) {
        self() = this;
        folder_ = std::filesystem::absolute(folder).string();
        vfs_ = sqlite3_vfs_find(nullptr);
        hook("open", open_, reinterpret_cast<sqlite3_syscall_ptr>(&fakeOpen));
        hook("unlink", unlink_, reinterpret_cast<sqlite3_syscall_ptr>(&fakeUnlink));
        hook("write", write_, reinterpret_cast<sqlite3_syscall_ptr>(&fakeWrite));
        hook("pwrite", pwrite_, reinterpret_cast<sqlite3_syscall_ptr>(&fakePwrite));
        hook("pwrite64", pwrite64_, reinterpret_cast<sqlite3_syscall_ptr>(&fakePwrite64));
        hook("fallocate", fallocate_, reinterpret_cast<sqlite3_syscall_ptr>(&fakeFallocate));
        hook("read", read_, reinterpret_cast<sqlite3_syscall_ptr>(&fakeRead));
        hook("pread", pread_, reinterpret_cast<sqlite3_syscall_ptr>(&fakePread));
        hook("pread64", pread64_, reinterpret_cast<sqlite3_syscall_ptr>(&fakePread64));
    }
    ~FaultyDisk() {
        vfs_->xSetSystemCall(vfs_, nullptr, nullptr);  // every call back to its default
        self() = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void set(Fault f) { fault_ = f; }

private:
    template <typename Fn>
    void hook(const char* name, Fn& original, sqlite3_syscall_ptr replacement) {
        original = reinterpret_cast<Fn>(vfs_->xGetSystemCall(vfs_, name));
        if (original) vfs_->xSetSystemCall(vfs_, name, replacement);
    }

    static FaultyDisk*& self() {
        static FaultyDisk* current = nullptr;
        return current;
    }
    bool inside(const char* path) const {
        if (!path) return false;
        std::string p = path[0] == '/' ? std::string(path) : std::filesystem::absolute(path).string();
        return p.compare(0, folder_.size(), folder_) == 0;
    }
    bool insideFd(int fd) const {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) return false;
        target[n] = '\0';
        return inside(target);
    }
    static bool hit(Fault f, int fd) { return self()->fault_ == f && self()->insideFd(fd); }

    static int fakeOpen(const char* path, int flags, int mode) {
        if (self()->fault_ == Fault::ReadOnly && self()->inside(path) &&
            (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) {
            errno = EROFS;
            return -1;
        }
        return self()->open_(path, flags, mode);
    }
    static int fakeUnlink(const char* path) {
        if (self()->fault_ == Fault::ReadOnly && self()->inside(path)) return errno = EROFS, -1;
        return self()->unlink_(path);
    }
    static ssize_t fakeWrite(int fd, const void* b, size_t n) {
        if (hit(Fault::Full, fd)) return errno = ENOSPC, -1;
        return self()->write_(fd, b, n);
    }
    static ssize_t fakePwrite(int fd, const void* b, size_t n, off_t o) {
        if (hit(Fault::Full, fd)) return errno = ENOSPC, -1;
        return self()->pwrite_(fd, b, n, o);
    }
    static ssize_t fakePwrite64(int fd, const void* b, size_t n, off64_t o) {
        if (hit(Fault::Full, fd)) return errno = ENOSPC, -1;
        return self()->pwrite64_(fd, b, n, o);
    }
    static int fakeFallocate(int fd, off_t o, off_t n) {
        if (hit(Fault::Full, fd)) return ENOSPC;  // posix_fallocate returns the error
        return self()->fallocate_(fd, o, n);
    }
    static ssize_t fakeRead(int fd, void* b, size_t n) {
        if (hit(Fault::BadReads, fd)) return errno = EIO, -1;
        return self()->read_(fd, b, n);
    }
    static ssize_t fakePread(int fd, void* b, size_t n, off_t o) {
        if (hit(Fault::BadReads, fd)) return errno = EIO, -1;
        return self()->pread_(fd, b, n, o);
    }
    static ssize_t fakePread64(int fd, void* b, size_t n, off64_t o) {
        if (hit(Fault::BadReads, fd)) return errno = EIO, -1;
        return self()->pread64_(fd, b, n, o);
    }

    sqlite3_vfs* vfs_ = nullptr;
    std::string folder_;
    Fault fault_ = Fault::None;
    int (*open_)(const char*, int, int) = nullptr;
    int (*unlink_)(const char*) = nullptr;
    ssize_t (*write_)(int, const void*, size_t) = nullptr;
    ssize_t (*pwrite_)(int, const void*, size_t, off_t) = nullptr;
    ssize_t (*pwrite64_)(int, const void*, size_t, off64_t) = nullptr;
    int (*fallocate_)(int, off_t, off_t) = nullptr;
    ssize_t (*read_)(int, void*, size_t) = nullptr;
    ssize_t (*pread_)(int, void*, size_t, off_t) = nullptr;
    ssize_t (*pread64_)(int, void*, size_t, off64_t) = nullptr;
};

}  // namespace kz::test
