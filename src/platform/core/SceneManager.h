#pragma once
// Loads scenes by name. An immediate load takes effect at the end of the frame that asked for
// it; a background load builds the scene over several frames (its source may read and decode
// files on a worker thread meanwhile), reports progress 0..1 and waits for activation to be
// allowed (progress reaches 1, and done becomes true, only once it is activated). A scene that
// fails to load leaves the current scene as it was.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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

// How much main-thread work a background load may do in one frame. With a deadline (windowed
// runs) it works until the deadline has passed; without one (headless runs, tests) it does a
// fixed number of work units and waits for its worker where it needs its results, so a run
// takes the same frames every time.
struct StagingBudget {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    int units = 16;

    // True while this frame's share allows one more unit; counts the unit.
    bool take() {
        if (deadline) return std::chrono::steady_clock::now() < *deadline;
        return units-- > 0;
    }
    bool deterministic() const { return !deadline; }
};

// A scene being built in the background, stepped by the scene manager once a frame on the main
// thread. Whatever it keeps off the main thread it finishes or abandons in its destructor.
class SceneStaging {
public:
    enum class Status { Working, Ready, Failed };
    virtual ~SceneStaging() = default;
    virtual Status step(StagingBudget& budget) = 0;
    // 0..1 of the building done so far.
    virtual float progress() const = 0;
    // Why it failed (Failed).
    virtual const std::string& error() const = 0;
    // The scene built (Ready).
    virtual StagedScene& result() = 0;
};

// Where scenes come from (the content files); the data layer implements it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool exists(std::string_view name) const = 0;
    // Builds the scene's objects without bringing them to life; false with a message on error.
    virtual bool stage(std::string_view name, World& world, StagedScene& out, std::string& error) = 0;
    // A background build of the scene. By default the whole of stage() in one step.
    virtual std::unique_ptr<SceneStaging> beginStaging(std::string_view name, World& world);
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
    std::unique_ptr<SceneStaging> staging_;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}
    ~SceneManager();

    void setSource(SceneSource* source) { source_ = source; }
    SceneSource* source() const { return source_; }

    void loadScene(std::string_view name);
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const;
    bool sceneExists(std::string_view name) const { return source_ && source_->exists(name); }

    // Main-thread time a background load may take each frame (windowed runs set it so the
    // frame stays smooth). Unset: a fixed share of work a frame, the same in every run.
    void setBackgroundBudget(std::optional<std::chrono::duration<double>> perFrame) { budget_ = perFrame; }
    std::optional<std::chrono::duration<double>> backgroundBudget() const { return budget_; }

    // Loads at once, outside the frame (program start, tests). False if the scene failed.
    bool loadNow(std::string_view name);
    // Frame step 7.
    void applyPending(long long frame);
    bool hasPending() const { return !pending_.empty() || !async_.empty(); }
    // Ends every background load that has not activated its scene: its workers stop, what it
    // built goes, and it reports failed. For shutting down: a load must not outlive the scene
    // source and the backends its staged objects belong to.
    void abandonLoads();

    // Told after each scene has been brought to life.
    std::function<void(const std::string&)> onLoaded;
    // Told just before the current scene's objects are destroyed.
    std::function<void()> onUnloading;

private:
    bool activate(StagedScene& staged);
    // Steps one background load; true when it activated its scene this frame.
    bool stepAsync(AsyncSceneLoad& load, long long frame);

    World& world_;
    SceneSource* source_ = nullptr;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
    std::optional<std::chrono::duration<double>> budget_;
};

}  // namespace kz
