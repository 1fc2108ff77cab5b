#include "platform/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"
#include "platform/render/frame_meter.h"
#include "platform/render/gl_util.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/input_mapper.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/text_cache.h"
#include "platform/render/ui_renderer.h"
#include "platform/store/file_cache.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_hit.h"

namespace rl {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrameTime = std::chrono::microseconds(16667);
constexpr const char* kFullscreenKey = "Fullscreen";

std::optional<Key> KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_0:
        case SDLK_KP_0:
            return Key::Num0;
        case SDLK_1:
        case SDLK_KP_1:
            return Key::Num1;
        case SDLK_2:
        case SDLK_KP_2:
            return Key::Num2;
        case SDLK_3:
        case SDLK_KP_3:
            return Key::Num3;
        case SDLK_4:
        case SDLK_KP_4:
            return Key::Num4;
        case SDLK_5:
        case SDLK_KP_5:
            return Key::Num5;
        case SDLK_n:
            return Key::N;
        case SDLK_c:
            return Key::C;
        case SDLK_a:
            return Key::A;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F4:
            return Key::F4;
        default:
            return std::nullopt;
    }
}

std::optional<InputMapper::PadButton> PadOf(Uint8 b) {
    using P = InputMapper::PadButton;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return P::A;
        case SDL_CONTROLLER_BUTTON_B:
            return P::B;
        case SDL_CONTROLLER_BUTTON_START:
            return P::Start;
        // The shoulders and the D-pad shift: up or right one gear up, down or left one down.
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return P::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return P::LeftShoulder;
        default:
            return std::nullopt;
    }
}

bool DriverRequested() {
    const char* d = SDL_getenv("SDL_VIDEODRIVER");
    return d && *d;
}

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

float Ms(Clock::duration d) {
    return std::chrono::duration<float, std::milli>(d).count();
}

// To `per` steps of one (10: tenths), so that the trace prints it short.
double Round(double v, double per) {
    return std::round(v * per) / per;
}

