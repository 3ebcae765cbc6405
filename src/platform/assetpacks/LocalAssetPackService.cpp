/*
 * Serves asset packs from the local disk, downloading the missing ones and mounting each pack once
 * it has passed its checks. A retrieve call queues a retrieval and advances it at once; pollInput
 * then advances the queue every time it is called, until each request is done or failed. Transfers
 * are held per pack name, so requests for the same pack share one. On a carrier network a new
 * transfer waits until the user has agreed, which the confirmation dialog reports back here. The
 * running service is reached through one process-wide pointer that open sets and the destructor
 * restores.
 */
#include "platform/assetpacks/LocalAssetPackService.h"

#include "platform/app/Application.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/assetpacks/Sha256.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/SceneFiles.h"

#include <fmt/format.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <set>
#include <tuple>

namespace kz {

namespace fs = std::filesystem;

namespace {

// Does not own the service: the caller of open does, and the destructor takes the pointer back.
LocalAssetPackService*& currentService() {
    static LocalAssetPackService* s = nullptr;
    return s;
}

// Files whose SHA-256 has already been checked in this process, by path, size and change time:
// a test program opens the same packs many times and a pack of megabytes need not be summed
// again while it has not changed.
struct CheckedFiles {
    // Guards sums; held for the lookup and for the insertion, but not while a file is being
    // summed.
    std::mutex lock;
    // The last element is the expected sum, so a manifest with a new sum forces a fresh check even
    // of an unchanged file.
    std::set<std::tuple<std::string, std::uintmax_t, long long, std::string>> sums;
};
CheckedFiles& checkedFiles() {
    static CheckedFiles c;
    return c;
}

std::vector<MountedEntry> mountedEntries(const PackIndex& index) {
    std::vector<MountedEntry> out;
    out.reserve(index.entries.size());
    for (const PackEntry& e : index.entries) out.push_back({e.name, e.offset, e.size});
    return out;
}

}  // namespace

bool hasAssetPackService() { return currentService() != nullptr; }

// Ends the program when no service runs, so callers that may run without one must ask
// hasAssetPackService() first.
AssetPackService& assetPackService() {
    if (!currentService()) {
        log::error("no asset-pack delivery service is running");
        std::abort();
    }
    return *currentService();
}

LocalAssetPackService* LocalAssetPackService::current() { return currentService(); }

std::vector<std::string> AssetBundle::allAssetNames() const {
    std::vector<std::string> out;
    for (const MountedEntry& e : entries_) out.push_back(e.name);
    return out;
}

// The read happens inside this call, so the returned request is already done. On failure the bytes
// are empty and the error text says why; an unknown name is also reported that way.
std::shared_ptr<AssetLoadRequest> AssetBundle::loadAssetAsync(std::string_view assetName) const {
    auto r = std::make_shared<AssetLoadRequest>();
    r->name_ = std::string(assetName);
    bool found = false;
    for (const MountedEntry& e : entries_)
        if (e.name == assetName) {
            found = true;
            AssetLocation where{file_.file, e.offset, e.size, name_};
            if (!readAsset(where, r->bytes_, r->error_)) r->bytes_.clear();
        }
    if (!found) r->error_ = fmt::format("the bundle \"{}\" has no asset \"{}\"", name_, assetName);
    r->done_ = true;
    return r;
}

std::optional<AssetLocation> AssetPackRequest::assetLocation(std::string_view assetPath) const {
    // Before the pack is available the entries are not filled in, so there is no place to report.
    if (status_ != AssetDeliveryStatus::Available) return std::nullopt;
    for (const MountedEntry& e : entries_)
        if (e.name == assetPath) return AssetLocation{file_.file, e.offset, e.size, pack_};
    return std::nullopt;
}

// Returns null with the error set when either file cannot be read. The settings come before the
// manifest because the manifest only completes packs that the settings list. A base address given
// in the options replaces the one from the settings, and its "{packs}" is expanded too.
std::unique_ptr<LocalAssetPackService> LocalAssetPackService::open(const AssetPackServiceOptions& options,
                                                                   std::string& error) {
    std::unique_ptr<LocalAssetPackService> s(new LocalAssetPackService());
    s->options_ = options;
    if (!readAssetPackSettings(options.settingsFile, s->settings_, error)) return nullptr;
    if (!readAssetPackManifest(options.packsDir / "manifest.json", s->settings_, error)) return nullptr;
    s->baseUrl_ = expandPackBaseUrl(options.baseUrlOverride.empty() ? s->settings_.downloadBaseUrl : options.baseUrlOverride,
                                    options.packsDir);
    resetAssetPacks();
    for (const AssetPackInfo& p : s->settings_.packs) claimAssetPaths(p.name, p.files);
    // Services nest: the newest one is current and its destructor brings back the one before. They
    // must therefore be destroyed in the reverse order of opening, or previous_ would point at a
    // service that is gone.
    s->previous_ = currentService();
    currentService() = s.get();
    return s;
}

LocalAssetPackService::~LocalAssetPackService() {
    downloads_.clear();  // stops the transfers
    if (currentService() == this) currentService() = previous_;
    // The dialog may already have gone with its scene, and the engine may have been shut down
    // before the service, so both are tested first.
    if (GameObject* d = dialog_.get(); d && Engine::exists()) Engine::current().world().destroyNow(*d);
    resetAssetPacks();
}

// A download is written to this same path, which is how isDownloaded recognises it afterwards.
fs::path LocalAssetPackService::devicePath(const AssetPackInfo& pack) const {
    if (pack.delivery == AssetPackDelivery::InstallTime) return options_.packsDir / "install" / pack.fileName;
    return options_.dataDir / "assetpacks" / pack.fileName;
}

// Compares presence and size only, so it is cheap enough for every frame; a half-written file of
// the wrong size does not count. The contents are examined later, in checkAndMount.
bool LocalAssetPackService::isDownloaded(std::string_view name) {
    const AssetPackInfo* pack = settings_.find(name);
    if (!pack) return false;
    std::error_code ec;
    const fs::path file = devicePath(*pack);
    return fs::is_regular_file(file, ec) && fs::file_size(file, ec) == pack->size && !ec;
}

// Makes a request that is already done and is never queued, so the caller sees the failure the
// first time it looks.
template <typename R>
std::shared_ptr<R> LocalAssetPackService::failed(std::string_view pack, AssetDeliveryError e, std::string message) {
    auto r = std::make_shared<R>();
    r->pack_ = std::string(pack);
    r->done_ = true;
    r->status_ = AssetDeliveryStatus::Failed;
    r->error_ = e;
    r->message_ = std::move(message);
    log::error("Asset pack \"{}\": {}", pack, r->message_);
    return r;
}

std::shared_ptr<AssetPackSizeRequest> LocalAssetPackService::getDownloadSize(std::string_view name) {
    if (!settings_.find(name))
        return failed<AssetPackSizeRequest>(name, AssetDeliveryError::PackUnavailable, "there is no such pack");
    auto r = std::make_shared<AssetPackSizeRequest>();
    r->pack_ = std::string(name);
    sizeQueries_.push_back(r);  // answered on the next frame, as a store's service would
    return r;
}

std::shared_ptr<AssetBundleRequest> LocalAssetPackService::retrieveAssetBundle(std::string_view name) {
    const AssetPackInfo* pack = settings_.find(name);
    if (!pack) return failed<AssetBundleRequest>(name, AssetDeliveryError::PackUnavailable, "there is no such pack");
    if (!pack->singleBundle)
        return failed<AssetBundleRequest>(name, AssetDeliveryError::InvalidRequest,
                                          "holds discrete files, not an asset bundle");
    Retrieval r;
    // r.pack points into settings_.packs, so that list must not change while retrievals are
    // queued.
    r.pack = pack;
    r.bundle = std::make_shared<AssetBundleRequest>();
    r.bundle->pack_ = pack->name;
    r.request = r.bundle;
    // The queue holds a copy of r, but both share the same request object, so the caller's pointer
    // shows what later frames change.
    retrievals_.push_back(r);
    // Advancing now gives the request a status before the caller first sees it: a pack already on
    // the device is checked and mounted within this call.
    advance(retrievals_.back());
    return r.bundle;
}

std::shared_ptr<AssetPackRequest> LocalAssetPackService::retrieveAssetPack(std::string_view name) {
    const AssetPackInfo* pack = settings_.find(name);
    if (!pack) return failed<AssetPackRequest>(name, AssetDeliveryError::PackUnavailable, "there is no such pack");
    if (pack->singleBundle)
        return failed<AssetPackRequest>(name, AssetDeliveryError::InvalidRequest, "holds an asset bundle, not discrete files");
    Retrieval r;
    r.pack = pack;
    r.files = std::make_shared<AssetPackRequest>();
    r.files->pack_ = pack->name;
    r.request = r.files;
    retrievals_.push_back(r);
    advance(retrievals_.back());
    return r.files;
}

// Runs the checks from cheap to costly: size, then SHA-256, then the index. The pack is mounted
// only after the last one, so a failing file never reaches the loaders. The error code is set only
// on failure. checkSum is false for packs of the installation and for those taken straight from a
// local source folder.
bool LocalAssetPackService::checkAndMount(const AssetPackInfo& pack, const fs::path& file, bool checkSum,
                                          AssetDeliveryError& code, std::string& message,
                                          std::vector<MountedEntry>& entries) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        code = AssetDeliveryError::PackUnavailable;
        message = file.string() + ": " + ec.message();
        return false;
    }
    if (size != pack.size) {
        code = AssetDeliveryError::SizeMismatch;
        message = fmt::format("{} holds {} bytes, the manifest gives {}", file.string(), size, pack.size);
        return false;
    }
    const long long changed = static_cast<long long>(fs::last_write_time(file, ec).time_since_epoch().count());
    const auto key = std::make_tuple(fs::absolute(file, ec).string(), size, changed, pack.sha256);
    // A file counts as known when no sum is wanted or when this same path, size, change time and
    // expected sum passed before.
    bool known = !checkSum;
    if (!known) {
        std::lock_guard g(checkedFiles().lock);
        known = checkedFiles().sums.count(key) > 0;
    }
    if (!known) {
        auto sum = sha256File(file, message);
        if (!sum) {
            code = AssetDeliveryError::StorageError;
            return false;
        }
        if (*sum != pack.sha256) {
            code = AssetDeliveryError::ChecksumMismatch;
            message = fmt::format("{}: SHA-256 {} is not the manifest's {}", file.string(), *sum, pack.sha256);
            return false;
        }
        std::lock_guard g(checkedFiles().lock);
        // Only a matching file is remembered; one that failed is summed again on the next try.
        checkedFiles().sums.insert(key);
    }
    PackIndex index;
    if (!readPackIndex(file, index, message)) {
        code = AssetDeliveryError::InvalidPack;
        return false;
    }
    entries = mountedEntries(index);
    mountAssetPack(pack.name, file, entries);
    return true;
}

