#pragma once
// The program's window (SDL2) with its OpenGL renderer, as one engine system:
//   pollInput  — SDL events into kz::Input (keys, mouse in bottom-left-origin pixels, wheel,
//                touches, game controller) and Screen's size; closing the window asks the
//                engine to quit. F11 toggles fullscreen.
//   render     — draws every enabled camera's view of the scene.
//   endOfFrame — draws the overlay, takes a requested screenshot, swaps and paces the frame.
// Add it to the engine after the InputSystem (whose poll starts the input frame), or register
// pumpEvents() as one of the InputSystem's sources (events are pumped once a frame either way),
// and remove it from the engine before it is destroyed. Without a window (headless) every render component still exists and
// keeps its state; Window::isHeadless() is the one way to tell.
#include "platform/core/Engine.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kz {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Kozmik";
};

class GLBackend;

class Window : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::Render; }
    // Opens the window and its GL context (GL 3.3 core, else GLES 3.0; the environment
    // variable KOZMIK_GL=es tries GLES 3.0 first). Null with a message when there is no
    // display or no suitable GL.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True while no window is open.
    static bool isHeadless();
    static Window* current();

    void pollInput() override;
    void render() override;
    void endOfFrame() override;

    // Writes a PNG of the first frame drawn at or after that unscaled time, so a screen where
    // the game stands still (time scale 0) can be captured too. Requests queue up, each taken
    // once; screenshotTaken() tells when one has been written.
    void requestScreenshot(std::filesystem::path file, double atUnscaledTime = 0);
    bool screenshotPending() const { return !screenshots_.empty(); }
    bool screenshotTaken() const { return screenshotsTaken_ > 0; }
    // The pixels of the last frame drawn (rows bottom-up, RGBA8), read back on request.
    bool readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    bool fullscreen() const;
    void setFullscreen(bool on);
    bool vsyncActive() const { return vsyncWorks_; }
    bool usesGles() const { return gles_; }

    // Pumps this frame's events into kz::Input (at most once a frame; the poll step calls it).
    void pumpEvents();

private:
    Window() = default;
    struct Impl;
    void handleEvent(const void* sdlEvent);
    void refreshSize();
    void pace();

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<GLBackend> gl_;
    int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;
    bool gles_ = false;
    bool vsyncRequested_ = false, vsyncWorks_ = false;
    struct Shot {
        std::filesystem::path file;
        double at;
    };
    std::vector<Shot> screenshots_;  // by time
    int screenshotsTaken_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace kz
