// The desktop launcher of the player: reads the build information and the configuration, loads the first scene,
// starts the bootstrap, and runs the frame loop at the target frame rate until `--frames N` frames have run, the
// window is closed or SIGINT/SIGTERM arrives, then tears the world down and exits 0. The window's focus and
// minimising, and Ctrl+Z / fg, pause and resume the app.
//
// It draws into an SDL window when a display is present, else (and with --offscreen) into an off-screen frame.
// --virtual-clock steps every frame by exactly 1/30 s without waiting for the real clock (tests). --autoplay FILE
// plays a scenario (main/Autoplay.h) through the UI test driver and exits 0 when it succeeds, 3 when a step fails
// or times out; its screenshots go to --screenshots DIR. Exit code 2: bad arguments.
#include "app/AppScene.h"
#include "app/core/AppPauseSource.h"
#include "app/core/BuildConfig.h"
#include "app/core/BuildInfo.h"
#include "app/core/Init.h"
#include "app/core/OnlineServicesInit.h"
#include "app/core/SceneList.h"
#include "main/Autoplay.h"
#include "main/ScreenFrame.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/prefs/Settings.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Shader.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/OnlineServices.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiTestDriver.h"
#include "server/api/WebRequestSender.h"
#include "story/Engine.h"
#include "story/InputPointerSource.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace plotwave::platform;
using Clock = std::chrono::steady_clock;

// A frame never advances time by more than this, so a stall (a debugger, a suspended laptop) does not make every
// timer fire at once.
constexpr double kMaxFrameSeconds = 1.0 / 3.0;
constexpr int kUncappedFrameRate = 60;

volatile std::sig_atomic_t stopRequested = 0;  // how many stop signals arrived

extern "C" void OnStopSignal(int) { stopRequested = stopRequested + 1; }

constexpr int kExitAutoplayFailed = 3;
constexpr double kVirtualFrameSeconds = 1.0 / 30;
// With the virtual clock a frame still yields this long, so the HTTP and decoder threads get their turn.
constexpr auto kVirtualFrameYield = std::chrono::milliseconds(1);
constexpr Vec2i kScreenSize{540, 960};
// After a scenario the app's quit (its save upload) gets this long at most.
constexpr auto kQuitLimit = std::chrono::seconds(30);

constexpr const char* kUsage =
    "usage: plotwave [--frames N] [--data-dir DIR] [--config FILE] [--deeplink URL] [--offscreen]\n"
    "                [--virtual-clock] [--autoplay SCENARIO] [--screenshots DIR]";

struct Options {
    std::optional<long long> frames;
    std::optional<std::string> dataDir;
    std::optional<std::string> config;  // the build configuration file (else the application data folder's)
    std::optional<std::string> deeplink;  // the deferred app link the install came through (replaces the config's)
    std::optional<std::string> autoplay;     // a scenario file to play
    std::optional<std::string> screenshots;  // the folder the scenario's screenshots go to
    bool offscreen = false;     // never open a window, even when a display is present (also --headless)
    bool virtualClock = false;  // every frame 1/30 s, unpaced
    bool help = false;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless" || arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--virtual-clock") {
            options.virtualClock = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            long long n = std::strtoll(text, &end, 10);
            if (!*text || *end || n < 0) {
                Log::Error(std::string("Plotwave: --frames needs a whole number of frames, not '") + text + "'");
                return std::nullopt;
            }
            options.frames = n;
        } else if (arg == "--data-dir" && i + 1 < argc) {
            options.dataDir = argv[++i];
            if (options.dataDir->empty()) {
                Log::Error("Plotwave: --data-dir needs a folder");
                return std::nullopt;
            }
        } else if (arg == "--config" && i + 1 < argc) {
            options.config = argv[++i];
            if (options.config->empty()) {
                Log::Error("Plotwave: --config needs a file");
                return std::nullopt;
            }
        } else if (arg == "--deeplink" && i + 1 < argc) {
            options.deeplink = argv[++i];
        } else if ((arg == "--autoplay" || arg == "--screenshots") && i + 1 < argc) {
            std::string value = argv[++i];
            if (value.empty()) {
                Log::Error("Plotwave: " + arg + " needs " + (arg == "--autoplay" ? "a scenario file" : "a folder"));
                return std::nullopt;
            }
            (arg == "--autoplay" ? options.autoplay : options.screenshots) = std::move(value);
        } else {
            Log::Error("Plotwave: unknown or incomplete argument '" + arg + "'");
            return std::nullopt;
        }
    }
    return options;
}

