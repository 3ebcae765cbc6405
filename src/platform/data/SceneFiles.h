#pragma once
// Scenes and templates from the content folder.
//
//   content/scenes/<Scene>.json     {"scene": "Splash", "objects": [ <object>, ... ]}
//   content/templates/<Name>.json   {"template": "Enemy1", "object": <object>}
//   <object> = {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "layer": "Default",
//               "active": true, "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z],
//               "components": [{"type": "SplashScreen", "enabled": true, "fields": {...}}],
//               "children": [ <object>, ... ]}
//
// Every key but "name" may be left out. "template": "Name" places a copy of that template
// (content/templates/Name.json) with the entry's own name, placement and flags; its
// "components" set fields of components the template already has (the first entry of a type
// the first such component, the second the second, ...), or add new ones; its "children" are
// added to the copy's. "overrides" gives values to parts of the copy by their path below it:
//   {"template": "ResultWindow", "overrides": {
//      "Stars/Star2": {"components": [{"type": "Image", "fields": {"sprite": "textures/x.png"}}]},
//      "Message": {"id": "message", "active": false}}}
// An override takes every key of an object entry but "name", "template" and "overrides".
// Field values: "#id" names an object of the same file (or the component of the field's type
// on it), "#id/Child/Grandchild" an object below it (inside a placed template, say), "@Name" a
// template. A file that does not
// parse, names an unknown key, component type or field, gives a value of the wrong type or a
// dangling reference fails as a whole with its file, line and field in the message; nothing
// of it is kept.
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class GameObject;
class World;
struct JsonDocument;

class ContentLibrary : public SceneSource {
public:
    explicit ContentLibrary(std::filesystem::path contentDir);

    bool exists(std::string_view scene) const override;
    bool stage(std::string_view scene, World& world, StagedScene& out, std::string& error) override;
    // Reads, parses and decodes on a worker thread; builds the objects a share a frame.
    std::unique_ptr<SceneStaging> beginStaging(std::string_view scene, World& world) override;

    // A template tree by name, loaded on first use and kept dormant in the world for copies.
    GameObject* templateNamed(std::string_view name, World& world, std::string& error);

    // Builds objects from a document already read (tests use this with text in code).
    bool stageText(std::string_view fileLabel, std::string_view text, World& world, StagedScene& out,
                   std::string& error);

    // Builds a template from a text already read (tests and the fuzzer use this), under the name
    // the text gives; it is kept as one read by templateNamed is, replacing one of that name.
    GameObject* templateText(std::string_view fileLabel, std::string_view text, World& world, std::string& error);

    // A template file read and parsed already (by a background load's worker): the next
    // templateNamed of that name builds from it instead of reading the file again.
    void offerTemplateDocument(std::string name, std::shared_ptr<JsonDocument> doc);
    void withdrawTemplateDocument(std::string_view name);
    // The templates held for this world (loaded and not let go of).
    std::vector<std::string> loadedTemplateNames(const World& world) const;

    // Reads content/layers.json into the layer table, if the file exists.
    bool loadLayerNames(std::string& error) const;

    const std::filesystem::path& dir() const { return dir_; }
    std::vector<std::string> sceneNames() const;

    // Names are file names: letters, digits, '_', '-', ' ', '.' (not leading) only.
    static bool validName(std::string_view name);

private:
    friend class SceneBuild;
    struct Builder;

    GameObject* buildTemplate(const std::string& fileLabel, const JsonDocument& doc, std::string_view name, World& world,
                              std::string& error);

    std::filesystem::path dir_;
    std::map<std::string, Ref<GameObject>, std::less<>> templates_;  // owned by the world
    std::vector<std::string> loadingTemplates_;                  // guards against cycles
    std::map<std::string, std::shared_ptr<JsonDocument>, std::less<>> offeredTemplates_;
    const World* templatesWorld_ = nullptr;
};

// A scene file's objects built a share at a time: its outline, then one root entry (with its
// tree) or one component's field values per unit of the budget, then the final order. The
// objects stay detached until the scene manager activates them.
class SceneBuild {
public:
    SceneBuild(ContentLibrary& library, World& world, std::string fileLabel, JsonDocument doc);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    SceneStaging::Status step(StagingBudget& budget);
    float progress() const;  // 0..1
    const std::string& error() const;
    StagedScene& result();   // Ready: the objects, and the scene name the file gives

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The library the running program loads from (set by the runner; null in bare tests).
ContentLibrary* content();
void setContent(ContentLibrary* library);

}  // namespace kz
