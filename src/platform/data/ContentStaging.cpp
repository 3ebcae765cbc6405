/*
 * Loads a scene as a state machine that step() drives on the main thread: reading, decoding,
 * preparing, building, then ready or failed. Two worker tasks run one after the other, and each
 * hands its result back through a future, so the workers share only the cancel flag and the byte
 * counter with this object. Template documents are lent to the library while the scene builds and
 * withdrawn at the end. Problems with templates and assets are passed over here and left to the
 * build; a scene file that does not read fails the load at once.
 */
#include "platform/data/ContentStaging.h"

#include "platform/core/GameObject.h"

#include "platform/data/AssetFiles.h"
#include "platform/data/AssetPreload.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"
#include "platform/data/SceneFiles.h"

#include <fmt/format.h>

#include <deque>
#include <filesystem>
#include <set>

namespace kz {

namespace fs = std::filesystem;

struct ContentStaging::ReadAhead {
    std::string error;  // the scene file itself did not read or parse
    std::shared_ptr<JsonDocument> scene;
    std::vector<std::pair<std::string, std::shared_ptr<JsonDocument>>> templates;
    std::vector<std::string> assets;  // first-seen order, each once
};

// Index i means the same asset in all three vectors. The kinds are pointers into the registered
// list, so no kind may be added while a load runs.
struct ContentStaging::Decoded {
    std::vector<const PreloadKind*> kinds;
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<void>> results;  // null where the file did not decode
};

namespace {

// Template names and asset paths named anywhere in a data file: "template": "Name" entries,
// "@Name" references and strings that an asset kind claims. Names that are not valid file
// names are left to the main thread's load to report.
void scan(const Json& j, std::vector<std::string>& templates, std::vector<std::string>& assets) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "template" && it->is_string()) {
                std::string name = it->get<std::string>();
                // "template": "@Crate" and "template": "Crate" both give "Crate".
                if (name.starts_with('@')) name.erase(0, 1);
                templates.push_back(std::move(name));
                continue;
            }
            scan(*it, templates, assets);
        }
    } else if (j.is_array()) {
        for (const Json& e : j) scan(e, templates, assets);
    } else if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The size test keeps a lone "@" from giving an empty template name.
        if (s.size() > 1 && s.front() == '@') templates.push_back(s.substr(1));
        else if (preloadKindFor(s)) assets.push_back(s);
    }
}

// Runs on a worker and works through a queue: the scene is scanned first, then each template it
// leads to, so templates named by templates are found too. It takes its arguments by value and so
// depends on no object of the main thread. When cancelled it returns what it has so far.
std::unique_ptr<ContentStaging::ReadAhead> readAhead(fs::path dir, std::string scene, std::set<std::string> loaded,
                                                     std::shared_ptr<std::atomic<bool>> cancel) {
    auto out = std::make_unique<ContentStaging::ReadAhead>();
    auto doc = std::make_shared<JsonDocument>();
    if (!readJsonFile(dir / "scenes" / (scene + ".json"), *doc, out->error)) return out;
    out->scene = doc;
    // Starting from the loaded names means those templates are neither read nor scanned again.
    // Recording every name also ends the loop when two templates name each other.
    std::set<std::string> seenAssets, seenTemplates = loaded;
    std::deque<std::shared_ptr<JsonDocument>> toScan{doc};
    while (!toScan.empty() && !*cancel) {
        std::vector<std::string> templates, assets;
        scan(toScan.front()->value, templates, assets);
        toScan.pop_front();
        for (auto& a : assets)
            if (seenAssets.insert(a).second) out->assets.push_back(std::move(a));
        for (auto& t : templates) {
            if (!ContentLibrary::validName(t) || !seenTemplates.insert(t).second) continue;
            auto tdoc = std::make_shared<JsonDocument>();
            std::string ignored;  // a template that does not read is reported when the scene builds
            if (!readJsonFile(dir / "templates" / (t + ".json"), *tdoc, ignored)) continue;
            out->templates.emplace_back(t, tdoc);
            toScan.push_back(tdoc);
        }
    }
    return out;
}