// Window focus and minimising, as they are pumped from the window's event queue (main thread).
int WatchWindow(void* data, SDL_Event* event) {
    auto* pause = static_cast<plotwave::app::AppPauseSource*>(data);
    if (event->type != SDL_WINDOWEVENT) return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: pause->OnWindowFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: pause->OnWindowFocus(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: pause->OnWindowMinimized(true); break;
        case SDL_WINDOWEVENT_RESTORED: pause->OnWindowMinimized(false); break;
        default: break;
    }
    return 0;
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Runs the app's frames: input, the frame loop, then the screen (cameras and canvases, a screenshot when one is
// asked for) and the pacing. In autoplay the UI test driver feeds the input and steps the loop itself.
class FrameRunner {
public:
    FrameRunner(const Options& options, Display* display, plotwave::app::AppPauseSource& pause)
        : options_(options), display_(display), pause_(pause), last_(Clock::now()), next_(last_) {}

    // One frame with the window's input.
    void Frame() {
        Clock::time_point now = Clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        if (options_.virtualClock) dt = kVirtualFrameSeconds;
        Input& input = Input::Current();
        SetScreenSize(input);
        input.BeginFrame();  // what the window reported since the previous frame
        pause_.Apply(World::Current().Loop());
        World::Current().Loop().Step(dt < kMaxFrameSeconds ? dt : kMaxFrameSeconds);
        Finish();
    }
    // One frame of the autoplay driver (its own input, a fixed step).
    void DriverFrame(plotwave::platform::ui::UiTestDriver& driver) {
        SetScreenSize(Input::Current());
        driver.Frame();
        Finish();
    }
    // Asks the next frame for a screenshot and runs that frame through `frame`.
    bool Screenshot(const std::filesystem::path& file, std::string& error, const std::function<void()>& frame) {
        if (!display_) return error = "no OpenGL ES device to draw with", false;
        shotFile_ = file;
        shotError_.clear();
        frame();
        shotFile_.reset();
        error = shotError_;
        return error.empty();
    }

    long long Frames() const { return frames_; }
    bool WindowClosed() const { return windowClosed_; }

private:
    void SetScreenSize(Input& input) const {
        const Vec2i size = display_ ? display_->Device().ScreenSize() : kScreenSize;
        input.SetScreenSize(size.x, size.y);
    }
    void Finish() {
        ++frames_;
        if (display_) {
            GlDevice& device = display_->Device();
            plotwave::launcher::DrawScreenFrame(World::Current(), device);
            if (shotFile_) {
                RgbaImage image;
                if (!plotwave::platform::Screenshot::Capture(nullptr, image, &shotError_) ||
                    !WritePng(*shotFile_, image, &shotError_))
                    if (shotError_.empty()) shotError_ = "could not write '" + shotFile_->string() + "'";
            }
            device.Present();
            Graphics::EndFrame();
            if (!device.PumpEvents()) windowClosed_ = true;
        }
        Pace();
    }
    // To the target rate from the real clock (when behind, start afresh instead of racing to catch up); with the
    // virtual clock only a short yield.
    void Pace() {
        if (options_.frames && frames_ >= *options_.frames) return;
        if (options_.virtualClock) {
            std::this_thread::sleep_for(kVirtualFrameYield);
            return;
        }
        const FrameLoop& loop = World::Current().Loop();
        int fps = loop.TargetFrameRate() > 0 ? loop.TargetFrameRate() : kUncappedFrameRate;
        Clock::time_point now = Clock::now();
        next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (next_ < now) next_ = now;
        std::this_thread::sleep_until(next_);
    }

    const Options& options_;
    Display* display_;
    plotwave::app::AppPauseSource& pause_;
    Clock::time_point last_;
    Clock::time_point next_;
    long long frames_ = 0;
    bool windowClosed_ = false;
    std::optional<std::filesystem::path> shotFile_;
    std::string shotError_;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        Log::Info(kUsage);
        return 2;
    }
    if (options->help) {
        Log::Info(kUsage);
        return EXIT_SUCCESS;
    }
    std::optional<plotwave::launcher::AutoplayScenario> scenario;
    if (options->autoplay) {
        std::string error;
        scenario = plotwave::launcher::AutoplayScenario::Load(*options->autoplay, error);
        if (!scenario) {
            Log::Error("Plotwave: the autoplay scenario is refused: " + error);
            return 2;
        }
    }
    if (options->screenshots) {
        std::error_code error;
        std::filesystem::create_directories(*options->screenshots, error);
        if (error) {
            Log::Error("Plotwave: cannot make the screenshots folder '" + *options->screenshots + "'");
            return 2;
        }
    }
    if (options->dataDir) Folders::Replace(std::make_shared<Folders>(Folders::RootedIn(*options->dataDir)));
    if (options->config) {
        std::error_code error;
        if (!std::filesystem::exists(*options->config, error)) {
            Log::Error("Plotwave: no configuration file '" + *options->config + "'");
            return 2;
        }
        plotwave::app::BuildConfig::Replace(
            std::make_shared<plotwave::app::BuildConfig>(plotwave::app::BuildConfig::Load(*options->config)));
    }
    if (options->deeplink) {
        auto config = std::make_shared<plotwave::app::BuildConfig>(plotwave::app::BuildConfig::Current());
        config->social.deferredAppLink = *options->deeplink;
        plotwave::app::BuildConfig::Replace(std::move(config));
    }
    plotwave::platform::CrashReporter::Process().InstallFatalSignalHandlers();
    InstallStopHandlers();
    plotwave::app::AppPauseSource::InstallSignalHandlers();
    plotwave::app::BuildConfig::Current().InstallSimulatedServices();
    plotwave::server::WebRequestSender::Configure(plotwave::app::BuildConfig::Current().SenderOptions());

    Log::Info("Plotwave: started, data in '" + Folders::Current().persistentData.string() + "'");

    plotwave::app::BuildInfo::Initialize();  // before the first scene
    std::unique_ptr<Display> display = Display::Open("Plotwave Player", kScreenSize, !options->offscreen);
    plotwave::app::AppPauseSource pause;
    if (display && display->Windowed()) SDL_AddEventWatch(WatchWindow, &pause);

    // The build's scenes, in build order; the first is loaded here, the others by the bootstrap.
    plotwave::app::SceneList& scenes = plotwave::app::SceneList::Current();
    scenes.Add("Scenes/Boot", [](World& world) {
        // The event system that routes taps to the UI, for every scene after this one.
        const auto events = plotwave::platform::ui::LoadLayoutFile(ShaderCatalogue::AssetsFolder() / "ui" / "EventSystem.json");
        if (!events.root) {
            Log::Error("Plotwave: " + events.error);
            return false;
        }
        world.CreateObject("Online Services")->AddComponent<plotwave::app::OnlineServicesInit>();
        return true;
    });
    // The bootstrap's launch: the production app (story, scene, sound, menus, dialogs, loading screen and the
    // app controller, whose start sequence then runs in the frame loop).
    std::unique_ptr<plotwave::app::AppScene> app;
    plotwave::app::Init::SetLaunchAction([&app] {
        app = plotwave::app::BuildAppScene(World::Current(), {});
        // The story engine takes its taps from the input state (the window's, or the autoplay driver's).
        plotwave::story::Engine::Instance().SetPointerSource(plotwave::story::InputPointerSource());
    });
    scenes.LoadFirst();
    plotwave::app::Init::Setup();

    // The window's events feed the input state, which the story engine reads its taps from.
    auto windowInput = std::make_shared<SdlInput>();
    Input::Current().SetSource(windowInput);
    if (display)
        display->Device().SetEventListener([windowInput](const SDL_Event& event) { windowInput->Feed(event); });

    FrameRunner runner(*options, display.get(), pause);
    // A stop signal or the window's close asks the app to quit, which then saves, uploads and says when it is
    // ready to exit; a second signal, --frames or no app stops at once.
    auto quitAsked = [&] { return stopRequested > 0 || runner.WindowClosed(); };
    auto mustStop = [&] {
        return stopRequested > 1 || (options->frames && runner.Frames() >= *options->frames) ||
               (app && app->ReadyToExit()) || (!app && quitAsked());
    };
    auto quitRequested = [&] { return (app && app->QuitRequested()) || quitAsked() || mustStop(); };
    int exitCode = EXIT_SUCCESS;
    if (scenario) {
        plotwave::platform::ui::UiTestDriver driver(kVirtualFrameSeconds);  // takes over the input
        plotwave::launcher::AutoplayHost host;
        host.frame = [&] { runner.DriverFrame(driver); };
        host.screenshot = [&](const std::filesystem::path& file, std::string& error) {
            return runner.Screenshot(file, error, [&] { runner.DriverFrame(driver); });
        };
        if (options->screenshots) host.screenshotFolder = *options->screenshots;
        host.quitRequested = quitRequested;
        host.requestQuit = [&] {
            if (app) app->RequestQuit();
            else stopRequested = 1;
        };
        plotwave::launcher::AutoplayRunner autoplay(std::move(*scenario), host, driver);
        const plotwave::launcher::AutoplayOutcome outcome = autoplay.Run();
        if (outcome.ok) {
            Log::Info("Autoplay: finished after " + std::to_string(outcome.stepsRun) + " steps");
        } else {
            Log::Error(outcome.error);
            Log::Info("Autoplay: the screen's active objects at the failure:\n" + outcome.screen);
            exitCode = kExitAutoplayFailed;
        }
        if (app) app->RequestQuit();  // the scenario is over either way
        const auto until = Clock::now() + kQuitLimit;
        while (!mustStop() && Clock::now() < until) runner.DriverFrame(driver);
    } else {
        while (!mustStop()) {
            if (app && quitAsked()) app->RequestQuit();
            runner.Frame();
        }
    }

    app.reset();  // before the world it lives in
    World::DestroyCurrent();
    if (display && display->Windowed()) SDL_DelEventWatch(WatchWindow, &pause);
    display.reset();
    if (std::shared_ptr<Settings> settings = Settings::Replace(nullptr)) (void)settings->Save();  // logs a failure
    plotwave::platform::CrashReporter::Process().WriteFile();
    Log::Info("Plotwave: stopped after " + std::to_string(runner.Frames()) + " frames");
    return exitCode;
}
