#pragma once
// Loads scenes by name. An immediate load takes effect at the end of the frame that asked for
// it; a background load stages the scene, reports progress 0..1 and waits for activation to be
// allowed (progress reaches 1, and done becomes true, only once it is activated). A scene that
// fails to load leaves the current scene as it was.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class GameObject;
class World;

struct StagedScene {
    std::string name;
    std::vector<std::unique_ptr<GameObject>> objects;  // every object of the scene, roots first in file order
};

// Where scenes come from (the content files); the data layer implements it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool exists(std::string_view name) const = 0;
    // Builds the scene's objects without bringing them to life; false with a message on error.
    virtual bool stage(std::string_view name, World& world, StagedScene& out, std::string& error) = 0;
};

class AsyncSceneLoad {
public:
    const std::string& sceneName() const { return name_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool staged_ = false;
    long long stagedFrame_ = 0;
    StagedScene scene_;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    void setSource(SceneSource* source) { source_ = source; }
    SceneSource* source() const { return source_; }

    void loadScene(std::string_view name);
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const;
    bool sceneExists(std::string_view name) const { return source_ && source_->exists(name); }

    // Loads at once, outside the frame (program start, tests). False if the scene failed.
    bool loadNow(std::string_view name);
    // Frame step 7.
    void applyPending(long long frame);
    bool hasPending() const { return !pending_.empty() || !async_.empty(); }

    // Told after each scene has been brought to life.
    std::function<void(const std::string&)> onLoaded;
    // Told just before the current scene's objects are destroyed.
    std::function<void()> onUnloading;

private:
    bool activate(StagedScene& staged);

    World& world_;
    SceneSource* source_ = nullptr;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
};

}  // namespace kz
