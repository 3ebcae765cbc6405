#include "platform/core/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kz {

void SceneManager::loadScene(std::string_view name) { pending_ = std::string(name); }

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name_ = std::string(name);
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

void SceneManager::applyPending(long long frame) {
    if (!pending_.empty()) {
        std::string name = std::move(pending_);
        pending_.clear();
        loadNow(name);
    }
    // Background loads: staged in the frame after the request, activated in a later frame once
    // allowed. Only one activates per frame.
    for (size_t i = 0; i < async_.size(); ++i) {
        auto load = async_[i];
        if (!load->staged_) {
            std::string err;
            if (!source_ || !source_->stage(load->name_, world_, load->scene_, err)) {
                log::error("Scene \"{}\" failed to load: {}", load->name_, source_ ? err : "no scene source");
                load->failed_ = true;
                load->done_ = true;
                continue;
            }
            load->scene_.name = load->name_;
            load->staged_ = true;
            load->stagedFrame_ = frame;
            load->progress_ = 0.9f;
            continue;
        }
        if (load->allowSceneActivation && frame > load->stagedFrame_) {
            load->progress_ = 1;
            load->done_ = true;
            activate(load->scene_);
            std::erase_if(async_, [](const auto& l) { return l->done_; });
            return;
        }
    }
    std::erase_if(async_, [](const auto& l) { return l->done_; });
}

}  // namespace kz
