#pragma once
// The jackpot minigame: a three-reel slot machine shown over the app on its own camera and canvas, registered with
// the minigame registry as "slot". The server decides the outcome: a tap asks the host for a result (points and a
// symbol name), the reels start spinning when it arrives, the player stops them one by one with taps, and a win
// (points ≥ 1) shows a chest that opens and counts the points up (15.3 s), a loss swings in a banner (3 s).
//
// Index: JackpotPhase · JackpotContent (what the scene supplies) · Jackpot (minigame operations, handlers, steps)
//
// Rules the host can rely on:
//  - Taps and exits are ignored while the machine's own schedule runs (the fades, the win and the loss).
//  - A result is taken only for the turn it was asked for, while the machine waits for it: a late result (the
//    player left, or a later turn began) or a second one for the same turn is dropped with a warning.
//  - StartGame returns a machine still waiting for a result to Idle with the exit button shown; every other phase
//    is kept, so a result being shown when the player left is finished by the next tap.
//  - onExit runs once per leave, 0.5 s after it began, when the machine and its camera are off.
//  - The sound switch is the settings-store key "jackpot.mute" (1: silent), saved at once.
// Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/IMinigame.h"
#include "minigames/jackpot/JackpotReel.h"
#include "minigames/jackpot/SoundChannel.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiParticleEffect.h"
#include "story/Timeline.h"

namespace plotwave::minigames::jackpot {

enum class JackpotPhase : uint8_t { Idle, WaitingForResult, StopReel0, StopReel1, StopReel2, WaitReels, ShowResult };

// What the scene supplies besides the layout.
struct JackpotContent {
    std::vector<std::shared_ptr<platform::Texture>> slotImages;  // the reel symbols, in symbol-index order
    std::vector<std::string> slotNames;  // the server's symbol names, at the indexes of slotImages
    std::vector<std::shared_ptr<platform::AudioClip>> sfx;  // effect clips, found by name
    // Pictures for images of the layout, by the image's path below the canvas ("ChestClosed").
    std::map<std::string, std::shared_ptr<platform::Texture>, std::less<>> pictures;
    std::unique_ptr<SoundChannel> bgmSource;  // the background music
    std::unique_ptr<SoundChannel> sfxSource;  // the effects
};

// Empty when the machine can run on `content`, else why not: at least two symbols (a loss needs a symbol that
// differs from the neighbouring reel's), every symbol picture wider than 0, no more names than pictures, both
// audio sources.
std::string CheckJackpotContent(const JackpotContent& content);

// The machine's own content from an assets folder: symbols "jackpot/symbols/<name>.png" for the names of
// kJackpotSymbolNames, effects "jackpot/sounds/<name>.wav" for kJackpotClipNames and the music
// "jackpot/sounds/bgm.wav" on two channels of `mixer`. A file that cannot be read is logged and left out.
JackpotContent LoadJackpotContent(const std::filesystem::path& assets, std::shared_ptr<platform::AudioMixer> mixer);
inline constexpr std::array<std::string_view, 8> kJackpotSymbolNames = {"cherry", "heart",  "lemon", "rabbit",
                                                                        "corvex", "kun",    "chan",  "seven"};
inline constexpr std::array<std::string_view, 8> kJackpotClipNames = {
    "click001", "click002", "click003", "charge001", "win001", "coins001", "chest001", "win003"};

class Jackpot final : public platform::Component, public app::IMinigame {
public:
    // Builds the machine under a new root object "Jackpot": the layout `layoutJson` (named `layoutFile` in
    // messages, its canvas below the root, as assets/ui/jackpot.json) and a camera. Then registers it, leaves it
    // hidden and builds one reel per child of "Reels". Null, with an error logged and nothing registered or left
    // built, when the content fails CheckJackpotContent or the layout is refused or lacks one of its parts.
    // `random` draws the reel speeds and the loss symbols (null: one seeded from the system).
    static Jackpot* Create(std::string_view layoutJson, std::string_view layoutFile, JackpotContent content,
                           std::shared_ptr<platform::Random> random = nullptr);
    // Create with assets/ui/jackpot.json and LoadJackpotContent of `assets`.
    static Jackpot* CreateFromAssets(const std::filesystem::path& assets, std::shared_ptr<platform::AudioMixer> mixer);