// Settles a request. r.request refers to the same object as either r.bundle or r.files, whichever
// the retrieve call set, so the common fields are written once through it. On an error the
// function leaves before handing out a bundle or entries.
void LocalAssetPackService::finishRetrieval(Retrieval& r, AssetDeliveryError e, const std::string& message,
                                            const fs::path& file, std::vector<MountedEntry> entries) {
    AssetDeliveryRequest& q = *r.request;
    q.done_ = true;
    q.error_ = e;
    q.message_ = message;
    if (e != AssetDeliveryError::NoError) {
        q.status_ = AssetDeliveryStatus::Failed;
        log::error("Asset pack \"{}\": {} ({})", r.pack->name, message, toString(e));
        return;
    }
    q.progress_ = 1;
    if (r.bundle) {
        r.bundle->status_ = AssetDeliveryStatus::Loaded;
        // Offset 0 and the full size describe the whole pack file; single assets are found by the
        // offsets in the entries.
        r.bundle->bundle_ = std::make_shared<AssetBundle>(r.pack->name, AssetLocation{file, 0, r.pack->size, r.pack->name},
                                                          std::move(entries));
    } else {
        // Discrete packs end as Available and bundles as Loaded; assetLocation relies on this
        // value.
        r.files->status_ = AssetDeliveryStatus::Available;
        r.files->file_ = AssetLocation{file, 0, r.pack->size, r.pack->name};
        r.files->entries_ = std::move(entries);
    }
}

