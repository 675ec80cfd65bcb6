/*
 * Builds the whole running app into one world and keeps it until the player has quit. The
 * constructor first creates the story objects, then the screens, and last the controller, because
 * the controller's parts carry pointers made by the earlier steps. Most of the controller's
 * collaborators are passed as factories, so sign-in, adverts, analytics and the game service come
 * into being only when the controller calls for them. Quitting is a polled state: a request sets a
 * flag and a deadline, and the frame loop keeps asking until no upload is left or the deadline has
 * passed.
 */
#include "app/AppScene.h"

#include <utility>

#include "app/AppController.h"
#include "app/AppFronts.h"
#include "app/LoadingScreen.h"
#include "app/MainMenuAdapter.h"
#include "app/StoryHudAdapter.h"
#include "app/core/AndroidBridge.h"
#include "app/core/BuildConfig.h"
#include "app/core/CrashReportMetadata.h"
#include "app/services/AnalyticsService.h"
#include "app/services/GameServiceAnalytics.h"
#include "app/services/PlayGamesAuth.h"
#include "app/services/RewardedAds.h"
#include "minigames/jackpot/Jackpot.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/ui/LayoutLoader.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneTransitionOverlay.h"
#include "scene2d/SceneTransitions.h"
#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/AnimationNode.h"
#include "scene2d/nodes/BreathNode.h"
#include "scene2d/nodes/CameraAlphaNode.h"
#include "scene2d/nodes/DragonbonesAnchorNode.h"
#include "scene2d/nodes/DragonbonesNode.h"
#include "scene2d/nodes/DragonbonesSkinNode.h"
#include "scene2d/nodes/DragonbonesTagsNode.h"
#include "scene2d/nodes/DragonbonesVariantsNode.h"
#include "scene2d/nodes/ImageNode.h"
#include "scene2d/nodes/ImageScrollNode.h"
#include "scene2d/nodes/ParticlesNode.h"
#include "scene2d/nodes/SequenceNode.h"
#include "scene2d/nodes/SpineNode.h"
#include "scene2d/nodes/SpineSkinNode.h"
#include "scene2d/nodes/TextNode.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"
#include "scene2d/nodes/VideoNode.h"
#include "server/api/GameService.h"
#include "story/Audio.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/EngineHost.h"
#include "story/Experimental.h"
#include "story/General.h"
#include "story/QTE.h"
#include "ui/dialogs/LoadingUI.h"
#include "ui/menu/MenuLayout.h"
#include "ui/story/StoryLayouts.h"

namespace plotwave::app {
namespace {

using platform::Log;
using platform::SceneObject;

constexpr int kSceneRenderLayer = 3;  // the scene layers' objects

// The 2D scene's node handlers, one component each, on one object. The drawing ones get their shader here:
// without it their materials draw nothing.
void AddNodeHandlers(SceneObject& handlers) {
    using platform::Shader;
    handlers.AddComponent<scene2d::TransformNode>();
    handlers.AddComponent<scene2d::VariantsNode>();
    handlers.AddComponent<scene2d::AnchorNode>();
    handlers.AddComponent<scene2d::SequenceNode>();
    auto* image = handlers.AddComponent<scene2d::ImageNode>();
    image->_shader = Shader::Find("Scene2D/Image");
    auto* scroll = handlers.AddComponent<scene2d::ImageScrollNode>();
    scroll->_shader = Shader::Find("Scene2D/ImageScroll");
    // The scroll handler works with the image handler itself, so the image handler has to be added
    // first and both have to stay on this object.
    scroll->_imageNode = image;
    handlers.AddComponent<scene2d::TextNode>();
    handlers.AddComponent<scene2d::ParticlesNode>();
    handlers.AddComponent<scene2d::VideoNode>()->_shader = Shader::Find("Scene2D/Video");
    handlers.AddComponent<scene2d::SpineNode>()->_shader = Shader::Find("Spine/Skeleton");
    handlers.AddComponent<scene2d::SpineSkinNode>();
    handlers.AddComponent<scene2d::DragonbonesNode>()->_shader = Shader::Find("Spine/Skeleton");
    handlers.AddComponent<scene2d::DragonbonesAnchorNode>();
    handlers.AddComponent<scene2d::DragonbonesSkinNode>();
    handlers.AddComponent<scene2d::DragonbonesTagsNode>();
    handlers.AddComponent<scene2d::DragonbonesVariantsNode>();
    handlers.AddComponent<scene2d::AnimationNode>();
    handlers.AddComponent<scene2d::BreathNode>()->_shader = Shader::Find("Scene2D/Breath");
    handlers.AddComponent<scene2d::CameraAlphaNode>();
}

// Joins the fixed build values with what the device reports. It runs inside the game service
// factory, so the device is asked when the service is made, not when the scene is built.
server::GameServiceConfig ServiceConfig(const BuildConfig& build) {
    server::GameServiceConfig config;
    config.apiUrl = build.apiUrl;
    config.tokenUrl = build.tokenUrl;
    config.clientSecret = build.clientSecret;
    config.clientId = build.clientId;
    config.appVersion = AndroidBridge::GetVersionName();
    config.deviceName = AndroidBridge::GetDeviceName();
    config.countryCode = AndroidBridge::GetCountryCode();
    config.onUserId = [](const server::NullableString& id) { CrashReportMetadata::SetUserId(id); };
    config.storeDetailsHost = build.storeDetailsHost;
    config.socialPageUrl = build.socialPageUrl;
    config.socialAppPagePrefix = build.socialAppPagePrefix;
    config.photoPageUrl = build.photoPageUrl;
    return config;
}

// Owns the controller and the audio output and shares the mixer. The scene objects it creates
// belong to the world and are held here only as plain pointers.
class ProductionScene final : public AppScene {
public:
    ProductionScene(platform::World& world, const AppSceneOptions& options) : world_(world) {
        const std::filesystem::path uiFolder =
            options.uiFolder.empty() ? ui::StoryLayouts::DefaultFolder() : options.uiFolder;
        BuildStoryWorld(uiFolder, options.openAudio);
        BuildScreens(uiFolder);
        // Has to come last: Parts copies hub_ into the menu factory, so a controller made before
        // BuildScreens would get a null hub.
        controller_ = std::make_unique<AppController>(Parts(options.startAtOnce));
    }

