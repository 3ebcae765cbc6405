/*
 * Opens the one SDL window with its OpenGL context, turns SDL events into Input state, and
 * finishes each frame with the overlay, due screenshots, the swap and a wait. Impl holds the SDL
 * handles and what must carry over between frames, such as fingers, pads and pacing times.
 * Positions reach Input in drawable pixels with y pointing up, whereas SDL reports them from the
 * top. render() has to come before endOfFrame(), which captures and shows what was drawn. The
 * overlay calls at the end pass through to the current backend.
 */
#include "platform/render/Window.h"

#include "platform/core/AppFocus.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Overlay.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace kz {

namespace {
// Set once open() has fully succeeded and cleared by the destructor, so isHeadless() also holds
// while a window is still being opened.
Window* currentWindow = nullptr;
using Clock = std::chrono::steady_clock;

// The three ranges rely on Key listing letters, digits and function keys in the same unbroken
// order as SDL: SDLK_c is 2 past SDLK_a, so it becomes Key::A + 2. The phone's back button counts
// as Escape, and an unlisted key gives Key::None.
Key keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        default: return Key::None;
    }
}

// The order differs from SDL's, which puts the middle button before the right one; here right is 1
// and middle is 2. An unknown button gives -1.
int mouseButtonOf(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// The pad's controls by SDL's own names, which the input settings use too.
std::optional<PadAxis> padAxisOf(SDL_GameControllerAxis a) {
    const char* name = SDL_GameControllerGetStringForAxis(a);
    return name ? padAxisFromName(name) : std::nullopt;
}

std::optional<PadButton> padButtonOf(Uint8 b) {
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
    return name ? padButtonFromName(name) : std::nullopt;
}

// The instance id stays with a pad while it is connected, and it is what button and removal events
// carry.
SDL_JoystickID padId(SDL_GameController* p) { return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)); }
}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // These two record which subsystems were started, so that the destructor shuts down just
    // those.
    bool sdlVideo = false;
    bool sdlPad = false;
    std::vector<SDL_GameController*> pads;
    struct Finger {
        SDL_FingerID sdlId;
        // A small number given out on touch-down, separate from SDL's own finger id, which is used
        // only to match later events.
        int id;
        Vec2 position, delta;
        Touch::Phase phase;
    };
    std::vector<Finger> fingers;
    // True while the last list sent to Input had fingers in it, so that one empty list follows
    // when the last finger is gone.
    bool hadTouches = false;
    // SDL's axis of each PadAxis (SDL_CONTROLLER_AXIS_INVALID where SDL has none).
    SDL_GameControllerAxis padAxes[kPadAxisCount];
    bool cursorVisible = true, cursorLocked = false;
    // lastSwap measures the time between swaps for the vsync check; nextFrame is the time the
    // sleep in pace() aims for.
    Clock::time_point lastSwap = Clock::now(), nextFrame = Clock::now();
    int fastSwaps = 0;
    // The engine frame whose events were last read, or -1 when none was.
    long long pumpedFrame = -1;
};

bool Window::isHeadless() { return currentWindow == nullptr; }
Window* Window::current() { return currentWindow; }

// Each early return destroys the half-built window, and its destructor undoes only what Impl
// records as done. Judge success by the returned pointer: error may still hold the first attempt's
// message when the second one worked.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    if (currentWindow) {
        error = "a window is already open";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    Impl& im = *w->impl_;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a window: ") + SDL_GetError();
        return nullptr;
    }
    im.sdlVideo = true;
    // A missing controller subsystem is only a warning; the window opens without pads.
    im.sdlPad = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!im.sdlPad) log::warning("Game controllers are not available: {}", SDL_GetError());
    // Builds the reverse table, from our axis to SDL's, since pumpEvents() walks our axes. An axis
    // that SDL does not name stays invalid and reads as 0.
    for (int a = 0; a < kPadAxisCount; ++a) im.padAxes[a] = SDL_CONTROLLER_AXIS_INVALID;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (auto ours = padAxisOf(static_cast<SDL_GameControllerAxis>(a)))
            im.padAxes[static_cast<int>(*ours)] = static_cast<SDL_GameControllerAxis>(a);

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // GL 3.3 core first; GLES 3.0 where desktop GL is missing (EGL-only drivers, phones).
    // KOZMIK_GL=es asks for GLES first (to check the shaders against the phones' dialect).
    const char* want = std::getenv("KOZMIK_GL");
    const bool esFirst = want && std::string_view(want) == "es";
    for (int attempt = 0; attempt < 2 && !im.context; ++attempt) {
        // By default attempt 0 gives desktop GL and attempt 1 gives ES; esFirst swaps the two.
        const bool gles = (attempt == 1) != esFirst;
        // SDL applies these attributes when it creates the window, so they are set before it, and
        // each attempt needs a window of its own.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        im.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, o.width), std::max(1, o.height), flags);
        if (!im.window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            continue;
        }
        im.context = SDL_GL_CreateContext(im.window);
        if (!im.context) {
            error = std::string("no OpenGL ") + (gles ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
            SDL_DestroyWindow(im.window);
            // Cleared so that neither the next attempt nor the destructor works with the destroyed
            // window.
            im.window = nullptr;
            continue;
        }
        w->gles_ = gles;
    }
    if (!im.context) return nullptr;
    SDL_GL_MakeCurrent(im.window, im.context);
    w->vsyncRequested_ = o.vsync;
    // If the driver refuses the interval, vsyncWorks_ stays false and pace() sleeps between frames
    // instead.
    w->vsyncWorks_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);

    w->gl_ = std::make_unique<GLBackend>();
    if (!w->gl_->init(w->gles_, error)) {
        error = "renderer: " + error;
        return nullptr;  // the destructor closes what was opened
    }
    // Published only after the backend works, so no one gets a window that cannot draw.
    currentWindow = w.get();
    w->refreshSize();
    log::info("Window {}x{} (drawable {}x{}), {} {}", w->windowW_, w->windowH_, w->drawableW_, w->drawableH_,
              w->gles_ ? "OpenGL ES" : "OpenGL", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return w;
}

