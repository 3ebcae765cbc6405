// kozmik-render-demo: opens the window, builds a small lit scene in code (the same as
// content/scenes/RenderTest.json, plus a line and a particle effect), runs it for a few
// seconds and writes a screenshot. A quick look at the renderer without the game.
//
//   kozmik-render-demo [--seconds 2] [--screenshot /tmp/render-demo.png] [--at 1]
//                      [--width 1280] [--height 720] [--quality 2] [--no-vsync] [--still] [--effects]
// --still leaves the cube unturned: it then shows its top and its +X (right-hand) side.
// --effects draws the sphere half dissolved and the cube glowing.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns its object steadily (degrees per second about each axis).
class Spin : public kz::Component {
public:
    // Both spinning objects replace this default right after adding the component: the cube turns
    // at 40 degrees per second about Y, the sphere at -30.
    kz::Vec3 degreesPerSecond{0, 45, 0};
    // Scaling by the frame's time keeps the speed independent of the frame rate: at 40 degrees per
    // second, a frame of 1/60 s turns the cube by about 0.67 degrees.
    void eachFrame() override { transform().rotate(degreesPerSecond * kz::Time::deltaTime()); }
};

// Builds a new material on each call, so the cube, the sphere and the ground can differ in colour
// and gloss without changing one another.
kz::MaterialRef litMaterial(kz::Color c, float gloss) {
    auto m = std::make_shared<kz::Material>("lit");
    m->setColor("_Color", c);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// Fills the world once, before the first frame. The raw component pointers are used just for setup
// here and are not kept after the function returns.
void buildScene(kz::World& w, bool still, bool effects) {
    using namespace kz;
    GameObject& settings = w.create("RenderSettings");
    auto* rs = settings.addComponent<RenderSettings>();
    rs->skyboxMaterial = std::make_shared<Material>("skybox");
    rs->skyboxMaterial->setColor("_SkyColor", {0.12f, 0.22f, 0.48f, 1});
    rs->skyboxMaterial->setColor("_HorizonColor", {0.55f, 0.68f, 0.85f, 1});
    rs->skyboxMaterial->setColor("_GroundColor", {0.16f, 0.16f, 0.2f, 1});
    rs->ambientLight = {0.22f, 0.22f, 0.26f, 1};

    GameObject& cam = w.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 1.2f, -5});
    // Needs the position set above, since the direction to the origin depends on where the camera
    // stands. From z = -5 it looks towards +Z and slightly down, which puts +X on the right of the
    // picture.
    cam.transform().lookAt({0, 0, 0});
    auto* c = cam.addComponent<Camera>();
    c->fieldOfView = 60;

    GameObject& sun = w.create("Directional Light");
    sun.transform().setEulerAngles({50, -30, 0});
    auto* l = sun.addComponent<Light>();
    l->lightType = LightType::Directional;
    l->color = {1, 0.96f, 0.9f, 1};
    l->intensity = 1.1f;

    // Red cube on the left (-X), blue sphere on the right (+X): a mirrored picture shows at once.
    GameObject& cube = w.create("Cube");
    cube.transform().setPosition({-1.3f, 0, 0});
    // The tilt and the spin further down are both skipped for a still run, so the cube's faces
    // stay lined up with the axes.
    if (!still) cube.transform().setEulerAngles({20, 30, 0});
    auto* cr = cube.addComponent<MeshRenderer>();
    cr->mesh = Mesh::primitive("cube");
    cr->setSharedMaterial(litMaterial({0.85f, 0.2f, 0.15f, 1}, 0.4f));
    if (!still) cube.addComponent<Spin>()->degreesPerSecond = {0, 40, 0};

    GameObject& sphere = w.create("Sphere");
    sphere.transform().setPosition({1.3f, 0, 0});
    sphere.transform().setLocalScale({1.4f, 1.4f, 1.4f});
    auto* sr = sphere.addComponent<MeshRenderer>();
    sr->mesh = Mesh::primitive("sphere");
    sr->setSharedMaterial(litMaterial({0.2f, 0.4f, 0.9f, 1}, 0.7f));
    if (!still) sphere.addComponent<Spin>()->degreesPerSecond = {0, -30, 0};
    if (effects) {
        // The sphere half dissolved, the cube glowing (the "_Emission" keyword).
        auto d = std::make_shared<Material>("dissolve");
        d->setColor("_Color", {0.2f, 0.4f, 0.9f, 1});
        d->setFloat("_DissolveAmount", 0.45f);
        // Takes the place of the lit material given to the sphere above. The base colour is the
        // same blue, so the dissolve is what changes.
        sr->setSharedMaterial(d);
        // Works on the lit material assigned to the cube earlier, so this block has to come after
        // that assignment. The colour and the keyword are set together for the glow.
        cr->material().setColor("_EmissionColor", {0.5f, 0.35f, 0, 1});
        cr->material().enableKeyword("_Emission");
    }

    GameObject& ground = w.create("Ground");
    ground.transform().setPosition({0, -1, 0});
    ground.transform().setLocalScale({0.6f, 1, 0.6f});
    auto* gr = ground.addComponent<MeshRenderer>();
    gr->mesh = Mesh::primitive("plane");
    gr->setSharedMaterial(litMaterial({0.55f, 0.55f, 0.5f, 1}, 0.1f));

    GameObject& line = w.create("Beam");
    auto* lr = line.addComponent<LineRenderer>();
    // At z = 1 the line lies behind the centres of the cube and sphere as the camera sees them,
    // and its middle point is raised to form a shallow peak.
    lr->positions = {{-2.5f, 1.4f, 1}, {0, 1.9f, 1}, {2.5f, 1.4f, 1}};
    lr->setWidth(0.06f, 0.02f);
    lr->setColors({1, 0.9f, 0.2f, 1}, {1, 0.3f, 0.1f, 1});

    GameObject& sparks = w.create("Sparks");
    // Just above the ground plane at y = -1, and nearer to the camera than the cube and sphere
    // centres.
    sparks.transform().setPosition({0, -0.9f, -0.5f});
    sparks.transform().setEulerAngles({-90, 0, 0});  // emit upwards
    auto* ps = sparks.addComponent<ParticleSystem>();
    ps->startSpeed = {1.5f, 2.5f};
    ps->startLifetime = {0.6f, 1.2f};
    ps->startSize = {0.08f, 0.16f};
    // With lifetimes of 0.6 to 1.2 s, 60 particles a second settle at roughly 54 alive at once (60
    // * 0.9 on average).
    ps->rateOverTime = 60;
    ps->gravityModifier = 0.3f;
    ps->startColor = {1, 0.6f, 0.2f, 1};
    // The end alpha of 0 lets the sparks fade out instead of vanishing abruptly.
    ps->colorOverLifetimeEnd = {1, 0.2f, 0.05f, 0};
    ps->shapeAngle = 15;
    ps->shapeRadius = 0.1f;
}

}  // namespace