std::unique_ptr<ContentStaging::Decoded> decodeAll(std::unique_ptr<ContentStaging::Decoded> work,
                                                   std::vector<long long> sizes,
                                                   std::shared_ptr<std::atomic<bool>> cancel,
                                                   std::shared_ptr<std::atomic<long long>> bytesDone) {
    // Sized up front, so files not reached after a cancel keep a null result, which adopt() skips.
    work->results.resize(work->paths.size());
    for (size_t i = 0; i < work->paths.size() && !*cancel; ++i) {
        std::string ignored;  // a file that does not decode is reported when the scene builds
        work->results[i] = work->kinds[i]->decode(work->paths[i], ignored);
        *bytesDone += sizes[i];
    }
    return work;
}

// Shares of the progress bar: reading ahead, decoding (by bytes), readying, building.
constexpr float kRead = 0.05f, kDecode = 0.5f, kPrepare = 0.15f, kBuild = 0.3f;

}  // namespace

// Checks the name before building a path from it, then starts the first worker. A failure here
// leaves both futures empty, and the first step() that gets a unit reports it.
ContentStaging::ContentStaging(ContentLibrary& library, std::string scene, World& world)
    : library_(library), scene_(std::move(scene)), world_(world),
      cancel_(std::make_shared<std::atomic<bool>>(false)), bytesDone_(std::make_shared<std::atomic<long long>>(0)) {
    if (!ContentLibrary::validName(scene_)) {
        fail("\"" + scene_ + "\" is not a scene name");
        return;
    }
    fileLabel_ = (library_.dir() / "scenes" / (scene_ + ".json")).string();
    if (!library_.exists(scene_)) {
        fail("there is no scene \"" + scene_ + "\" (no file " + fileLabel_ + ")");
        return;
    }
    // Templates this world holds already need no reading.
    std::set<std::string> loaded;
    for (const std::string& name : library_.loadedTemplateNames(world_)) loaded.insert(name);
    reading_ = std::async(std::launch::async, readAhead, library_.dir(), scene_, std::move(loaded), cancel_);
}

// Sets the flag first so that the workers stop early, then waits for them, since they may still be
// inside a kind's decode function. Documents not yet withdrawn, as after a failure or an abandoned
// load, are taken back from the library here.
ContentStaging::~ContentStaging() {
    *cancel_ = true;
    if (reading_.valid()) reading_.wait();
    if (decoding_.valid()) decoding_.wait();
    for (const std::string& name : offered_) library_.withdrawTemplateDocument(name);
}

// Dropping the build makes result() return the empty scene from here on.
SceneStaging::Status ContentStaging::fail(std::string error) {
    error_ = std::move(error);
    phase_ = Phase::Failed;
    build_.reset();
    return Status::Failed;
}

// Runs on the main thread because the kinds' cached() may only be asked there. The location serves
// to skip missing files and to get the size; the worker is given just the path.
void ContentStaging::startDecoding(ReadAhead& read) {
    auto work = std::make_unique<Decoded>();
    std::vector<long long> sizes;
    for (const std::string& path : read.assets) {
        const PreloadKind* kind = preloadKindFor(path);
        if (!kind || !kind->decode || (kind->cached && kind->cached(path))) continue;
        std::string err;
        auto where = locateAsset(path, err);
        if (!where) continue;  // a missing file is reported when the scene builds
        work->kinds.push_back(kind);
        work->paths.push_back(path);
        // The extra 1 gives empty files some weight and keeps the total above zero whenever there
        // is work: files of 0 and 99 bytes count as 1 and 100, 101 together.
        sizes.push_back(static_cast<long long>(where->size) + 1);
        bytesTotal_ += sizes.back();
    }
    counts_.assets = static_cast<int>(work->paths.size());
    decoding_ = std::async(std::launch::async, decodeAll, std::move(work), std::move(sizes), cancel_, bytesDone_);
}

void ContentStaging::adopt(Decoded& decoded) {
    for (size_t i = 0; i < decoded.paths.size(); ++i) {
        if (!decoded.results[i]) continue;
        ++counts_.decoded;
        decoded.kinds[i]->adopt(decoded.paths[i], std::move(decoded.results[i]));
        if (decoded.kinds[i]->prepare) toPrepare_.emplace_back(decoded.kinds[i], decoded.paths[i]);
    }
}

