/*
 * Swaps the world's active scene for one built by a SceneSource, in a single call or step by step
 * in the background. Requests wait until applyPending runs in the frame, which handles the
 * immediate one first and then steps the background loads. Both ways end in activate, and a failed
 * build returns before reaching it, so the current scene stays.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kz {

namespace {

// The whole of SceneSource::stage in the first step (sources that build scenes in code).
class WholeStaging : public SceneStaging {
public:
    WholeStaging(SceneSource& source, std::string name, World& world)
        : source_(source), name_(std::move(name)), world_(world) {}

    // The budget goes unused because stage() runs as one piece. Once finished, further calls
    // return the stored result instead of building again.
    Status step(StagingBudget&) override {
        if (status_ != Status::Working) return status_;
        status_ = source_.stage(name_, world_, scene_, error_) ? Status::Ready : Status::Failed;
        if (status_ == Status::Failed) scene_.objects.clear();
        return status_;
    }
    float progress() const override { return status_ == Status::Ready ? 1.f : 0.f; }
    const std::string& error() const override { return error_; }
    StagedScene& result() override { return scene_; }

private:
    // Held by reference, so the source and the world must outlive the staging.
    SceneSource& source_;
    std::string name_;
    World& world_;
    Status status_ = Status::Working;
    StagedScene scene_;
    std::string error_;
};

// A staged scene reads 0.9 until it is activated, as players know from loading bars.
constexpr float kStagedProgress = 0.9f;

}  // namespace

std::unique_ptr<SceneStaging> SceneSource::beginStaging(std::string_view name, World& world) {
    return std::make_unique<WholeStaging>(*this, std::string(name), world);
}

SceneManager::~SceneManager() { abandonLoads(); }

// Callers may still hold the shared handle, so each load is marked done and failed before the list
// lets go of it; code polling isDone() would otherwise wait forever.
void SceneManager::abandonLoads() {
    pending_.clear();
    for (auto& load : async_) {
        load->staging_.reset();
        load->failed_ = load->done_ = true;
    }
    async_.clear();
}

// Holds one name: a second request before applyPending replaces the first, and an empty name
// counts as no request.
void SceneManager::loadScene(std::string_view name) { pending_ = std::string(name); }

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name_ = std::string(name);
    // The source may start reading at once (on its worker); the building waits for the frame's end.
    if (source_) load->staging_ = source_->beginStaging(name, world_);
    async_.push_back(load);
    return load;
}

const std::string& SceneManager::activeSceneName() const { return world_.activeScene().name; }

bool SceneManager::activate(StagedScene& staged) {
    if (onUnloading) onUnloading();
    world_.replaceActiveScene(staged.name);
    world_.adopt(std::move(staged.objects));
    staged.objects.clear();
    if (onLoaded) onLoaded(staged.name);
    return true;
}

bool SceneManager::loadNow(std::string_view name) {
    if (!source_) {
        log::error("Scene \"{}\" cannot be loaded: no scene source", name);
        return false;
    }
    StagedScene staged;
    std::string err;
    if (!source_->stage(name, world_, staged, err)) {
        log::error("Scene \"{}\" failed to load: {}", name, err);
        return false;
    }
    staged.name = std::string(name);
    return activate(staged);
}

bool SceneManager::stepAsync(AsyncSceneLoad& load, long long frame) {
    if (!load.staged_) {
        if (!load.staging_) {
            log::error("Scene \"{}\" failed to load: no scene source", load.name_);
            load.failed_ = load.done_ = true;
            return false;
        }
        // Each load gets a fresh budget, its deadline counted from here.
        StagingBudget budget;
        if (budget_)
            budget.deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(*budget_);
        const SceneStaging::Status status = load.staging_->step(budget);
        if (status == SceneStaging::Status::Failed) {
            log::error("Scene \"{}\" failed to load: {}", load.name_, load.staging_->error());
            load.staging_.reset();
            load.failed_ = load.done_ = true;
            return false;
        }
        if (status == SceneStaging::Status::Working) {
            // A half-built scene reads 0.45; the min holds the value at 0.9 even if the staging
            // reports more than 1.
            load.progress_ = std::min(kStagedProgress, kStagedProgress * load.staging_->progress());
            return false;
        }
        load.staged_ = true;
        load.stagedFrame_ = frame;
        load.progress_ = kStagedProgress;
        return false;
    }
    // Activated in a later frame than the one that finished building it, once allowed.
    if (!load.allowSceneActivation || frame <= load.stagedFrame_) return false;
    StagedScene& scene = load.staging_->result();
    scene.name = load.name_;
    // Set before activate, so the onUnloading and onLoaded handlers already see the load as
    // finished.
    load.progress_ = 1;
    load.done_ = true;
    activate(scene);
    // scene refers into the staging, so this has to come after activate.
    load.staging_.reset();
    return true;
}

void SceneManager::applyPending(long long frame) {
    if (!pending_.empty()) {
        // Taken out before loading, so a loadScene made by a handler during the load is kept for
        // the next call.
        std::string name = std::move(pending_);
        pending_.clear();
        loadNow(name);
    }
    // Background loads step in the order asked; only one activates per frame.
    for (size_t i = 0; i < async_.size(); ++i) {
        // The copied pointer keeps the load alive, and the index stays usable, if a handler adds a
        // load and async_ reallocates.
        auto load = async_[i];
        if (stepAsync(*load, frame)) break;
    }
    std::erase_if(async_, [](const auto& l) { return l->done_; });
}

}  // namespace kz