std::string GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// The driver's own time for a frame's drawing, from timer queries read a few frames later, so
// that asking never waits for the driver.
class GpuTimer {
public:
    ~GpuTimer() { Release(); }
    // Deletes the queries; the window does so while its context is still current (a GL call
    // without one has no entry point to go to).
    void Release() {
        if (queries_[0]) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
        queries_ = {};
    }
    void Init() {
        GLint bits = 0;
        glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
        if (bits <= 0) return;
        glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
        ok_ = true;
    }
    void Begin() {
        if (!ok_) return;
        // The query about to be reused: its result if it has come, else it is given up.
        const GLuint q = queries_[next_];
        if (used_[next_]) {
            GLint ready = 0;
            glGetQueryObjectiv(q, GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready) {
                GLuint64 ns = 0;
                glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
                // Some drivers start their first query's clock at zero: a span longer than any
                // frame could take is no measurement.
                const double ms = static_cast<double>(ns) / 1e6;
                if (ms < 10000) last_ = static_cast<float>(ms);
            }
        }
        glBeginQuery(GL_TIME_ELAPSED, q);
        used_[next_] = true;
    }
    void End() {
        if (!ok_) return;
        glEndQuery(GL_TIME_ELAPSED);
        next_ = (next_ + 1) % queries_.size();
    }
    float last() const { return last_; }  // below 0: none yet, or none from this driver

private:
    std::array<GLuint, 4> queries_{};
    std::array<bool, 4> used_{};
    std::size_t next_ = 0;
    bool ok_ = false;
    float last_ = -1;
};

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool vsync = false;  // the driver accepted a swap interval of 1
    // Whether the present really waits for the display (see PresentPacing); whenever it does not,
    // the window holds the frame rate at 60 itself.
    PresentPacing pacing;
    bool padsLooked = false;
    Clock::time_point lastSwap{};
    Clock::duration slept{};  // the window's own wait after the last present
    std::string driver;       // vendor, renderer and version of the GL driver
    std::unique_ptr<FileCache> shaderCache;
    bool cacheLooked = false;
    GpuTimer gpu;
    FrameMeter meter;
    AdaptiveScale adaptive;
    Quality quality = Quality::High;
    Clock::time_point frameStart = Clock::now();
    // The start: Open called, the GL context made, the renderers ready, the first frame's drawing begun.
    Clock::time_point opened, contextMade, rendererReady, firstDraw;
    std::int64_t frames = 0;
    std::vector<std::string> overlay;
    double overlayAt = -1;
    // Fences of the frames presented and not yet drawn by the driver, oldest first.
    std::deque<GLsync> inFlight;
    WindowOptions options;
    std::unique_ptr<gfx::TextCache> text;
    std::unique_ptr<gfx::SceneRenderer> scene;
    std::unique_ptr<gfx::UiRenderer> ui;
    std::unique_ptr<InputMapper> mapper;
    Engine* mapperEngine = nullptr;
    Clock::time_point lastPresent = Clock::now();

    ~Impl() {
        Haptics::CloseAllPads();
        // The renderers' GL objects go while their context is still current.
        ui.reset();
        scene.reset();
        text.reset();
        gfx::SetProgramBinaryCache(nullptr, {});
        shaderCache.reset();
        for (GLsync f : inFlight) glDeleteSync(f);
        gpu.Release();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    Vec2 Size() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    InputMapper& Mapper(Engine& engine) {
        if (!mapper || mapperEngine != &engine) {
            mapper = std::make_unique<InputMapper>(
                engine.input(), [](Vec2 p, Vec2 s) { return UiHit::Pick(p, s); }, options.command);
            mapperEngine = &engine;
        }
        return *mapper;
    }

    // A pointer position in window coordinates as a screen point of the drawable.
    Vec2 ScreenPoint(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        Vec2 s = Size();
        Vec2 px{static_cast<float>(x) * s.x / static_cast<float>(std::max(ww, 1)),
                static_cast<float>(y) * s.y / static_cast<float>(std::max(wh, 1))};
        return UiHit::FromWindow(px, s);
    }

    void Handle(const SDL_Event& ev, InputMapper& in, bool& open) {
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in.Focus(true);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.Focus(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    in.MouseDown(ScreenPoint(ev.button.x, ev.button.y), Size());
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT) in.MouseUp();
                break;
            case SDL_MOUSEWHEEL: {
                // Notches, positive away from the player, whatever the system's scrolling direction.
                const float y = static_cast<float>(ev.wheel.y) *
                                (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                if (y != 0) in.Wheel(y);
                break;
            }
            case SDL_MOUSEMOTION:
                // Axis y points up, like the screen's.
                if (ev.motion.state & SDL_BUTTON_LMASK)
                    in.MouseMove({static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel)});
                break;
            case SDL_TEXTINPUT:
                in.TextInput(ev.text.text);
                break;
            case SDL_KEYDOWN:
                if (IsFullscreenKey(ev.key.keysym.sym, ev.key.keysym.mod)) {
                    if (!ev.key.repeat) SetFullscreen(!fullscreen);
                    break;
                }
                if (InputMapper::Typing()) {
                    // Keys type while a field has the focus; Enter and Escape end the typing.
                    const SDL_Keycode k = ev.key.keysym.sym;
                    if (k == SDLK_BACKSPACE) in.Backspace();
                    if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) in.EndTyping();
                    break;
                }
                if (ev.key.keysym.sym == SDLK_F3) {
                    if (!ev.key.repeat) FrameOverlay::SetShown(!FrameOverlay::shown());
                    break;
                }
                if (!ev.key.repeat)
                    if (auto k = KeyOf(ev.key.keysym.sym)) in.KeyDown(*k);
                break;
            case SDL_KEYUP:
                if (auto k = KeyOf(ev.key.keysym.sym)) in.KeyUp(*k);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                Haptics::PadAdded(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                Haptics::PadRemoved(ev.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (auto b = PadOf(ev.cbutton.button)) in.Pad(*b);
                break;
            default:
                break;
        }
    }

    bool fullscreen = false;
    bool fullscreenLooked = false;  // the profile's choice taken up

    void SetFullscreen(bool on) {
        const bool ok = SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
        fullscreen = on;
        PlayerPrefs::SetString(kFullscreenKey, on ? "On" : "Off");
        Trace::Emit("fullscreen", {{"on", on}, {"ok", ok}});
    }

    // The profile is open from the first frame on (the window opens before it).
    void LookAtFullscreen() {
        if (fullscreenLooked || !Store::Current()) return;
        fullscreenLooked = true;
        if (PlayerPrefs::GetString(kFullscreenKey) == "On") SetFullscreen(true);
    }

    // The program binaries live beside the profile (none for a store in memory).
    void OpenShaderCache() {
        if (cacheLooked) return;
        cacheLooked = true;
        Store* store = Store::Current();
        if (!store || store->Path().empty()) return;
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0) return;
        shaderCache = std::make_unique<FileCache>(store->Path().parent_path() / "shaders");
        gfx::SetProgramBinaryCache(shaderCache.get(), driver);
    }

    void Draw(Engine& engine) {
        OpenShaderCache();
        Vec2 s = Size();
        gpu.Begin();
        scene->Draw(engine, static_cast<int>(s.x), static_cast<int>(s.y), *text);
        ui->Draw(s, *text);
        if (FrameOverlay::shown()) ui->DrawPanel(s, *text, overlay);
        gpu.End();
    }

    double uploadMax = 0;  // the longest a frame of this second spent uploading pictures

    // The spacing of the last presents, the window's own wait taken out.
    void JudgePacing(Clock::time_point swapped) {
        if (!vsync) return;
        if (lastSwap != Clock::time_point{}) pacing.Presented(Ms(swapped - lastSwap - slept));
        lastSwap = swapped;
    }

    // A driver that draws after the present (a software one, or a graphics card's queue) may be
    // handed frames faster than it draws them; the frames queue up, and with them the delay between
    // a tap and its picture and the memory they hold. At most kMaxInFlight frames are left to it
    // (one: the frame just presented, drawn while the next one is worked out): the window waits for
    // the oldest beyond that, so the frame times are what the driver keeps up with.
    static constexpr std::size_t kMaxInFlight = 1;
    void Bound() {
        inFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        while (inFlight.size() > kMaxInFlight) {
            glClientWaitSync(inFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
            glDeleteSync(inFlight.front());
            inFlight.pop_front();
        }
    }

    // Books the frame that just presented: the overlay's lines, the `frame` event of each second
    // and the render scale of the next frames.
    void Measure(Clock::time_point presented, Clock::time_point beforeSwap) {
        const float frameMs = Ms(presented - frameStart), cpuMs = Ms(beforeSwap - frameStart);
        const double now = Seconds(presented);
        if (frames++ == 0) {  // the first frame is the start
            Trace::Emit("startup", {{"window", Round(Ms(contextMade - opened), 10)},
                                    {"renderer", Round(Ms(rendererReady - contextMade), 10)},
                                    {"load", Round(Ms(firstDraw - rendererReady), 10)},
                                    {"draw", Round(Ms(presented - firstDraw), 10)},
                                    {"total", Round(Ms(presented - opened), 10)}});
            return;
        }
        const float gpuMs = gpu.last();
        meter.Add(now, {.frameMs = frameMs, .cpuMs = cpuMs, .gpuMs = gpuMs});
        // A frame that missed two refreshes, named by itself: what a page's first frame cost.
        if (frameMs > 2 * FrameMeter::kBudgetMs) Trace::Emit("slowframe", {{"ms", Round(frameMs, 10)}});

        const Quality q = GraphicsQuality::Current();
        if (q != quality) {
            quality = q;
            adaptive.Reset();
        }
        // With vsync the present waits for the display: a frame only misses when it missed a
        // refresh, and otherwise its load is its own work.
        float load = frameMs;
        if (pacing.paced() && frameMs < FrameMeter::kBudgetMs * 1.5f)
            load = gpuMs >= 0 ? std::max(cpuMs, gpuMs) : cpuMs;
        GraphicsQuality::SetRenderScale(adaptive.Next(load, GraphicsQuality::Level(q).minScale));

        uploadMax = std::max(uploadMax, ui->UploadMs());
        if (auto f = meter.SecondDue(now)) {
            Trace::Emit("frame", {{"fps", Round(f->fps, 10)},
                                  {"p50", Round(f->p50, 100)},
                                  {"p99", Round(f->p99, 100)},
                                  {"max", Round(f->max, 100)},
                                  {"quality", GraphicsQuality::Name(q)},
                                  {"scale", Round(GraphicsQuality::RenderScale(), 100)},
                                  {"upload", Round(static_cast<float>(uploadMax), 100)}});
            uploadMax = 0;
        }
        if (FrameOverlay::shown() && now - overlayAt >= 0.25) {
            overlayAt = now;
            const FrameMeter::Figures f = meter.Recent(now, 5);
            char a[96], b[96], c[96];
            std::snprintf(a, sizeof a, "%.0f fps \u00b7 p99 %.1f ms over 5 s", f.fps, f.p99);
            std::snprintf(b, sizeof b, "quality %s \u00b7 scale %.0f%%",
                          std::string(GraphicsQuality::Name(q)).c_str(),
                          GraphicsQuality::RenderScale() * 100);
            if (f.gpu >= 0)
                std::snprintf(c, sizeof c, "cpu %.1f ms \u00b7 gpu %.1f ms", f.cpu, f.gpu);
            else
                std::snprintf(c, sizeof c, "cpu %.1f ms \u00b7 gpu not reported", f.cpu);
            overlay = {a, b, c};
        }
    }
};

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    const auto opened = Clock::now();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!options.allowOffscreen && !DriverRequested()) {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            error =
                "no display: no window system to show the game in; run with --headless, or set "
                "SDL_VIDEODRIVER=offscreen to draw without one";
            return nullptr;
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A depth buffer lets the levels without a grading pass draw the 3D view straight into the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl) {
        error = std::string("no display: no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    impl->opened = opened;
    impl->contextMade = Clock::now();
    impl->vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    const std::string renderer = GlString(GL_RENDERER);
    impl->driver = GlString(GL_VENDOR) + " / " + renderer + " / " + GlString(GL_VERSION);
    GraphicsQuality::SetRendererPick(GraphicsQuality::IsSoftwareRenderer(renderer) ? Quality::Low
                                                                                   : Quality::High);
    int depthBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    impl->text = std::make_unique<gfx::TextCache>();
    impl->scene = std::make_unique<gfx::SceneRenderer>();
    impl->ui = std::make_unique<gfx::UiRenderer>();
    if (!impl->text->Init(error) || !impl->scene->Init(depthBits >= 16, error) || !impl->ui->Init(error)) {
        error = "renderer: " + error;
        return nullptr;
    }
    impl->gpu.Init();
    // Pictures are kept for the largest the window can become: the whole display.
    SDL_DisplayMode display{};
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(impl->window), &display) == 0)
        Canvas::NoteScreen({static_cast<float>(display.w), static_cast<float>(display.h)});
    Canvas::NoteScreen(impl->Size());
    impl->rendererReady = impl->frameStart = Clock::now();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

