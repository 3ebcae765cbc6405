#include "platform/runner/Runner.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/AppFocus.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"
#include "platform/data/SceneFiles.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"
#include "platform/runner/StateDump.h"
#include "platform/runner/Trace.h"
#include "platform/store/StoreSystem.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace kz {

namespace fs = std::filesystem;

namespace {

int usageError(const std::string& message) {
    std::fprintf(stderr, "kozmik: %s\n%s", message.c_str(), usageText());
    return 2;
}

int runError(int code, const std::string& message) {
    std::fprintf(stderr, "kozmik: %s\n", message.c_str());
    return code;
}

// The scene a normal start opens, from content/game.json ({"firstScene": "..."}).
bool firstScene(const fs::path& content, std::string& scene, std::string& error) {
    const fs::path file = content / "game.json";
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    if (!doc.value.is_object() || !doc.value.contains("firstScene") || !doc.value["firstScene"].is_string()) {
        error = file.string() + ": expected {\"firstScene\": name}";
        return false;
    }
    scene = doc.value["firstScene"].get<std::string>();
    return true;
}

Json storeValue(const StoreEntry& e) {
    if (e.type == StoreType::Int) return e.i;
    if (e.type == StoreType::Float) return e.f;
    return e.s;
}

}  // namespace

int runProgram(int argc, char** argv, const GameHooks& hooks) {
    RunOptions opts;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!parseRunOptions(args, opts, error)) return usageError(error);
    if (opts.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    // Data and content folders.
    setContentDir(opts.contentDir ? *opts.contentDir : findContentDir(argc > 0 ? argv[0] : ""));
    const fs::path dataDir = opts.dataDir ? *opts.dataDir : SettingsStore::defaultDataDir();

    Trace trace;
    if (opts.trace && !trace.open(*opts.trace, error)) return runError(2, error);
    InputScript script;
    if (opts.input && !script.load(*opts.input, error)) return runError(2, error);

    // Nobody sits at the window of a scripted run: its focus must not pause what it plays.
    appfocus::setWindowReports(!opts.input && !opts.screenshot && opts.pilot.empty());

    Engine engine;
    Random::shared().setSeed(opts.seed ? *opts.seed
                                       : (opts.headless ? 1u
                                                        : static_cast<std::uint64_t>(
                                                              std::chrono::steady_clock::now().time_since_epoch().count())));
    Input::reset();
    const int logSink = log::addSink([&trace](const LogLine& l) {
        trace.write("log", Json{{"level", std::string(toString(l.level))}, {"text", l.text}});
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { log::removeSink(id); }
    } sinkGuard{logSink};

    ContentLibrary library(contentDir());
    setContent(&library);
    struct ContentGuard {
        ~ContentGuard() { setContent(nullptr); }
    } contentGuard;
    if (!library.loadLayerNames(error)) return runError(2, error);
    if (!Input::loadBindings(contentDir() / "input.json", error)) return runError(2, error);
    engine.scenes().setSource(&library);

    std::string scene = opts.scene;
    if (scene.empty() && !firstScene(contentDir(), scene, error)) return runError(2, error);
    if (!library.exists(scene)) {
        std::string known;
        for (const auto& n : library.sceneNames()) known += (known.empty() ? "" : ", ") + n;
        return runError(2, "there is no scene \"" + scene + "\" in " + contentDir().string() + " (scenes: " + known + ")");
    }

    SettingsStore store(dataDir / "settings.db");
    for (const auto& [k, v] : opts.setInts) store.setInt(k, v);
    for (const auto& [k, v] : opts.setFloats) store.setFloat(k, v);
    store.commit();
    store.setWriteObserver([&trace](const StoreEntry& e) {
        trace.write("settingsWrite",
                    Json{{"key", e.key}, {"type", std::string(toString(e.type))}, {"value", storeValue(e)}});
    });

    InputSystem input;
    bool scriptFailed = false;
    std::string scriptError;
    input.addSource([&] {
        if (scriptFailed) return;
        if (!script.apply(engine.time().time, engine.time().frameCount, engine.world(), scriptError)) {
            scriptFailed = true;
            engine.requestQuit();
        }
    });
    engine.addSystem(&input);

    std::vector<std::unique_ptr<EngineSystem>> systems;
    opts.dataDir = dataDir;  // the backends keep their files (downloaded packs) beside the store
    if (hooks.setUp && !hooks.setUp(engine, opts, systems, error)) return runError(2, error);
    for (auto& s : systems) engine.addSystem(s.get());
    StoreSystem storeSystem(store);  // last: commits what the frame wrote
    engine.addSystem(&storeSystem);

    engine.scheduler().onCallRun = [&trace](const Component& c, const std::string& op) {
        trace.write("call", Json{{"object", c.gameObject().path()}, {"component", c.type().name}, {"operation", op}});
    };
    AudioSource::onSoundStarted = [&trace](const AudioSource& source, const AudioClip& clip, float volume) {
        trace.write("sound", Json{{"clip", clip.assetPath().empty() ? clip.name() : clip.assetPath()},
                                  {"object", source.gameObject().path()},
                                  {"volume", volume}});
    };
    struct SoundGuard {
        ~SoundGuard() { AudioSource::onSoundStarted = nullptr; }
    } soundGuard;
    engine.scenes().onLoaded = [&trace](const std::string& name) {
        log::info("Scene \"{}\" loaded", name);
        trace.write("sceneLoaded", Json{{"scene", name}});
    };

    // A windowed run builds background loads within a share of each frame, so a loading screen
    // stays smooth; a headless one does a fixed share a frame and runs the same every time.
    if (!opts.headless) engine.scenes().setBackgroundBudget(std::chrono::milliseconds(6));

    if (!engine.scenes().loadNow(scene)) return runError(2, "the scene \"" + scene + "\" could not be loaded");

    // The loop: a headless run steps a fixed frame time as fast as it can; a windowed run
    // steps the real time of each frame (the window paces it), or the fixed frame time when
    // --dt is given, so windowed captures repeat frame for frame.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    long long framesRun = 0;
    for (;;) {
        if (opts.frames && framesRun >= *opts.frames) break;
        if (opts.seconds && engine.time().unscaledTime + 1e-9 >= *opts.seconds) break;
        if (engine.quitRequested()) break;
        double dt = opts.dt;
        if (!opts.headless && !opts.dtGiven) {
            auto now = clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (framesRun == 0 || dt <= 0) dt = opts.dt;
        }
        engine.frame(dt);
        ++framesRun;
    }

    int code = 0;
    if (scriptFailed) code = runError(1, "input script: " + scriptError);
    if (opts.dump) {
        std::ofstream out(*opts.dump, std::ios::binary);
        if (!out) {
            code = runError(1, "cannot write the dump file " + opts.dump->string());
        } else {
            out << stateDump(engine, &store).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        }
    }
    engine.removeSystem(&storeSystem);
    store.commit();
    // The world goes before the backends it talks to, and so does a scene still loading (its
    // staged objects, and the content library it reads from, which goes before the engine).
    engine.scenes().abandonLoads();
    engine.world().destroyAll();
    for (auto& s : systems) engine.removeSystem(s.get());
    return code;
}

}  // namespace kz
