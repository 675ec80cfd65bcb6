/*
 * Builds and runs a reel machine from a UI layout, symbol pictures and sound clips. Create checks
 * the content, loads the layout and hands both to Setup, which leaves the machine registered but
 * hidden until StartGame. A turn then moves through phase_: UpdatePhase asks for a result,
 * OnResult stores it, each further UpdatePhase call sends a reel to its symbol, and Update polls
 * for the last one to stop. Animations share the single timeline_; while it has time remaining,
 * UpdatePhase and OnExit do nothing. turn_ numbers the requests, so an answer to an abandoned one
 * can be told apart.
 */
#include "minigames/jackpot/Jackpot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/core/MinigameRegistry.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/input/Input.h"
#include "platform/prefs/Settings.h"
#include "platform/render/PngFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Widgets.h"

namespace plotwave::minigames::jackpot {
namespace {

using platform::Color;
using platform::SceneObject;
using platform::ui::Image;
using platform::ui::RectTransform;
using platform::ui::Text;
using story::EaseType;

// Stored as 1 for muted and 0 for sound on; StartGame treats any value but 1 as sound on.
constexpr const char* kMuteKey = "jackpot.mute";
constexpr float kFadeSeconds = 0.5f;

// Alpha is scaled too, so at k = 0 the graphic is fully transparent, not black. PlayWin uses this
// to fade the glows in.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
// Red, green and blue darkened, alpha kept.
Color ApplyShade(Color c, float shade) { return {c.r * shade, c.g * shade, c.b * shade, c.a}; }

void SetAlpha(platform::ui::Graphic& graphic, float alpha) {
    Color c = graphic.GetColor();
    c.a = alpha;
    graphic.SetColor(c);
}

void SetVerticalScale(platform::ui::Graphic& graphic, float y) {
    RectTransform& rect = graphic.Rect();
    platform::Vector3 scale = rect.LocalScale();
    scale.y = y;
    rect.SetLocalScale(scale);
}

void Show(platform::Component& part, bool on) { part.Owner().SetActive(on); }

// "{0} pts" with the count filled in.
std::string PointsLabel(long count) { return std::to_string(count) + " pts"; }

// Returns null both when the file can't be read and when the texture can't be made from its
// pixels; only the read failure is logged. Callers skip a null picture.
std::shared_ptr<platform::Texture> ReadPicture(const std::filesystem::path& path, std::string name) {
    platform::RgbaImage image;
    std::string error;
    if (!platform::ReadPng(path, image, &error)) {
        platform::Log::Error("Jackpot: could not read the picture '" + path.filename().string() + "': " + error);
        return nullptr;
    }
    auto texture = platform::Texture2D::Create(image.width, image.height, platform::TextureFormat::RGBA32);
    if (!texture || !texture->LoadRawTextureData(image.pixels)) return nullptr;
    texture->SetName(std::move(name));
    return texture;
}

std::shared_ptr<platform::AudioClip> ReadClip(const std::filesystem::path& path, std::string name) {
    auto stream = platform::FileDataStream::Open(path);
    // A file that can't be opened and one that yields no clip both end as null and share the log
    // line below, which uses the path because name has been moved away by then.
    auto clip = stream ? platform::MakeAudioClip(std::move(stream), platform::AudioType::Wav, std::move(name), false)
                       : nullptr;
    if (!clip) platform::Log::Error("Jackpot: could not read the sound '" + path.filename().string() + "'");
    return clip;
}

}  // namespace

// Returns an empty string when the content is usable, otherwise the reason it is not. Create
// refuses to build on any reason, so later code relies on these checks without repeating them.
std::string CheckJackpotContent(const JackpotContent& content) {
    // DrawSymbol must be able to pick a symbol other than the neighbour's, which takes at least
    // two.
    if (content.slotImages.size() < 2)
        return "the machine needs at least two symbols, it has " + std::to_string(content.slotImages.size());
    for (size_t i = 0; i < content.slotImages.size(); ++i) {
        const auto& picture = content.slotImages[i];
        if (!picture || picture->Width() <= 0) return "symbol " + std::to_string(i) + " has no picture wider than 0";
    }
    // A name's index is used as a symbol index in RollSlot, so a surplus name would point past the
    // last picture. Fewer names than pictures is allowed; the unnamed symbols just can't be chosen
    // by name.
    if (content.slotNames.size() > content.slotImages.size())
        return "there are " + std::to_string(content.slotNames.size()) + " symbol names for " +
               std::to_string(content.slotImages.size()) + " symbols";
    if (!content.bgmSource || !content.sfxSource) return "an audio source is missing";
    return {};
}

JackpotContent LoadJackpotContent(const std::filesystem::path& assets, std::shared_ptr<platform::AudioMixer> mixer) {
    JackpotContent content;
    const std::filesystem::path folder = assets / "jackpot";
    for (std::string_view name : kJackpotSymbolNames) {
        auto picture = ReadPicture(folder / "symbols" / (std::string(name) + ".png"), std::string(name));
        // Picture and name are skipped together, which keeps slotNames[i] the name of
        // slotImages[i]. If the second of five pictures fails, the third takes index 1 in both
        // lists.
        if (!picture) continue;
        content.slotImages.push_back(std::move(picture));
        content.slotNames.emplace_back(name);
    }
    for (std::string_view name : kJackpotClipNames) {
        if (auto clip = ReadClip(folder / "sounds" / (std::string(name) + ".wav"), std::string(name)))
            content.sfx.push_back(std::move(clip));
    }
    // Images of the layout and their pictures (the two pairs of glows share one picture each).
    constexpr std::pair<const char*, const char*> kPictures[] = {
        {"Background", "background"}, {"Glow0", "glow0"},             {"Glow1", "glow1"},
        {"Glow2", "glow0"},           {"Glow3", "glow1"},             {"ChestClosed", "chest_closed"},
        {"ChestOpened", "chest_opened"}};
    for (const auto& [path, file] : kPictures) {
        if (auto texture = ReadPicture(folder / (std::string(file) + ".png"), file)) content.pictures[path] = std::move(texture);
    }
    // The mixer is copied here and moved on the next line, so the two channels must be made in
    // this order. The music channel gets its clip now; the effects channel gets none because
    // PlaySFX passes one with each call.
    content.bgmSource = std::make_unique<MixerSoundChannel>(mixer, ReadClip(folder / "sounds" / "bgm.wav", "bgm"), true);
    content.sfxSource = std::make_unique<MixerSoundChannel>(std::move(mixer), nullptr, false);
    return content;
}

// --- Creation ---------------------------------------------------------------------------------------------------

bool Jackpot::FindParts(SceneObject& canvas, Parts& parts, std::string& error) {
    const auto find = [&]<class T>(std::string_view path, T*& out) {
        SceneObject* object = canvas.Find(path);
        out = object ? object->GetComponent<T>() : nullptr;
        // Only the first missing part is reported; the search goes on, but later failures leave
        // the message alone.
        if (!out && error.empty()) error = "the layout has no " + std::string(path);
    };
    parts.canvas = &canvas;
    parts.exitBtn = canvas.Find("ExitButton");
    if (!parts.exitBtn) error = "the layout has no ExitButton";
    find("AvailableText", parts.availableText);
    find("UnavailableText", parts.unavailableText);
    find("LoseText", parts.loseText);
    find("PointsText", parts.pointsText);
    find("Fade", parts.fade);
    find("Background", parts.bkg);
    for (size_t i = 0; i < parts.glows.size(); ++i) find("Glow" + std::to_string(i), parts.glows[i]);
    find("ChestClosed", parts.chestClosed);
    find("ChestOpened", parts.chestOpened);
    find("WinPoints", parts.winPoints);
    find("MuteButton", parts.muteBtn);
    find("UnmuteButton", parts.unmuteBtn);
    SceneObject* reels = canvas.Find("Reels");
    if (reels) {
        // The order of the children under Reels becomes the reel index, and with it the order in
        // which the reels are stopped.
        for (SceneObject* reel : reels->Children()) parts.slotRects.push_back(&platform::ui::RectOf(*reel));
    }
    if (parts.slotRects.empty() && error.empty()) error = "the layout has no reels under Reels";
    // These objects need no component yet, so only their presence is checked. Setup adds the
    // particle effects to them and uses the Find result without a null check.
    for (const char* effect : {"Coins", "Stars"}) {
        if (!canvas.Find(effect) && error.empty()) error = "the layout has no " + std::string(effect);
    }
    return error.empty();
}

Jackpot* Jackpot::Create(std::string_view layoutJson, std::string_view layoutFile, JackpotContent content,
                         std::shared_ptr<platform::Random> random) {
    // Checked before any scene object exists, so a refusal here leaves nothing to clean up.
    if (std::string why = CheckJackpotContent(content); !why.empty()) {
        platform::Log::Error("Jackpot: the machine was not built: " + why);
        return nullptr;
    }
    platform::World& world = platform::World::Current();
    SceneObject* root = world.CreateObject("Jackpot");
    platform::ui::LayoutLoadResult layout = platform::ui::LoadLayout(layoutJson, layoutFile, {}, root);
    Parts parts;
    std::string error = layout.error;
    if (layout.root) FindParts(*layout.root, parts, error);
    if (!error.empty()) {
        platform::Log::Error("Jackpot: the machine was not built: " + error);
        // The layout was loaded under root, so destroying root discards a partly usable machine as
        // a whole.
        root->Destroy();
        return nullptr;
    }
    SceneObject* cameraObject = world.CreateObject("Camera", root);
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->view.name = "JackpotCamera";
    camera->view.clear = platform::ClearMode::Nothing;
    camera->view.depth = 10;
    // Stays off until StartGame and is switched off again once the exit fade ends.
    camera->SetEnabled(false);
    Jackpot* jackpot = root->AddComponent<Jackpot>();
    jackpot->Setup(std::move(parts), std::move(content), std::move(random), *camera);
    return jackpot;
}

Jackpot* Jackpot::CreateFromAssets(const std::filesystem::path& assets, std::shared_ptr<platform::AudioMixer> mixer) {
    const std::filesystem::path file = assets / "ui" / "jackpot.json";
    std::optional<std::string> layout = platform::Files::ReadText(file);
    if (!layout) {
        platform::Log::Error("Jackpot: the machine was not built: no layout at ui/jackpot.json");
        return nullptr;
    }
    return Create(*layout, "ui/jackpot.json", LoadJackpotContent(assets, std::move(mixer)));
}

void Jackpot::Setup(Parts parts, JackpotContent content, std::shared_ptr<platform::Random> random,
                    platform::Camera& camera) {
    ui_ = std::move(parts);
    content_ = std::move(content);
    // A caller can pass its own generator; without one the machine makes its own.
    random_ = random ? std::move(random) : std::make_shared<platform::Random>();
    camera_ = &camera;
    if (auto* canvas = ui_.canvas->GetComponent<platform::ui::Canvas>()) {
        canvas->SetRenderMode(platform::ui::RenderMode::ScreenSpaceCamera);
        canvas->worldCamera = &camera;
    }
    // The keys are object paths in the layout. A picture without a matching Image is skipped, and
    // an Image without a picture keeps what the layout gave it.
    for (const auto& [path, texture] : content_.pictures) {
        SceneObject* object = ui_.canvas->Find(path);
        Image* image = object ? object->GetComponent<Image>() : nullptr;
        if (image && texture) image->SetSprite(platform::Sprite::Whole(texture));
    }
    // The win effects: bursts that stay for the next win.
    const auto effect = [&](const char* path, float seconds, int count, float speed) {
        auto* particles = ui_.canvas->Find(path)->AddComponent<platform::ui::UiParticleEffect>();
        // Both effects are replayed on each win through the stored pointers, so they must survive
        // the end of a burst and must not start by themselves.
        particles->destroyOnFinish = false;
        particles->playOnStart = false;
        particles->duration = seconds;
        particles->particleCount = count;
        particles->speed = speed;
        particles->raycastTarget = false;
        return particles;
    };
    ui_.coins = effect("Coins", 3, 24, 160);
    ui_.stars = effect("Stars", 2, 16, 240);
    ui_.stars->SetColor({1, 1, 0.6f, 1});
    ui_.coins->SetColor({1, 0.8f, 0.2f, 1});

    // When the component is created: register, hide the machine, ready its canvas.
    app::MinigameRegistry::Register(*this);
    // Remembered so that OnDestroy unregisters only a machine that was registered, and only once.
    registered_ = true;
    Owner().SetActive(false);
    ui_.canvas->SetActive(true);

    reels_.reserve(ui_.slotRects.size());
    for (RectTransform* rect : ui_.slotRects)
        reels_.push_back(std::make_unique<JackpotReel>(*rect, content_.slotImages));
    // The layout's own scale and colours are kept as fixed bases. Update, PlayWin and
    // SetWinGameObjecsVisible compute from them each time; working from the current value instead
    // would compound, for instance shading 0.7 twice to 0.49.
    availableScale_ = ui_.availableText->Rect().LocalScale();
    for (size_t i = 0; i < ui_.glows.size(); ++i) glowColours_[i] = ui_.glows[i]->GetColor();
    muteColour_ = ui_.muteBtn->GetColor();

    const auto bind = [&](SceneObject& object, auto handler) {
        auto* button = object.GetComponent<platform::ui::Button>();
        if (!button) button = object.AddComponent<platform::ui::Button>();
        button->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    bind(ui_.bkg->Owner(), &Jackpot::OnInput);
    bind(*ui_.exitBtn, &Jackpot::OnExit);
    bind(ui_.muteBtn->Owner(), &Jackpot::OnMute);
    bind(ui_.unmuteBtn->Owner(), &Jackpot::OnUnmute);
}

void Jackpot::OnDestroy() {
    if (registered_) app::MinigameRegistry::Unregister(*this);
    registered_ = false;
}

platform::ui::Canvas& Jackpot::MachineCanvas() const { return *ui_.canvas->GetComponent<platform::ui::Canvas>(); }

// --- The minigame -----------------------------------------------------------------------------------------------

void Jackpot::StartGame(app::MinigameRequestResult requestResult, std::function<void()> onFinished,
                        std::function<void()> onExit) {
    // The callbacks are replaced on each start. UpdatePhase begins no turn while the request or
    // the finish callback is empty, whereas an empty exit callback is simply not called.
    requestResult_ = std::move(requestResult);
    onFinished_ = std::move(onFinished);
    onExit_ = std::move(onExit);
    camera_->SetEnabled(true);
    Owner().SetActive(true);
    content_.bgmSource->Play();
    Show(*ui_.loseText, false);
    SetWinGameObjecsVisible(false);

    Show(*ui_.fade, true);
    // Drops steps left from an earlier run before the fade-in is queued. The fade goes from opaque
    // to clear in half a second, and until it ends neither a turn nor an exit can begin.
    timeline_.Clear();
    timeline_.AddLerp(std::nullopt, 0, kFadeSeconds, [this](float k) { SetAlpha(*ui_.fade, 1 - k); });
    timeline_.AddEvent(std::nullopt, kFadeSeconds, [this](float) { Show(*ui_.fade, false); });

    for (auto& reel : reels_) reel->Reset();
    SetSoundEnabled(platform::Settings::Current().GetInt(kMuteKey) != 1);

    // A turn whose result never came would leave the machine waiting with no exit button for good.
    if (phase_ == JackpotPhase::WaitingForResult) {
        phase_ = JackpotPhase::Idle;
        // Raising the number makes the old answer stale, even if it arrives while a new request is
        // waiting.
        ++turn_;
        ui_.exitBtn->SetActive(true);
        Show(*ui_.availableText, available_);
    }
}

void Jackpot::SetAvailable(bool available) {
    available_ = available;
    Show(*ui_.availableText, available);
    Show(*ui_.unavailableText, !available);
}

void Jackpot::SetPoints(int points) { ui_.pointsText->SetText(std::to_string(points)); }

void Jackpot::OnExit() {
    // Besides ignoring a hidden machine, this blocks leaving during the win or loss animation, and
    // stops a second press from restarting a fade already under way.
    if (!Owner().ActiveInHierarchy() || timeline_.GetRemaining() > 0) return;
    Show(*ui_.fade, true);
    timeline_.Clear();
    timeline_.AddLerp(std::nullopt, 0, kFadeSeconds, [this](float k) { SetAlpha(*ui_.fade, k); });
    timeline_.AddEvent(std::nullopt, kFadeSeconds, [this](float) {
        ++turn_;  // a result still on its way belongs to a machine the player has left
        Owner().SetActive(false);
        camera_->SetEnabled(false);
        // Called on a copy, so the running function stays alive even if it calls StartGame and
        // replaces onExit_. The machine is already hidden and its camera off at this point.
        if (auto onExit = onExit_) onExit();
    });
}

// --- Steps ------------------------------------------------------------------------------------------------------

void Jackpot::SetSoundEnabled(bool on) {
    // The button on view is the one for the opposite action: mute while sound is on, unmute while
    // it is off.
    Show(*ui_.muteBtn, on);
    Show(*ui_.unmuteBtn, !on);
    content_.bgmSource->SetEnabled(on);
    content_.sfxSource->SetEnabled(on);
    if (on) content_.bgmSource->Play();
    platform::Settings& settings = platform::Settings::Current();
    // StartGame also comes through here, so the setting is written back at each start as well as
    // on a button press. A failed save costs only a warning; the sound state still applies for
    // this session.
    settings.SetInt(kMuteKey, on ? 0 : 1);
    if (!settings.Save()) platform::Log::Warning("Jackpot: the sound setting could not be saved");
}

// Plays the first clip with this name. An unknown name is silently ignored, so a sound that failed
// to load doesn't disturb the game.
void Jackpot::PlaySFX(std::string_view name) {
    if (!content_.sfxSource->Enabled()) return;
    for (const auto& clip : content_.sfx) {
        if (clip && clip->Name() == name) {
            content_.sfxSource->PlayOneShot(clip);
            return;
        }
    }
}

// Advances the turn by at most one step per call: Idle, WaitingForResult, the three StopReel
// phases, WaitReels, ShowResult and back to Idle. Waiting for the result is left only through
// OnResult or a restart.
void Jackpot::UpdatePhase() {
    if (timeline_.GetRemaining() > 0) return;
    switch (phase_) {
    case JackpotPhase::Idle: {
        if (!available_ || !requestResult_ || !onFinished_) return;
        PlaySFX("click003");
        phase_ = JackpotPhase::WaitingForResult;
        // -1 marks that no result is in yet. The phase, points and turn number are all set before
        // the request is made, so an answer given from inside the call is already accepted.
        points_ = -1;
        icon_.reset();
        ui_.exitBtn->SetActive(false);
        Show(*ui_.availableText, false);
        const uint64_t turn = ++turn_;
        // The answer may come after the machine is destroyed, so the callback holds a reference it
        // can test, not a bare this. The turn number travels along by value.
        platform::Ref<Jackpot> self(this);
        auto request = requestResult_;
        request([self, turn](int points, std::string icon) {
            if (Jackpot* jackpot = self.Get()) jackpot->OnResult(turn, points, std::move(icon));
        });
        return;
    }
    case JackpotPhase::WaitingForResult:
        return;
    case JackpotPhase::StopReel0:
    case JackpotPhase::StopReel1:
    case JackpotPhase::StopReel2: {
        // The arithmetic needs the three StopReel values to be consecutive, with WaitReels right
        // after them. StopReel1 gives reel 1 and moves on to StopReel2; StopReel2 gives reel 2 and
        // moves on to WaitReels.
        const auto reel = static_cast<size_t>(phase_) - static_cast<size_t>(JackpotPhase::StopReel0);
        RollSlot(reel);
        phase_ = static_cast<JackpotPhase>(static_cast<uint8_t>(phase_) + 1);
        return;
    }
    case JackpotPhase::WaitReels:
        if (!reels_.empty() && reels_.back()->IsRolling()) return;
        phase_ = JackpotPhase::ShowResult;
        // Zero and negative points both count as a loss.
        if (points_ < 1) {
            PlayLoss();
        } else {
            PlayWin();
        }
        return;
    case JackpotPhase::ShowResult: {
        // Reached by the first call after the result animation has ended. It only clears the
        // result; starting another turn takes a further call.
        phase_ = JackpotPhase::Idle;
        ui_.exitBtn->SetActive(true);
        Show(*ui_.availableText, available_);
        Show(*ui_.loseText, false);
        SetWinGameObjecsVisible(false);
        // The phase is back to Idle and the display reset before the callback runs, and a copy is
        // called so that replacing onFinished_ from inside it is harmless to the running function.
        if (auto onFinished = onFinished_) onFinished();
        return;
    }
    }
}

void Jackpot::OnResult(uint64_t turn, int points, std::string icon) {
    // Both tests are needed. The phase rejects a second answer to the same turn; the number
    // rejects an old answer during a new wait, such as one carrying 4 when turn_ is 5.
    if (phase_ != JackpotPhase::WaitingForResult || turn != turn_) {
        platform::Log::Warning("Jackpot: a result that came after its turn was dropped");
        return;
    }
    phase_ = JackpotPhase::StopReel0;
    points_ = points;
    icon_ = std::move(icon);
    // Each reel gets its own speed, within a tenth of normal, so they don't turn in step.
    for (auto& reel : reels_) reel->SetSpeed(random_->Range(0.9f, 1.1f));
}

// Picks a random symbol index that differs from previous. A previous outside the symbol range,
// such as -1, lifts the restriction.
int Jackpot::DrawSymbol(int previous) {
    const int n = static_cast<int>(content_.slotImages.size());
    if (previous < 0 || previous >= n) return random_->Range(0, n);
    // Uniform over the others: the same as drawing again until the pick differs, without the loop.
    const int pick = random_->Range(0, n - 1);
    // Closes the gap left by the excluded symbol. With five symbols and previous 2, picks 0 to 3
    // become 0, 1, 3 and 4.
    return pick >= previous ? pick + 1 : pick;
}

// Chooses where one reel stops. On a loss each reel differs from its left neighbour, so a full row
// of equal symbols can't appear; on a win each copies its neighbour, or all show the named symbol.
// Reels must be rolled left to right because each reads the previous target.
void Jackpot::RollSlot(size_t reel) {
    // The phases always count three reels; with fewer in the layout the surplus steps do nothing.
    if (reel >= reels_.size()) return;
    PlaySFX("click001");
    const int previous = reel == 0 ? -1 : reels_[reel - 1]->Target();
    const bool draw = reel == 0 || previous == -1 || points_ <= 0;
    const int drawn = draw ? DrawSymbol(previous) : -1;
    int target = drawn;
    if (points_ >= 1) {
        target = draw ? drawn : previous;
        // A known icon name overrides the draw on every reel. An empty or unknown one leaves the
        // first reel's random symbol, which the others then copy. The icon is ignored on a loss.
        if (icon_ && !icon_->empty()) {
            const auto found = std::find(content_.slotNames.begin(), content_.slotNames.end(), *icon_);
            if (found != content_.slotNames.end()) target = static_cast<int>(found - content_.slotNames.begin());
        }
    }
    reels_[reel]->RollTo(target, [this] { PlaySFX("click002"); });
}

// Queues the whole win show, about 15.3 seconds, at absolute times from the start. Each scaling
// step begins at the value where the previous one ended, so changing a time or end value means
// adjusting its neighbours.
void Jackpot::PlayWin() {
    story::Timeline& t = timeline_;
    t.Clear();
    t.AddEvent(std::nullopt, 0, [this](float) {
        PlaySFX("charge001");
        SetWinGameObjecsVisible(true);
    });
    // OutBack runs past 1 before settling, so the glows briefly exceed their layout colour.
    t.AddEasedLerp(std::nullopt, 0, 3, EaseType::OutBack, [this](float k) {
        for (size_t i = 0; i < ui_.glows.size(); ++i) ui_.glows[i]->SetColor(Scaled(glowColours_[i], k));
    });
    t.AddEvent(std::nullopt, 3, [this](float) {
        PlaySFX("win001");
        Show(*ui_.chestClosed, true);
    });
    // The chest springs up from zero height, swinging around full height before it settles.
    t.AddEasedLerp(std::nullopt, 3, 2, EaseType::OutElastic, [this](float k) { SetVerticalScale(*ui_.chestClosed, k); });
    t.AddEvent(std::nullopt, 5, [this](float) {
        Show(*ui_.coins, true);
        ui_.coins->Play();
    });
    t.AddEvent(std::nullopt, 6, [this](float) { PlaySFX("coins001"); });
    // The sine passes 8 full cycles in 4 seconds and its absolute value doubles that to 16 bumps,
    // four a second, each up to 10% taller. It is zero at k = 1, so the chest is at height 1 when
    // the squash begins.
    t.AddLerp(std::nullopt, 6, 4, [this](float k) {
        SetVerticalScale(*ui_.chestClosed, 1 + 0.1f * std::fabs(std::sin(2 * k * 8 * std::numbers::pi_v<float>)));
    });
    // Squashes the closed chest to half height, which is where the opened chest takes over at 11
    // seconds and grows back to full.
    t.AddEasedLerp(std::nullopt, 10, 1, EaseType::InBack, [this](float k) { SetVerticalScale(*ui_.chestClosed, 1 - 0.5f * k); });
    t.AddEvent(std::nullopt, 11, [this](float) {
        PlaySFX("chest001");
        Show(*ui_.chestClosed, false);
        Show(*ui_.chestOpened, true);
        ui_.winPoints->SetText(PointsLabel(0));
        Show(*ui_.winPoints, true);
    });
    t.AddEasedLerp(std::nullopt, 11, 1, EaseType::OutBack, [this](float k) { SetVerticalScale(*ui_.chestOpened, 0.5f + 0.5f * k); });
    t.AddEvent(std::nullopt, 12, [this](float) { PlaySFX("coins001"); });
    // Counts up from 0 to points_ with one bump per point, since the sine is zero at whole
    // numbers. With 50 points, k = 0.5 shows 25 pts at normal height, and the text peaks between
    // two counts.
    t.AddLerp(std::nullopt, 12, 1.3f, [this](float k) {
        const float counted = static_cast<float>(points_) * k;
        ui_.winPoints->SetText(PointsLabel(std::lrint(counted)));  // halves to the even neighbour
        SetVerticalScale(*ui_.winPoints, 1 + 0.1f * std::fabs(std::sin(counted * std::numbers::pi_v<float>)));
    });
    t.AddEasedLerp(std::nullopt, 13.3f, 1, EaseType::InExpo, [this](float k) { SetVerticalScale(*ui_.winPoints, 1 + 0.5f * k); });
    t.AddEvent(std::nullopt, 14.3f, [this](float) { PlaySFX("click002"); });
    t.AddEasedLerp(std::nullopt, 14.3f, 1, EaseType::OutExpo, [this](float k) { SetVerticalScale(*ui_.winPoints, 1.5f - 0.5f * k); });
    t.AddEvent(std::nullopt, 15.3f, [this](float) {
        PlaySFX("win003");
        Show(*ui_.stars, true);
        ui_.stars->Play();
    });
}

void Jackpot::PlayLoss() {
    timeline_.Clear();
    timeline_.AddEvent(std::nullopt, 0, [this](float) { Show(*ui_.loseText, true); });
    // The text starts edge-on at 90 degrees and turns to face the player, passing slightly beyond
    // 0 before it settles. The 3 seconds also hold back the next step and the exit.
    timeline_.AddEasedLerp(std::nullopt, 0, 3, EaseType::OutBack, [this](float k) {
        ui_.loseText->Owner().GetTransform().SetLocalEulerAngles({0, 90 * (1 - k), 0});
    });
}

// Sets the stage for a win or clears it. Even when on, the chests, points and stars stay hidden,
// because PlayWin reveals each at its own time.
void Jackpot::SetWinGameObjecsVisible(bool on) {
    const float shade = on ? 0.7f : 1.0f;
    ui_.bkg->SetColor({shade, shade, shade, 1});
    const Color mute = on ? ApplyShade(muteColour_, 0.7f) : muteColour_;
    ui_.muteBtn->SetColor(mute);
    ui_.unmuteBtn->SetColor(mute);
    for (Image* glow : ui_.glows) Show(*glow, on);
    Show(*ui_.chestClosed, false);
    Show(*ui_.chestOpened, false);
    Show(*ui_.winPoints, false);
    Show(*ui_.stars, false);
    Show(*ui_.coins, on);
    // Coins are made active early but kept still until PlayWin starts them at 5 seconds.
    if (on) ui_.coins->Stop();
}

void Jackpot::Update() {
    platform::World& world = GetWorld();
    const float dt = world.GetTime().DeltaTime();
    // Swings between 0.8 and 1.0 of the layout scale, about once every 4.2 seconds. Unscaled time
    // keeps it going at the same pace when game time is slowed.
    const float pulse = 0.9f + 0.1f * std::sin(static_cast<float>(world.GetTime().UnscaledElapsed()) * 1.5f);
    ui_.availableText->Rect().SetLocalScale(
        {availableScale_.x * pulse, availableScale_.y * pulse, availableScale_.z * pulse});
    timeline_.Advance(dt);
    // The end of a roll is noticed by polling here, after the timeline has advanced. This is the
    // only phase Update pushes forward by itself.
    if (phase_ == JackpotPhase::WaitReels) UpdatePhase();
    Rotate(dt);
    for (auto& reel : reels_) reel->Update(dt);
    if (platform::Input::Current().KeyDown(platform::Key::Escape)) OnExit();
}

// Turns the two glow pairs in opposite directions. Glows 2 and 3 copy the angles of 0 and 1
// instead of adding their own, so the members of a pair can't drift apart.
void Jackpot::Rotate(float dt) {
    const auto turn = [dt](Image& glow, Image& twin, float degreesPerSecond) {
        if (!glow.Owner().ActiveSelf()) return;
        platform::Transform& transform = glow.Owner().GetTransform();
        platform::Vector3 angles = transform.LocalEulerAngles();
        // Wrapping at 360 keeps the angle small however long the glow turns. At 13.3 degrees a
        // second a full turn takes about 27 seconds.
        angles.z = std::fmod(angles.z + degreesPerSecond * dt, 360.0f);
        transform.SetLocalEulerAngles(angles);
        twin.Owner().GetTransform().SetLocalEulerAngles(angles);
    };
    turn(*ui_.glows[0], *ui_.glows[2], 13.3f);
    turn(*ui_.glows[1], *ui_.glows[3], -17.1f);
}

}  // namespace plotwave::minigames::jackpot
