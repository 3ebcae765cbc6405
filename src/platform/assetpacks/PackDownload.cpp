/*
 * Fetches one pack on a thread of its own and puts it in place once it is checked. The bytes go
 * into a part file next to the target, which a later run continues; when the size is complete, the
 * SHA-256 and the index are checked and the part is renamed. During the transfer curl calls onData
 * and onProgress on that same thread, and they leave their reason for stopping in Transfer for run
 * to report. Other threads follow the byte count while it works, and read error and message when
 * it has finished.
 */
#include "platform/assetpacks/PackDownload.h"

#include "platform/assetpacks/PackArchive.h"
#include "platform/assetpacks/Sha256.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kz {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Concurrent first downloads wait here until the one initialization is done.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Syncing a file does not cover its name; the folder entry made by a rename needs its own fsync to
// survive a power cut.
bool syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// What the transfer callbacks share with the thread.
struct Transfer {
    // The callbacks run inside curl_easy_perform on the download thread, so the plain fields need
    // no lock; cancel and bytes point to atomics shared with other threads.
    int fd = -1;
    std::uint64_t startOffset = 0;  // bytes already in the part when this request began
    std::uint64_t written = 0;      // bytes written by this request
    std::uint64_t limit = 0;        // the manifest's size
    bool restartChecked = false;
    CURL* curl = nullptr;
    std::atomic<bool>* cancel = nullptr;
    std::atomic<std::uint64_t>* bytes = nullptr;
    // Starts with the transfer, so time spent waiting for the first byte counts as a stall too.
    Clock::time_point lastByte = Clock::now();
    double stallSeconds = 10;
    // Curl reports just that a callback aborted; this keeps the actual reason.
    enum class Stop { None, Cancelled, Stalled, TooLarge, WriteFailed } stop = Stop::None;
    int writeErrno = 0;
};

// Returning anything other than len makes curl abort the transfer.
size_t onData(char* data, size_t one, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = one * n;
    if (!t->restartChecked) {
        // The status is known once body data arrives, so the check is made on the first block.
        t->restartChecked = true;
        long code = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
        // A server that ignores the range sends the whole file again (200): start over.
        if (t->startOffset > 0 && code == 200) {
            if (::ftruncate(t->fd, 0) != 0 || ::lseek(t->fd, 0, SEEK_SET) != 0) {
                t->stop = Transfer::Stop::WriteFailed;
                t->writeErrno = errno;
                return 0;
            }
            // Counting restarts too: with 600 of 1000 bytes in the part, the full answer would
            // otherwise pass the limit after 400 bytes.
            t->startOffset = 0;
        }
    }
    // Tested before writing, so a block that would exceed the manifest's size never reaches the
    // part.
    if (t->startOffset + t->written + len > t->limit) {
        t->stop = Transfer::Stop::TooLarge;
        return 0;
    }
    size_t done = 0;
    while (done < len) {
        // A write may take fewer bytes than asked, so the loop goes on from where it ended.
        const ssize_t w = ::write(t->fd, data + done, len - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            t->stop = Transfer::Stop::WriteFailed;
            t->writeErrno = errno;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    t->written += len;
    t->bytes->store(t->startOffset + t->written);
    t->lastByte = Clock::now();
    return len;
}

// Curl calls this even while no data arrives, which is how a silent server or a cancel gets
// noticed. With a limit of 10 s and the last byte at second 3, the first call from second 13 on
// stops the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel->load()) {
        t->stop = Transfer::Stop::Cancelled;
        return 1;
    }
    if (std::chrono::duration<double>(Clock::now() - t->lastByte).count() >= t->stallSeconds) {
        t->stop = Transfer::Stop::Stalled;
        return 1;
    }
    return 0;
}

}  // namespace

// In the same folder as the target, so the final rename stays within one file system.
fs::path PackDownload::partFile(const fs::path& finalFile) { return finalFile.string() + ".part"; }

PackDownload::PackDownload(PackDownloadJob job) : job_(std::move(job)) {
    // Must come before the thread starts, as run uses curl.
    initCurlOnce();
    thread_ = std::thread([this] { run(); });
}

// The thread uses the members, so it has to end before they go. The wait lasts until the next
// progress call or, after the transfer, until the checks are done.
PackDownload::~PackDownload() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

// The value can fall back, when the server starts over or a rejected part is deleted. An empty
// pack has no ratio and jumps from 0 to 1.
float PackDownload::progress() const {
    if (job_.size == 0) return finished() ? 1.f : 0.f;
    return static_cast<float>(static_cast<double>(bytes_.load()) / static_cast<double>(job_.size));
}

AssetDeliveryError PackDownload::error() const {
    std::lock_guard g(lock_);
    return error_;
}

std::string PackDownload::message() const {
    std::lock_guard g(lock_);
    return message_;
}

void PackDownload::finish(AssetDeliveryError e, std::string message) {
    {
        std::lock_guard g(lock_);
        error_ = e;
        message_ = std::move(message);
    }
    // Set last, so whoever sees it finds the final error and message.
    finished_ = true;
}