Vec2 Window::size() const {
    return impl_->Size();
}

void Window::SetFullscreen(bool on) {
    impl_->SetFullscreen(on);
}

bool Window::fullscreen() const {
    return impl_->fullscreen;
}

bool Window::IsFullscreenKey(int keycode, int modifiers) {
    return keycode == SDLK_F11 ||
           ((keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}

std::optional<Rect> Window::OverlayRect() {
    if (!FrameOverlay::shown()) return std::nullopt;
    // Before its first figures the panel is as wide as it will be with them.
    static const std::vector<std::string> kSample = {"60 fps \u00b7 p99 16.7 ms over 5 s",
                                                     "quality medium \u00b7 scale 100%",
                                                     "cpu 10.0 ms \u00b7 gpu not reported"};
    const auto& lines = impl_->overlay.empty() ? kSample : impl_->overlay;
    return gfx::UiRenderer::PanelRect(impl_->Size(), *impl_->text, lines);
}

bool Window::PollEvents(Engine& engine) {
    // The pads are looked for once the first frame is out (their scan is not the start's to wait
    // for); the ones already plugged in then arrive as plugged in. Without pads the game still runs.
    if (!impl_->padsLooked && impl_->frames > 0) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        impl_->padsLooked = true;
    }
    InputMapper& in = impl_->Mapper(engine);
    in.SetScreenSize(impl_->Size());
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) impl_->Handle(ev, in, open);
    in.EndPoll();
    return open;
}

