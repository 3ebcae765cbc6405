// Frame cost of the renderer: the RenderTest scene (sky, camera, one directional light) filled
// with 2,000 and then 500 lit meshes (cubes and spheres, eight shared materials) in a 1280 x 720
// window. "engine" is Engine::frame with the input system and the window (events, the scene,
// the overlay, the swap); the baseline is a bare frame on the same window and GL context: clear
// colour and depth, swap. Both are measured in this run, interleaved, and the draw calls the
// engine frame makes are counted.
//
// It opens the window itself, so it needs a display: run it under Xvfb
// (xvfb-run -a -s "-screen 0 1280x720x24" bench_render). Without one it says so and exits.
// Mesa's software rasteriser takes LP_NUM_THREADS threads: 2 unless the environment says otherwise.
//
//   bench_render [repetitions = 5] [quality level = the game's default, 2]
#include "DrawCounter.h"
#include "Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kMeshes = 2000;
constexpr int kFramesPerRep = 30;

kz::MaterialRef lit(kz::Color c, float gloss) {
    auto m = std::make_shared<kz::Material>("lit");
    m->setColor("_Color", c);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// The RenderTest scene's sky, camera and light, and kMeshes meshes spread through the view.
std::vector<kz::GameObject*> buildScene(kz::World& w) {
    using namespace kz;
    auto* rs = w.create("RenderSettings").addComponent<RenderSettings>();
    rs->skyboxMaterial = std::make_shared<Material>("skybox");
    rs->skyboxMaterial->setColor("_SkyColor", {0.12f, 0.22f, 0.48f, 1});
    rs->skyboxMaterial->setColor("_HorizonColor", {0.55f, 0.68f, 0.85f, 1});
    rs->skyboxMaterial->setColor("_GroundColor", {0.16f, 0.16f, 0.2f, 1});
    rs->ambientLight = {0.22f, 0.22f, 0.26f, 1};

    GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -38});
    cam.transform().lookAt({0, 0, 0});
    cam.addComponent<Camera>()->fieldOfView = 60;

    GameObject& sun = w.create("Directional Light");
    sun.transform().setEulerAngles({50, -30, 0});
    auto* l = sun.addComponent<Light>();
    l->lightType = LightType::Directional;
    l->color = {1, 0.96f, 0.9f, 1};
    l->intensity = 1.1f;

    std::vector<MaterialRef> materials;
    for (int i = 0; i < 8; ++i)
        materials.push_back(lit({0.2f + 0.1f * i, 0.9f - 0.1f * i, 0.3f + 0.05f * (i % 3), 1}, 0.1f * i));
    const MeshRef cube = Mesh::primitive("cube"), sphere = Mesh::primitive("sphere");
    std::vector<GameObject*> meshes;
    // 50 columns x 40 rows, in four depth layers.
    for (int i = 0; i < kMeshes; ++i) {
        const int col = i % 50, row = (i / 50) % 40;
        GameObject& go = w.create("Mesh" + std::to_string(i));
        go.transform().setPosition({-24.5f + col, -19.5f + row, static_cast<float>((i * 7) % 4) * 3});
        go.transform().setEulerAngles({static_cast<float>(i % 90), static_cast<float>((i * 13) % 360), 0});
        go.transform().setLocalScale(kz::Vec3(0.7f));
        auto* r = go.addComponent<MeshRenderer>();
        r->mesh = (i % 2) ? sphere : cube;
        r->setSharedMaterial(materials[i % materials.size()]);
        meshes.push_back(&go);
    }
    return meshes;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 5);
    const int quality = argc > 2 ? std::atoi(argv[2]) : kz::QualitySettings::kDefaultLevel;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("render_2000_meshes: skipped: no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
        return 0;
    }
    setenv("LP_NUM_THREADS", "2", 0);

    kz::Engine engine;
    kz::QualitySettings::setQualityLevel(quality);
    kz::InputSystem input;
    engine.addSystem(&input);
    kz::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.title = "Kozmik render benchmark";
    std::string error;
    auto window = kz::Window::open(options, error);
    if (!window) {
        std::printf("render_2000_meshes: skipped: %s\n", error.c_str());
        return 0;
    }
    engine.addSystem(window.get());
    // No pacing: the window's frame-rate cap would hide the frame's cost.
    engine.time().targetFrameRate = 1000000;
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    if (!kzbench::DrawCounter::install() || !sdlWindow) kzbench::fail("cannot reach the GL context");
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::vector<kz::GameObject*> meshes = buildScene(engine.world());

    auto engineFrames = [&] {
        for (int f = 0; f < kFramesPerRep; ++f) engine.frame(1.0 / 60);
    };
    // The bare frame: the same window, nothing but a clear and a swap (and the event pump).
    auto bareFrames = [&] {
        for (int f = 0; f < kFramesPerRep; ++f) {
            SDL_PumpEvents();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, window->drawableWidth(), window->drawableHeight());
            glClearColor(0.1f, 0.1f, 0.1f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(sdlWindow);
        }
    };

    std::printf("render: %dx%d, %s, LP_NUM_THREADS=%s, quality level %d (%s), %d reps x %d frames, median\n",
                window->drawableWidth(), window->drawableHeight(), renderer.c_str(), std::getenv("LP_NUM_THREADS"),
                kz::QualitySettings::qualityLevel(), kz::QualitySettings::current().name.c_str(), reps, kFramesPerRep);
    // Split: the engine frame of the same scene with every mesh hidden (sky, camera, light,
    // overlay, swap), so the rest of a frame's time is what the meshes cost.
    for (auto* m : meshes) m->setActive(false);
    for (int f = 0; f < 10; ++f) engine.frame(1.0 / 60);
    const double empty = kzbench::interleaved(reps, engineFrames)[0] * 1e3 / kFramesPerRep;
    std::printf("render_0_meshes: engine frame %.2f ms (sky, camera, light, overlay, swap)\n", empty);
    double fps500 = 0;
    for (int count : {kMeshes, 500}) {
        // 500: every fourth mesh, so they spread over the same view.
        for (int i = 0; i < kMeshes; ++i) meshes[i]->setActive(count == kMeshes || i % 4 == 0);
        for (int f = 0; f < 10; ++f) engine.frame(1.0 / 60);  // warm up: uploads, shader variants
        bareFrames();
        kzbench::DrawCounter::reset();
        auto med = kzbench::interleaved(reps, engineFrames, bareFrames);
        const double full = med[0] * 1e3 / kFramesPerRep, bare = med[1] * 1e3 / kFramesPerRep;
        const double frames = static_cast<double>(reps) * kFramesPerRep;
        const double calls = static_cast<double>(kzbench::DrawCounter::calls()) / frames;
        // Every mesh has at least a cube's 12 triangles (a sphere at its coarsest more), whether
        // it went out instanced or merged with others into one mesh.
        const double triangles = static_cast<double>(kzbench::DrawCounter::triangles()) / frames;
        if (triangles < 12.0 * count) kzbench::fail("fewer triangles drawn than the visible meshes have");
        std::printf("render_%d_meshes: engine frame %.2f ms (%.1f fps), bare clear-and-swap frame %.2f ms (%.1f fps), "
                    "ratio %.2fx; %.0f draw calls and %.0f triangles per frame; the meshes take %.2f ms (%.1f us each)\n",
                    count, full, 1e3 / full, bare, 1e3 / bare, full / bare, calls, triangles, std::max(0.0, full - empty),
                    std::max(0.0, full - empty) * 1e3 / count);
        if (count == 500) fps500 = 1e3 / full;
    }
    std::printf("goal: 60 fps with 500 meshes on Mesa software GL with 2 threads: %s (%.1f fps)\n",
                fps500 >= 60 ? "met" : "NOT met", fps500);
    engine.removeSystem(window.get());
    engine.removeSystem(&input);
    engine.world().destroyAll();
    window.reset();
    return 0;
}