    ~ProductionScene() override {
        // The controller goes first, since its quit callback points back into this scene. The
        // audio output goes before the mixer it was opened on, which is released afterwards with
        // the other members.
        controller_.reset();
        story::Content::SetView(nullptr);
        output_.reset();
    }

    AppController& Controller() override { return *controller_; }
    platform::AudioMixer& Mixer() override { return *mixer_; }

    void RequestQuit() override {
        // A repeated request returns here, so the controller's quit handling runs once and the
        // deadline is not pushed back. The flag is set before Quit() is called, which also stops a
        // request made from inside that call.
        if (quitting_) return;
        quitting_ = true;
        controller_->Quit();
        // The deadline is on the unscaled clock, so slowing or pausing game time does not stretch
        // the wait. With a time-out of 30 seconds and a clock at 100, it is 130.
        quitDeadline_ = world_.GetTime().UnscaledElapsed() +
                        std::chrono::duration<double>(BuildConfig::Current().timeout).count();
    }
    bool QuitRequested() const override { return quitting_; }
    bool ReadyToExit() const override {
        if (!quitting_) return false;
        // Without an upload the answer is true straight away, whatever the deadline. With one, it
        // turns true when the upload ends or the clock reaches the deadline, whichever is first.
        if (!controller_->UploadInFlight()) return true;
        return world_.GetTime().UnscaledElapsed() >= quitDeadline_;  // bounded by the transport's time-out
    }

private:
    void BuildStoryWorld(const std::filesystem::path& uiFolder, bool openAudio) {
        // Made before anything else because the audio output and the story's audio module both
        // receive this same mixer.
        mixer_ = std::make_shared<platform::AudioMixer>();
        if (openAudio) output_ = platform::OpenAudioOutput(mixer_, world_);

        SceneObject* cameraObject = world_.CreateObject("Main Camera");
        auto* mainCamera = cameraObject->AddComponent<platform::Camera>();
        mainCamera->view.orthographicSize = 9.6f;
        SceneObject* renderObject = world_.CreateObject("Scene Render Camera");
        auto* renderCamera = renderObject->AddComponent<platform::Camera>();
        // Both cameras use the same orthographic size; changing only one would make them cover
        // different extents of the scene.
        renderCamera->view.orthographicSize = 9.6f;
        // Starts disabled; Scene2D gets the pointer below.
        renderCamera->SetEnabled(false);

        AddNodeHandlers(*world_.CreateObject("Node Handlers"));

        SceneObject* sceneObject = world_.CreateObject("Scene2D");
        SceneObject* sceneRoot = world_.CreateObject("root", sceneObject);
        sceneRoot->SetLayer(kSceneRenderLayer);
        auto* scene = sceneObject->AddComponent<scene2d::Scene2D>();
        scene->_root = sceneRoot;
        scene->_mainCamera = mainCamera;
        scene->_sceneRenderCamera = renderCamera;
        auto* transitions = sceneObject->AddComponent<scene2d::SceneTransitions>();
        transitions->_scene2D = scene;
        SceneObject* overlays = world_.CreateObject("Transitions", sceneObject);
        transitions->_root = overlays;
        // Makes one overlay object under the shared parent, gives its quad the named shader and
        // leaves it inactive, so that no overlay is shown before a transition asks for it.
        auto overlay = [&](const char* name, const char* shader) {
            SceneObject* object = world_.CreateObject(name, overlays);
            auto* quad = object->AddComponent<scene2d::SceneTransitionOverlay>();
            quad->_shader = platform::Shader::Find(shader);
            object->SetActive(false);
            return platform::Ref<scene2d::SceneTransitionOverlay>(quad);
        };
        transitions->_fadeTransition = overlay("Fade", "SceneTransition/Fade");
        transitions->_maskTransition = overlay("Mask", "SceneTransition/Mask");
        transitions->_blendTransition = overlay("Blend", "SceneTransition/Blend");
        // The shader kinds put their own shader in at run time.
        transitions->_shaderTransition = overlay("Shader", "SceneTransition/Blend");
        // A top-level object, unlike the overlays, which hang below the Scene2D object.
        transitions->_overlayCamera = world_.CreateObject("Overlay Camera")->AddComponent<platform::Camera>();

        SceneObject* story = world_.CreateObject("Story");
        story->AddComponent<story::EngineHost>();
        story->AddComponent<story::Content>();
        story->AddComponent<story::General>();
        story->AddComponent<story::QTE>();
        story->AddComponent<story::Experimental>();
        story->AddComponent<story::Audio>(story::AudioSetup{mixer_, mixer_->MasterParameter(), {}, {}, {}, {}});

        // A failed build is logged and construction goes on; the screens below are treated the
        // same way.
        if (!ui::StoryLayouts::BuildStoryUI(uiFolder)) Log::Error("App: the story UI was not built");
    }