// Tears down in the reverse order of open(): GL objects, pads, context, window, then the SDL
// subsystems. Each step is guarded, as open() may have stopped at any point.
Window::~Window() {
    for (const Shot& s : screenshots_)
        log::warning("Screenshot {} not taken: the run ended before {} s", s.file.string(), s.at);
    // A window that failed to open was never made current, hence the comparison.
    if (currentWindow == this) currentWindow = nullptr;
    if (!impl_) return;
    if (impl_->context && impl_->window) SDL_GL_MakeCurrent(impl_->window, impl_->context);
    gl_.reset();  // GL objects go while the context is current
    for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
    Input::releasePad();
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->sdlPad) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (impl_->sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On a high-density display the two sizes differ, for example a window of 800 x 600 with a
// drawable of 1600 x 1200. Screen gets the drawable size, the same units the mouse and touch
// positions use.
void Window::refreshSize() {
    SDL_GetWindowSize(impl_->window, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(impl_->window, &drawableW_, &drawableH_);
    Screen::setSize(drawableW_, drawableH_);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warning("Fullscreen switch failed: {}", SDL_GetError());
    // Takes the new size at once instead of waiting for the resize event of a later pump.
    refreshSize();
}

void Window::pollInput() { pumpEvents(); }

void Window::pumpEvents() {
    Impl& im = *impl_;
    // Once a frame, whether it runs from the poll step or as an InputSystem source.
    const long long frame = Engine::exists() ? Engine::current().time().frameCount : -1;
    // Without an engine the frame is -1 and the test never holds, so each call reads events.
    if (frame >= 0 && frame == im.pumpedFrame) return;
    im.pumpedFrame = frame;
    // Touches: last frame's lifted fingers go, the rest start the frame at rest.
    std::erase_if(im.fingers, [](const Impl::Finger& f) { return f.phase == Touch::Phase::Ended; });
    for (auto& f : im.fingers) {
        f.phase = Touch::Phase::Stationary;
        // Motion adds up within a frame, so the delta has to start from zero before the events are
        // handled.
        f.delta = Vec2(0);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(&e);

    // Cursor state asked for by game code.
    if (Input::cursorVisible() != im.cursorVisible) {
        // SDL is called only when the wanted state differs from the one last applied.
        im.cursorVisible = Input::cursorVisible();
        SDL_ShowCursor(im.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    }
    if (Input::cursorLocked() != im.cursorLocked) {
        im.cursorLocked = Input::cursorLocked();
        SDL_SetRelativeMouseMode(im.cursorLocked ? SDL_TRUE : SDL_FALSE);
    }

    // Game controller: the first pad's sticks and triggers as they are (buttons come as events);
    // the input settings decide what they move.
    for (int a = 0; a < kPadAxisCount; ++a) {
        // Stays 0 without a pad, so a stick held while its pad is unplugged does not keep its last
        // value. A raw reading of 32767 becomes 1.
        float v = 0;
        if (!im.pads.empty() && im.padAxes[a] != SDL_CONTROLLER_AXIS_INVALID)
            v = static_cast<float>(SDL_GameControllerGetAxis(im.pads.front(), im.padAxes[a])) / 32767.f;
        Input::setPadAxis(static_cast<PadAxis>(a), v);
    }

    if (!im.fingers.empty() || im.hadTouches) {
        std::vector<Touch> touches;
        touches.reserve(im.fingers.size());
        for (const auto& f : im.fingers) touches.push_back({f.id, f.position, f.delta, f.phase});
        Input::setTouches(std::move(touches));
        im.hadTouches = !im.fingers.empty();
    }
}

// Handles one event from pumpEvents(). Mouse and finger positions are converted here, and quit
// requests only ask the engine to stop; the window itself stays open.
void Window::handleEvent(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    Impl& im = *impl_;
    // Mouse events come in window units. With an 800 x 600 window and a 1600 x 1200 drawable both
    // factors are 2, so the point (100, 50) becomes (200, 1200 - 100) = (200, 1100). A zero size
    // falls back to 1 to avoid dividing by it.
    const float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / windowW_ : 1.f;
    const float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / windowH_ : 1.f;
    switch (e.type) {
        case SDL_QUIT:
            if (Engine::exists()) Engine::current().requestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                if (Engine::exists()) Engine::current().requestQuit();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                refreshSize();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                appfocus::windowReported(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                appfocus::windowReported(true);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Key repeat is skipped, or holding F11 would keep switching back and forth. The key
            // still goes on to Input.
            if (down && !e.key.repeat && e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen());
            Input::setKey(keyOf(e.key.keysym.sym), down);
            break;
        }
        case SDL_MOUSEMOTION:
            // A finger also arrives as a mouse made up from it: it is read as the touch it is,
            // so a tap on a HUD button is not also a mouse that steers.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::setMousePosition({e.motion.x * sx, drawableH_ - e.motion.y * sy});
            // Only the sign of y is flipped, because a movement has no origin to measure from.
            Input::addMouseDelta({e.motion.xrel * sx, -e.motion.yrel * sy});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Input::setMousePosition({e.button.x * sx, drawableH_ - e.button.y * sy});
            Input::setMouseButton(mouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY;
            // With flipped scrolling SDL reports the opposite sign, so this restores the usual
            // direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            Input::addScroll(y * 0.1f);  // one notch = 0.1, as "Mouse ScrollWheel" reads elsewhere
            break;
        }
        case SDL_FINGERDOWN: {
            // Takes the lowest free number: with 0 and 2 in use the new finger gets 1. A finger
            // lifted in this pump keeps its number until the next one removes it.
            int id = 0;
            while (std::any_of(im.fingers.begin(), im.fingers.end(), [id](const Impl::Finger& f) { return f.id == id; })) ++id;
            // SDL gives finger positions as fractions of the window from the top, so y = 0.25 on a
            // drawable 1000 high becomes 750.
            im.fingers.push_back({e.tfinger.fingerId, id, {e.tfinger.x * drawableW_, (1 - e.tfinger.y) * drawableH_},
                                  Vec2(0), Touch::Phase::Began});
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            for (auto& f : im.fingers) {
                if (f.sdlId != e.tfinger.fingerId) continue;
                const Vec2 p{e.tfinger.x * drawableW_, (1 - e.tfinger.y) * drawableH_};
                // Several motions in one frame add up: from 100 to 110 and then 130 gives a delta
                // of 30.
                f.delta += p - f.position;
                f.position = p;
                // A lift overrides the other phases, while a finger that lands and moves in the
                // same frame stays Began.
                if (e.type == SDL_FINGERUP) f.phase = Touch::Phase::Ended;
                else if (f.phase != Touch::Phase::Began) f.phase = Touch::Phase::Moved;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here SDL passes a device index, whereas the removal event below carries an instance
            // id.
            if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) {
                im.pads.push_back(p);
                log::info("Game controller connected: {}", SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "?");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Must run before the erase, while front() is still the removed pad. The next pad in
            // the list, if there is one, then takes over as the first.
            if (!im.pads.empty() && padId(im.pads.front()) == e.cdevice.which) Input::releasePad();
            std::erase_if(im.pads, [&](SDL_GameController* p) {
                if (padId(p) != e.cdevice.which) return false;
                SDL_GameControllerClose(p);
                return true;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The first pad's buttons, by name; the input settings bind them.
            if (!im.pads.empty() && padId(im.pads.front()) == e.cbutton.which)
                if (auto b = padButtonOf(e.cbutton.button)) Input::setPadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
}

void Window::render() {
    // Asks for the size again so that the frame is drawn at the drawable's present size.
    refreshSize();
    gl_->renderFrame(drawableW_, drawableH_);
}

bool Window::readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = drawableW_;
    height = drawableH_;
    return gl_->readPixels(width, height, rgba);
}

void Window::requestScreenshot(std::filesystem::path file, double atUnscaledTime) {
    // Keeps the list sorted by time, which lets endOfFrame() look only at its front. Requests for
    // the same time stay in the order they were made.
    auto at = std::upper_bound(screenshots_.begin(), screenshots_.end(), atUnscaledTime,
                               [](double t, const Shot& s) { return t < s.at; });
    screenshots_.insert(at, Shot{std::move(file), atUnscaledTime});
}

void Window::endOfFrame() {
    // The overlay is drawn before the read-back so that screenshots include it. The read-back
    // comes before the swap, after which the back buffer's contents are undefined.
    gl_->flushOverlay(drawableW_, drawableH_);
    // Without an engine there is no clock, and the huge value makes every waiting request due.
    const double now = Engine::exists() ? Engine::current().time().unscaledTime : 1e300;
    // One frame answers every request that is due (a slow frame may pass several times).
    bool read = false;
    // The small tolerance absorbs rounding in the summed time: a request for 2 s is taken at
    // 1.99999995 s.
    while (!screenshots_.empty() && now + 1e-7 >= screenshots_.front().at) {
        const Shot shot = std::move(screenshots_.front());
        // Removed before the attempt, so a failed screenshot is logged once and not tried again on
        // later frames.
        screenshots_.erase(screenshots_.begin());
        int w = 0, h = 0;
        std::string err;
        if (!read && !readFrame(pixels_, w, h)) {
            log::error("Screenshot: cannot read the frame back");
            continue;
        }
        // From here on pixels_ holds this frame, and further due requests write the same pixels to
        // their own files.
        read = true;
        w = drawableW_;
        h = drawableH_;
        if (!writePng(shot.file, w, h, pixels_, err)) {
            log::error("Screenshot: {}", err);
        } else {
            ++screenshotsTaken_;
            log::info("Screenshot written to {} at {:.3f} s", shot.file.string(), now);
        }
    }
    SDL_GL_SwapWindow(impl_->window);
    pace();
}

// Holds the frame rate after a swap. While vsync works the swap itself does the waiting and this
// only checks that it does; otherwise it sleeps until the next deadline.
void Window::pace() {
    Impl& im = *impl_;
    const auto now = Clock::now();
    const double since = std::chrono::duration<double>(now - im.lastSwap).count();
    im.lastSwap = now;
    // A swap interval that is accepted but never waits (virtual displays) counts as no vsync.
    if (vsyncWorks_) {
        // Counts swaps in a row that came less than 4 ms after the previous one. One slower swap
        // resets the count, and the 31st quick one in a row turns vsync pacing off.
        im.fastSwaps = since < 0.004 ? im.fastSwaps + 1 : 0;
        if (im.fastSwaps > 30) {
            vsyncWorks_ = false;
            log::info("Vsync does not hold the frame here; pacing to the target frame rate instead");
        }
        if (vsyncWorks_) return;
    }
    // A target of 0 or less means 60 frames a second, a step of about 16.7 ms.
    const int fps = Engine::exists() && Engine::current().time().targetFrameRate > 0 ? Engine::current().time().targetFrameRate : 60;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // The deadline moves on from the previous deadline, not from now, so a late wake-up does not
    // add up. With a 10 ms step and a deadline of 100, waking at 103 still aims for 110.
    im.nextFrame += step;
    // Without this, a long stall would be followed by a burst of frames with no sleep while the
    // deadlines caught up. It also sets the deadline when sleeping takes over from vsync.
    if (im.nextFrame < now - step) im.nextFrame = now;  // fell behind: start again from now
    std::this_thread::sleep_until(im.nextFrame);
    im.lastSwap = Clock::now();
}

void OverlayPainter::drawTexture(const Vec4& rect, const Texture* texture, const Color& tint, const Vec4& uv) {
    // Without a backend the quad is dropped, so overlay code can run headless unchanged.
    if (GLBackend* b = GLBackend::current()) b->queueOverlayQuad(rect, texture, tint, uv);
}

void OverlayPainter::drawTriangle(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& uv0, const Vec2& uv1,
                                  const Vec2& uv2, const Texture* texture, const Color& tint) {
    if (GLBackend* b = GLBackend::current()) {
        // The backend takes the corners and their texture coordinates as arrays, matched by index.
        const Vec2 p[3] = {p0, p1, p2}, uv[3] = {uv0, uv1, uv2};
        b->queueOverlayTriangle(p, uv, texture, tint);
    }
}

bool OverlayPainter::active() { return GLBackend::current() != nullptr; }

}  // namespace kz