// Every return goes through finish, so waiting callers get a result on failure too.
void PackDownload::run() {
    const fs::path part = partFile(job_.finalFile);
    std::error_code ec;
    fs::create_directories(job_.finalFile.parent_path(), ec);
    if (ec) return finish(AssetDeliveryError::StorageError, "cannot make " + job_.finalFile.parent_path().string() + ": " + ec.message());

    std::uint64_t have = fs::exists(part, ec) ? fs::file_size(part, ec) : 0;
    if (ec) have = 0;
    // A part larger than the pack cannot be its beginning. One of exactly the right size skips the
    // transfer and goes straight to the checks.
    if (have > job_.size) {
        fs::remove(part, ec);
        have = 0;
    }
    bytes_ = have;

    if (have < job_.size) {
        // Appending keeps the earlier bytes: a part of 300 bytes asks for the range "300-" and
        // grows from there.
        const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | (have > 0 ? O_APPEND : O_TRUNC), 0644);
        if (fd < 0) return finish(AssetDeliveryError::StorageError, "cannot write " + part.string() + ": " + std::strerror(errno));
        Transfer t;
        t.fd = fd;
        t.startOffset = have;
        t.limit = job_.size;
        t.cancel = &cancel_;
        t.bytes = &bytes_;
        t.stallSeconds = job_.stallSeconds;
        CURL* curl = curl_easy_init();
        t.curl = curl;
        char curlError[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, job_.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // the pack comes from the address given, nowhere else
        // Makes an HTTP status of 400 or more a failure, so an error page does not end up in the
        // part.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        // Keeps curl from using signals for timeouts, which does not go with threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job_.connectSeconds * 1000));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // Without this curl would not call onProgress, and neither cancel nor stall would work.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        const std::string range = fmt::format("{}-", have);
        if (have > 0) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        // Uses t.startOffset because onData sets it to 0 when the server starts over.
        have = t.startOffset + t.written;
        bytes_ = have;

        // The stop reasons come before rc, which would show them as general curl errors. After a
        // cancel or a stall the part stays for the next run to continue.
        if (t.stop == Transfer::Stop::Cancelled) return finish(AssetDeliveryError::NetworkError, "the download was stopped");
        if (t.stop == Transfer::Stop::Stalled)
            return finish(AssetDeliveryError::DownloadStalled,
                          fmt::format("no data from {} for {:g} s (after {} of {} bytes)", job_.url, job_.stallSeconds, have, job_.size));
        if (t.stop == Transfer::Stop::TooLarge) {
            fs::remove(part, ec);
            bytes_ = 0;
            return finish(AssetDeliveryError::SizeMismatch,
                          fmt::format("{} sends more than the {} bytes the manifest gives", job_.url, job_.size));
        }
        if (t.stop == Transfer::Stop::WriteFailed)
            return finish(AssetDeliveryError::StorageError, "cannot write " + part.string() + ": " + std::strerror(t.writeErrno));
        if (rc == CURLE_HTTP_RETURNED_ERROR) {
            if (status == 416) {  // the part is longer than what the server has: start again next time
                fs::remove(part, ec);
                bytes_ = 0;
            }
            return finish(AssetDeliveryError::ServerError, fmt::format("the server answered HTTP {} for {}", status, job_.url));
        }
        if (rc != CURLE_OK)
            return finish(AssetDeliveryError::NetworkError,
                          fmt::format("{}: {} (after {} of {} bytes)", job_.url, curlError[0] ? curlError : curl_easy_strerror(rc),
                                      have, job_.size));
        if (!synced) return finish(AssetDeliveryError::StorageError, "cannot flush " + part.string() + " to disk");
        if (have < job_.size)
            return finish(AssetDeliveryError::NetworkError,
                          fmt::format("{} ended after {} of {} bytes", job_.url, have, job_.size));
    }

    // The whole size is here: check it before it may be used.
    std::string error;
    // Hashes the whole part, including bytes left by earlier runs.
    auto sum = sha256File(part, error);
    if (!sum) return finish(AssetDeliveryError::StorageError, error);
    if (*sum != job_.sha256) {
        // A bad part of full size must go, or the next run would skip the transfer and fail here
        // again.
        fs::remove(part, ec);
        bytes_ = 0;
        return finish(AssetDeliveryError::ChecksumMismatch,
                      fmt::format("{}: SHA-256 {} is not the manifest's {}", job_.url, *sum, job_.sha256));
    }
    PackIndex index;
    if (!readPackIndex(part, index, error)) {
        fs::remove(part, ec);
        bytes_ = 0;
        return finish(AssetDeliveryError::InvalidPack, error);
    }
    // The final name appears only after all checks have passed. If the rename fails, the complete
    // part remains and the next run needs no transfer.
    fs::rename(part, job_.finalFile, ec);
    if (ec) return finish(AssetDeliveryError::StorageError, "cannot move " + part.string() + " into place: " + ec.message());
    syncFolder(job_.finalFile.parent_path());
    finish(AssetDeliveryError::NoError, {});
}

}  // namespace kz