    void BuildScreens(const std::filesystem::path& uiFolder) {
        const platform::ui::LayoutLoadResult loading = platform::ui::LoadLayoutFile(uiFolder / "Loading.json");
        if (loading.root)
            ui::AttachLoadingScene(*loading.root);
        else
            Log::Error("App: the loading screen was not built: " + loading.error);
        hub_ = ui::BuildMenuHub(uiFolder);
        if (!hub_) Log::Error("App: the menu hub was not built");
        // Takes the parent of the UI folder: "assets/ui" gives "assets". A path ending in a
        // separator would give "assets/ui" instead, so the option should be passed without one.
        if (!minigames::jackpot::Jackpot::CreateFromAssets(uiFolder.parent_path(), mixer_)) Log::Error("App: the jackpot was not built");
    }

    // Gathers what the controller needs. The lambdas run later, so whatever they capture has to be
    // valid beyond this function.
    AppControllerParts Parts(bool startAtOnce) {
        const BuildConfig& build = BuildConfig::Current();
        AppControllerParts parts;
        parts.packageName = build.packageName;
        parts.storeDetailsHost = build.storeDetailsHost;
        parts.makeSignIn = [] { return MakeSignInFront(std::make_unique<PlayGamesAuth>()); };
        // The string argument is ignored; the real adverts front needs nothing from it.
        parts.makeAds = [](const std::string&) { return MakeAdsFront(std::make_unique<RewardedAds>()); };
        parts.makeAnalytics = [] { return MakeAnalyticsFront(std::make_shared<AnalyticsService>()); };
        // Captures the build configuration by reference, so the object behind
        // BuildConfig::Current() must still exist when the controller calls this.
        parts.makeGameService = [&build](const std::string& package, const std::string& uuid, const std::string& guid,
                                         IAnalyticsFront& analytics) {
            return MakeGameServiceFront(std::make_unique<server::GameService>(
                package, uuid, guid, MakeGameServiceAnalytics(analytics.Service()), ServiceConfig(build)));
        };
        parts.makeStoryHud = [](IAnalyticsFront& analytics) -> std::unique_ptr<IStoryHud> {
            // The HUD receives a bare pointer and no share in the analytics service, so the front
            // must keep the service alive for as long as the HUD uses it. The menu adapter below
            // depends on it in the same way.
            return std::make_unique<StoryHudAdapter>(analytics.Service().get());
        };
        // Copies the hub pointer at this moment; a later change to hub_ would not reach the
        // factory.
        parts.makeMainMenu = [hub = hub_](IAnalyticsFront& analytics) -> std::shared_ptr<IMainMenuController> {
            return std::make_shared<MainMenuAdapter>(analytics.Service().get(), hub);
        };
        parts.loading = MakeLoadingScreen();
        // Sends a quit from the controller through the same path as a closing window, so the flag
        // and deadline are set in both cases. RequestQuit then calls back into the controller's
        // Quit().
        parts.quit = [this] { RequestQuit(); };
        parts.startAtOnce = startAtOnce;
        return parts;
    }

    // Held by reference: the world must outlive this scene, which reads its clock while quitting.
    platform::World& world_;
    std::shared_ptr<platform::AudioMixer> mixer_;
    std::unique_ptr<platform::AudioOutput> output_;
    // Not owned; stays null when the menu hub could not be built.
    ui::MenuUI* hub_ = nullptr;
    std::unique_ptr<AppController> controller_;
    bool quitting_ = false;
    // In seconds of the world's unscaled clock; it has meaning only once quitting_ is true.
    double quitDeadline_ = 0;
};

}  // namespace

std::unique_ptr<AppScene> BuildAppScene(platform::World& world, const AppSceneOptions& options) {
    return std::make_unique<ProductionScene>(world, options);
}

}  // namespace plotwave::app
