#pragma once
// The background load of a scene file. A worker thread reads and parses the scene file and the
// template files it places or names (that are not loaded yet) and lists the asset files they
// name; the main thread then asks each asset kind which files it holds already, and a second
// worker decodes the rest (pictures, models, sounds). Back on the main thread, a share each
// frame: the decoded assets go into the loaders' caches and are readied (GPU uploads), then the
// objects are built from the parsed file, one root entry or one component's fields at a time.
// Nothing becomes part of the world until the scene manager activates the result.
#include "platform/core/SceneManager.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace kz {

class ContentLibrary;
class SceneBuild;
struct JsonDocument;
struct PreloadKind;

class ContentStaging : public SceneStaging {
public:
    ContentStaging(ContentLibrary& library, std::string scene, World& world);
    ~ContentStaging() override;

    Status step(StagingBudget& budget) override;
    float progress() const override;
    const std::string& error() const override { return error_; }
    StagedScene& result() override;

    // What the workers read ahead (for tests and the benchmark).
    struct Counts {
        int templates = 0, assets = 0, decoded = 0;
    };
    const Counts& counts() const { return counts_; }

    struct ReadAhead;
    struct Decoded;

private:
    enum class Phase { Reading, Decoding, Preparing, Building, Ready, Failed };
    Status fail(std::string error);
    void startDecoding(ReadAhead& read);
    void adopt(Decoded& decoded);

    ContentLibrary& library_;
    std::string scene_;
    World& world_;
    Phase phase_ = Phase::Reading;
    std::string error_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<std::atomic<long long>> bytesDone_;
    long long bytesTotal_ = 0;
    std::future<std::unique_ptr<ReadAhead>> reading_;
    std::future<std::unique_ptr<Decoded>> decoding_;
    std::string fileLabel_;
    std::shared_ptr<JsonDocument> sceneDoc_;
    std::vector<std::string> offered_;  // template documents handed to the library
    std::vector<std::pair<const PreloadKind*, std::string>> toPrepare_;
    size_t prepared_ = 0;
    std::unique_ptr<SceneBuild> build_;
    StagedScene empty_;
    Counts counts_;
};

}  // namespace kz