KZ_REGISTER_COMPONENT(Spin);

int main(int argc, char** argv) {
    double seconds = 2, at = 1;
    std::string shot = "/tmp/render-demo.png";
    kz::WindowOptions opt;
    opt.title = "Kozmik render demo";
    int quality = kz::QualitySettings::kDefaultLevel;
    bool still = false, effects = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the value after the current option. It captures i by reference and advances it, so
        // the loop does not read the value as an option: for "--seconds 3", i moves from 1 to 2
        // here and the loop goes on at 3. A missing value ends the program with status 2, as an
        // unknown option does.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seconds") seconds = std::atof(next().c_str());
        else if (a == "--screenshot") shot = next();
        else if (a == "--at") at = std::atof(next().c_str());
        else if (a == "--width") opt.width = std::atoi(next().c_str());
        else if (a == "--height") opt.height = std::atoi(next().c_str());
        else if (a == "--quality") quality = std::atoi(next().c_str());
        else if (a == "--no-vsync") opt.vsync = false;
        else if (a == "--still") still = true;
        else if (a == "--effects") effects = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }

    kz::Engine engine;
    kz::QualitySettings::setQualityLevel(quality);
    kz::InputSystem input;
    engine.addSystem(&input);
    std::string error;
    auto window = kz::Window::open(opt, error);
    if (!window) {
        kz::log::error("render demo: {}", error);
        return 1;
    }
    // The engine gets a plain pointer while the unique owner stays here, so the window must be
    // taken out of the engine before it is destroyed.
    engine.addSystem(window.get());
    buildScene(engine.world(), still, effects);
    if (!shot.empty()) window->requestScreenshot(shot, at);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // No frame has been measured yet, so the first one is given a nominal 1/60 s; later frames use
    // the measured time of the one before.
    double dt = 1.0 / 60;
    long long frames = 0;
    // The limit is compared with the engine's unscaled time, not with the clock read below, so the
    // run lasts for the time the frames have added up to.
    while (!engine.quitRequested() && engine.time().unscaledTime < seconds) {
        engine.frame(dt);
        ++frames;
        auto now = Clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Checked after the frame; the request is seen by the loop condition, so no further frame
        // runs.
        if (kz::Input::getKeyDown(kz::Key::Escape)) engine.requestQuit();
    }
    kz::log::info("render demo: {} frames in {:.2f} s", frames, engine.time().unscaledTime);
    engine.removeSystem(window.get());
    // Has to be read while the window still exists. It is true if the run stopped too early, for
    // example with --seconds 1 --at 3 or after an early Escape, and then the exit status is 1 so
    // that a script notices the missing picture.
    const bool missed = window->screenshotPending();
    window.reset();
    if (missed) {
        kz::log::error("render demo: the run ended before the screenshot time");
        return 1;
    }
    return 0;
}