    // --- The minigame ------------------------------------------------------------------------------------------
    std::string Name() const override { return "slot"; }
    // Shows the machine and fades it in over 0.5 s; resets the reels and applies "jackpot.mute".
    void StartGame(app::MinigameRequestResult requestResult, std::function<void()> onFinished,
                   std::function<void()> onExit) override;
    void Exit() override { OnExit(); }
    // Shows the available or the unavailable text.
    void SetAvailable(bool available) override;
    void SetPoints(int points) override;

    // --- Handlers of the layout's controls -----------------------------------------------------------------------
    // A tap on the machine.
    void OnInput() { UpdatePhase(); }
    // The exit button and the back key: fades out over 0.5 s, then hides the machine and runs onExit. Ignored while
    // the schedule runs and while the machine is not shown.
    void OnExit();
    void OnMute() { SetSoundEnabled(false); }
    void OnUnmute() { SetSoundEnabled(true); }

    // --- Steps ---------------------------------------------------------------------------------------------------
    // Switches both audio sources and the mute buttons, starts the music when on, stores "jackpot.mute".
    void SetSoundEnabled(bool on);
    // Plays the first effect clip of this name once, when effects are on; an unknown name plays nothing.
    void PlaySFX(std::string_view name);
    // Moves the spin on by one step (a tap, or each frame while waiting for the reels).
    void UpdatePhase();
    // Stops reel i on its symbol: on a win the server's symbol, on a loss one that differs from reel i − 1's.
    void RollSlot(size_t reel);
    // The win display's dimmed background, glows and coins (on), or the plain machine (off).
    void SetWinGameObjecsVisible(bool on);

    // --- State ---------------------------------------------------------------------------------------------------
    JackpotPhase Phase() const { return phase_; }
    int Points() const { return points_; }
    const std::optional<std::string>& Icon() const { return icon_; }
    bool Available() const { return available_; }
    const story::Timeline& MachineTimeline() const { return timeline_; }
    size_t ReelCount() const { return reels_.size(); }
    JackpotReel& Reel(size_t i) const { return *reels_[i]; }
    platform::Camera& MachineCamera() const { return *camera_; }
    platform::ui::Canvas& MachineCanvas() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // The parts of the layout the machine drives, found once at creation.
    struct Parts {
        platform::SceneObject* canvas = nullptr;
        platform::SceneObject* exitBtn = nullptr;
        platform::ui::Text* availableText = nullptr;
        platform::ui::Text* unavailableText = nullptr;
        platform::ui::Text* loseText = nullptr;
        platform::ui::Text* pointsText = nullptr;
        platform::ui::Image* fade = nullptr;
        std::vector<platform::ui::RectTransform*> slotRects;
        platform::ui::Image* bkg = nullptr;
        std::array<platform::ui::Image*, 4> glows{};
        platform::ui::Image* chestClosed = nullptr;
        platform::ui::Image* chestOpened = nullptr;
        platform::ui::UiParticleEffect* coins = nullptr;
        platform::ui::UiParticleEffect* stars = nullptr;
        platform::ui::Text* winPoints = nullptr;
        platform::ui::Image* muteBtn = nullptr;
        platform::ui::Image* unmuteBtn = nullptr;
    };
    static bool FindParts(platform::SceneObject& canvas, Parts& parts, std::string& error);
    void Setup(Parts parts, JackpotContent content, std::shared_ptr<platform::Random> random,
               platform::Camera& camera);
    void OnResult(uint64_t turn, int points, std::string icon);
    void PlayWin();
    void PlayLoss();
    void Rotate(float dt);
    // A symbol index other than `previous` (any index when previous is none).
    int DrawSymbol(int previous);

    Parts ui_;
    JackpotContent content_;
    std::shared_ptr<platform::Random> random_;
    platform::Camera* camera_ = nullptr;
    std::vector<std::unique_ptr<JackpotReel>> reels_;

    JackpotPhase phase_ = JackpotPhase::Idle;
    app::MinigameRequestResult requestResult_;
    std::function<void()> onFinished_;
    std::function<void()> onExit_;
    bool available_ = false;
    bool registered_ = false;
    platform::Vector3 availableScale_{1, 1, 1};
    int points_ = 0;
    std::optional<std::string> icon_;
    uint64_t turn_ = 0;  // the turn a result is awaited for; a leave or a new start moves it on
    story::Timeline timeline_;
    std::array<platform::Color, 4> glowColours_{};
    platform::Color muteColour_;
};

}  // namespace plotwave::minigames::jackpot