// Takes one retrieval as far as it can go now. True means the request is settled and can leave the
// queue; false means it waits for Wi-Fi or for a transfer and must be advanced again. A pack on
// the device is checked and mounted, a missing install-time pack fails, and others join or start a
// transfer.
bool LocalAssetPackService::advance(Retrieval& r) {
    const AssetPackInfo& pack = *r.pack;
    AssetDeliveryRequest& q = *r.request;
    const fs::path file = devicePath(pack);
    if (isDownloaded(pack.name)) {
        AssetDeliveryError code = AssetDeliveryError::NoError;
        std::string message;
        std::vector<MountedEntry> entries;
        // Files of the installation are trusted as the program is; downloaded ones are summed.
        if (!checkAndMount(pack, file, pack.delivery != AssetPackDelivery::InstallTime, code, message, entries)) {
            // A downloaded pack that fails is never used: delete it so it is fetched again.
            if (pack.delivery != AssetPackDelivery::InstallTime) {
                std::error_code ec;
                fs::remove(file, ec);
            }
            finishRetrieval(r, code, message, {}, {});
            return true;
        }
        finishRetrieval(r, AssetDeliveryError::NoError, {}, file, std::move(entries));
        return true;
    }
    if (pack.delivery == AssetPackDelivery::InstallTime) {
        finishRetrieval(r, AssetDeliveryError::PackUnavailable,
                        "the install-time pack " + file.string() + " is missing from the installation", {}, {});
        return true;
    }
    auto it = downloads_.find(pack.name);
    if (it != downloads_.end() && it->second->finished()) {
        // Finished before this request started (an earlier, failed try): a request starts a new one.
        if (it->second->error() != AssetDeliveryError::NoError && q.status_ == AssetDeliveryStatus::Pending) {
            downloads_.erase(it);
            it = downloads_.end();
        }
    }
    if (it == downloads_.end()) {
        // Asked only when a transfer is about to start, so a running one is not stopped by a
        // change to the carrier network. With no network at all the transfer is still tried, and
        // its own error is reported.
        const bool carrier = Application::internetReachability() == NetworkReachability::ReachableViaCarrierDataNetwork;
        if (carrier && !cellularApproved_) {
            q.status_ = AssetDeliveryStatus::WaitingForWifi;
            return false;
        }
        PackDownloadJob job;
        job.url = baseUrl_ + pack.fileName;
        job.finalFile = file;
        job.size = pack.size;
        job.sha256 = pack.sha256;
        job.stallSeconds = settings_.stallSeconds;
        job.connectSeconds = settings_.connectSeconds;
        log::info("Downloading asset pack \"{}\" ({} bytes) from {}", pack.name, pack.size, job.url);
        it = downloads_.emplace(pack.name, std::make_unique<PackDownload>(std::move(job))).first;
    }
    PackDownload& d = *it->second;
    q.status_ = AssetDeliveryStatus::Retrieving;
    q.progress_ = d.progress();
    if (!d.finished()) return false;
    if (d.error() != AssetDeliveryError::NoError) {
        finishRetrieval(r, d.error(), d.message(), {}, {});
        return true;
    }
    // The entry must go before the next step: were the file not found at its place, a finished
    // transfer still listed would be picked up again and the call would recurse without end.
    downloads_.erase(it);
    return advance(r);  // now on the device: check and mount it
}