// Each pass of the loop spends one unit and does one piece of work, so a large budget can cross
// several phases in a single call.
SceneStaging::Status ContentStaging::step(StagingBudget& budget) {
    using namespace std::chrono_literals;
    while (budget.take()) {
        switch (phase_) {
            case Phase::Failed: return Status::Failed;
            case Phase::Ready: return Status::Ready;
            case Phase::Reading: {
                // Normally an unfinished worker ends the call and the frame goes on. A
                // deterministic budget skips this test and blocks in get() instead, so the steps
                // do not depend on how fast the worker runs.
                if (!budget.deterministic() && reading_.wait_for(0s) != std::future_status::ready)
                    return Status::Working;
                std::unique_ptr<ReadAhead> read = reading_.get();
                if (!read->scene) return fail(read->error);
                sceneDoc_ = std::move(read->scene);
                // Offered before any building starts, so the build can use these documents. The
                // names are kept because each offer has to be withdrawn later.
                for (auto& [name, doc] : read->templates) {
                    library_.offerTemplateDocument(name, std::move(doc));
                    offered_.push_back(name);
                }
                counts_.templates = static_cast<int>(read->templates.size());
                startDecoding(*read);
                phase_ = Phase::Decoding;
                break;
            }
            case Phase::Decoding: {
                if (!budget.deterministic() && decoding_.wait_for(0s) != std::future_status::ready)
                    return Status::Working;
                std::unique_ptr<Decoded> decoded = decoding_.get();
                adopt(*decoded);
                phase_ = Phase::Preparing;
                break;
            }
            case Phase::Preparing:
                if (prepared_ < toPrepare_.size()) {
                    // The index moves on before prepare() runs, so each asset is readied once, one
                    // per unit.
                    const auto& [kind, path] = toPrepare_[prepared_++];
                    kind->prepare(path);
                    break;
                }
                // The parsed scene is moved into the build, so this phase can be left only once.
                build_ = std::make_unique<SceneBuild>(library_, world_, fileLabel_, std::move(*sceneDoc_));
                sceneDoc_.reset();
                phase_ = Phase::Building;
                break;
            case Phase::Building: {
                // The build takes its own units from the same budget; this one is given back.
                ++budget.units;
                // Working is returned at once rather than looping, because the build has already
                // used what it could of the budget.
                const Status s = build_->step(budget);
                if (s == Status::Failed) return fail(build_->error());
                if (s == Status::Working) return Status::Working;
                // The name inside the file has to match the file name that was asked for; the
                // message is put together before fail() drops the build it reads from.
                if (build_->result().name != scene_)
                    return fail(fmt::format("{}: the file names the scene \"{}\", not \"{}\"", fileLabel_,
                                            build_->result().name, scene_));
                for (const std::string& name : offered_) library_.withdrawTemplateDocument(name);
                offered_.clear();
                phase_ = Phase::Ready;
                return Status::Ready;
            }
        }
    }
    // Reached when the units run out, or when there were none; a finished or failed load still
    // reports its final state.
    return phase_ == Phase::Failed ? Status::Failed : phase_ == Phase::Ready ? Status::Ready : Status::Working;
}

float ContentStaging::progress() const {
    switch (phase_) {
        case Phase::Reading: return 0;
        case Phase::Decoding:
            // With 300 of 600 bytes decoded this gives 0.05 + 0.5 * 0.5 = 0.3. With nothing to
            // decode the total is zero, and the share counts as full instead of dividing by it.
            return kRead + kDecode * (bytesTotal_ ? static_cast<float>(*bytesDone_) / static_cast<float>(bytesTotal_) : 1.f);
        case Phase::Preparing:
            return kRead + kDecode +
                   kPrepare * (toPrepare_.empty() ? 1.f : static_cast<float>(prepared_) / static_cast<float>(toPrepare_.size()));
        case Phase::Building: return kRead + kDecode + kPrepare + kBuild * build_->progress();
        case Phase::Ready: return 1;
        case Phase::Failed: return 0;
    }
    return 0;
}

StagedScene& ContentStaging::result() { return build_ ? build_->result() : empty_; }

std::unique_ptr<SceneStaging> ContentLibrary::beginStaging(std::string_view scene, World& world) {
    return std::make_unique<ContentStaging>(*this, std::string(scene), world);
}

}  // namespace kz