void Window::Render(Engine& engine) {
    if (impl_->frames == 0) impl_->firstDraw = Clock::now();
    impl_->LookAtFullscreen();
    Canvas::NoteScreen(impl_->Size());  // a window dragged past the display's size
    impl_->Draw(engine);
    impl_->text->EndFrame();
    const auto beforeSwap = Clock::now();
    SDL_GL_SwapWindow(impl_->window);
    impl_->Bound();
    auto now = Clock::now();
    impl_->Measure(now, beforeSwap);
    impl_->JudgePacing(now);
    // Without vsync that waits for the display (an offscreen driver) the frame rate is held at 60 here.
    impl_->slept = {};
    if ((!impl_->vsync || impl_->pacing.WindowWaits()) && now < impl_->lastPresent + kFrameTime) {
        std::this_thread::sleep_until(impl_->lastPresent + kFrameTime);
        impl_->slept = Clock::now() - now;
    }
    impl_->lastPresent = std::max(impl_->lastPresent + kFrameTime, now);
    impl_->frameStart = Clock::now();
}

void Window::EndRun() {
    const FrameMeter::Figures f = impl_->meter.Run();
    if (f.frames == 0) return;
    Trace::Emit("frames", {{"count", f.frames},
                           {"fps", Round(f.fps, 10)},
                           {"p50", Round(f.p50, 100)},
                           {"p99", Round(f.p99, 100)},
                           {"max", Round(f.max, 100)},
                           {"over", Round(f.over * 100, 100)},
                           {"cpu", Round(f.cpu, 100)},
                           {"gpu", f.gpu >= 0 ? Round(f.gpu, 100) : -1.0},
                           {"quality", GraphicsQuality::Name(GraphicsQuality::Current())}});
}

std::optional<std::string> Window::SaveScreenshot(Engine& engine, const std::string& path) {
    // At the full render scale: the picture of the game, whatever the frame times allowed the last frames.
    const float scale = GraphicsQuality::RenderScale();
    GraphicsQuality::SetRenderScale(1);
    impl_->ui->SetUploadsUnbounded(true);  // every picture on it
    impl_->Draw(engine);
    impl_->ui->SetUploadsUnbounded(false);
    GraphicsQuality::SetRenderScale(scale);
    Vec2 s = impl_->Size();
    const int w = static_cast<int>(s.x), h = static_cast<int>(s.y);
    if (w <= 0 || h <= 0) return "the window has no pixels";
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads rows bottom-up; a picture file stores them top-down.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> flipped(px.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(h - 1 - y) * row],
                    &px[static_cast<std::size_t>(y) * row], row);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, flipped.data(), static_cast<png_int_32>(row),
                                 nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return "cannot write " + path + ": " + why;
    }
    return std::nullopt;
}

}  // namespace rl