void LocalAssetPackService::pollInput() {
    // Holds up the caller at most once per call, however many transfers are unfinished; pacing_ is
    // in seconds, so 0.01 means ten milliseconds.
    if (pacing_ > 0)
        for (const auto& [name, d] : downloads_)
            if (!d->finished()) {
                std::this_thread::sleep_for(std::chrono::duration<double>(pacing_));
                break;
            }
    for (auto& q : sizeQueries_) {
        const AssetPackInfo* pack = settings_.find(q->pack_);
        // The full pack size from the manifest, also when the pack is already on the device. The
        // lookup cannot fail, because getDownloadSize queues only names it has found.
        q->size_ = static_cast<std::int64_t>(pack->size);
        q->status_ = AssetDeliveryStatus::Available;
        q->done_ = true;
    }
    sizeQueries_.clear();
    // The index moves on only when the entry stays; erasing shifts the next one into its place.
    for (size_t i = 0; i < retrievals_.size();) {
        if (advance(retrievals_[i])) retrievals_.erase(retrievals_.begin() + static_cast<long>(i));
        else ++i;
    }
    if (confirmation_ && !confirmation_->done_ && !dialog_) {
        // The dialog went away with its scene: nobody answered.
        confirmation_->done_ = true;
        confirmation_->result_ = CellularConfirmation::Denied;
    }
}

std::shared_ptr<CellularConfirmationRequest> LocalAssetPackService::showCellularDataConfirmation() {
    // While a question is open, further callers share its request, so there is never a second
    // dialog.
    if (confirmation_ && !confirmation_->done_) return confirmation_;
    confirmation_ = std::make_shared<CellularConfirmationRequest>();
    std::string error;
    GameObject* tmpl = content() && Engine::exists()
                           ? content()->templateNamed(options_.dialogTemplate, Engine::current().world(), error)
                           : nullptr;
    if (!tmpl) {
        log::error("The cellular-data confirmation cannot be shown: {}", error.empty() ? "no content" : error);
        // Without a dialog nobody could answer, so the request is finished at once with an error
        // and its result stays Unknown.
        confirmation_->done_ = true;
        confirmation_->error_ = AssetDeliveryError::InvalidRequest;
        return confirmation_;
    }
    dialog_ = Ref(&Engine::current().world().instantiate(*tmpl));
    return confirmation_;
}

void LocalAssetPackService::answerCellularConfirmation(bool accepted) {
    // Approval lasts beyond this dialog: later transfers start without asking, and retrievals
    // waiting for Wi-Fi go ahead at the next poll. A denial does not withdraw an earlier approval.
    if (accepted) cellularApproved_ = true;
    if (confirmation_ && !confirmation_->done_) {
        confirmation_->done_ = true;
        confirmation_->result_ = accepted ? CellularConfirmation::Accepted : CellularConfirmation::Denied;
    }
    if (GameObject* d = dialog_.get()) Engine::current().world().destroy(*d);
    dialog_.reset();
}

// Mounts the packs that can be had without a request or a transfer. A pack that fails its checks
// is only logged and skipped, so the others are still mounted, and its file is left in place.
void LocalAssetPackService::mountForDirectStart() {
    const bool localSource = baseUrl_.starts_with("file://");
    for (const AssetPackInfo& pack : settings_.packs) {
        fs::path file = devicePath(pack);
        bool downloaded = pack.delivery != AssetPackDelivery::InstallTime;
        if (!isDownloaded(pack.name)) {
            if (!localSource || pack.delivery == AssetPackDelivery::InstallTime) continue;
            file = fs::path(baseUrl_.substr(7)) / pack.fileName;  // the build's own folder
            downloaded = false;
        }
        AssetDeliveryError code;
        std::string message;
        std::vector<MountedEntry> entries;
        if (!checkAndMount(pack, file, downloaded, code, message, entries))
            log::warning("Asset pack \"{}\" is not mounted: {} ({})", pack.name, message, toString(code));
    }
}

}  // namespace kz
