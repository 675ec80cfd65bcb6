#pragma once
// A four-symbol machine built from assets/ui/jackpot.json on a virtual clock: a seeded random source, a recording
// sound sink, a temporary settings store, an event system and the UI test driver on a 720 x 1280 screen.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/MinigameRegistry.h"
#include "minigames/jackpot/Jackpot.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/input/Input.h"
#include "platform/prefs/Settings.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestDriver.h"
#include "support/TempDir.h"

namespace plotwave::minigames::jackpot::test {

// What the machine played, with the time of the machine's own schedule (the fades, the win, the loss).
struct Played {
    double time;
    std::string what;  // a clip name, "music", "music off" or "effects off"
};

class RecordingChannel final : public SoundChannel {
public:
    RecordingChannel(std::string name, std::vector<Played>* log, std::function<double()> clock)
        : name_(std::move(name)), log_(log), clock_(std::move(clock)) {}
    void SetEnabled(bool on) override {
        if (enabled_ && !on) log_->push_back({clock_(), name_ + " off"});
        enabled_ = on;
    }
    bool Enabled() const override { return enabled_; }
    void Play() override {
        if (enabled_) log_->push_back({clock_(), name_});
    }
    void PlayOneShot(const std::shared_ptr<platform::AudioClip>& clip) override {
        if (enabled_ && clip) log_->push_back({clock_(), clip->Name()});
    }

private:
    std::string name_;
    std::vector<Played>* log_;
    std::function<double()> clock_;
    bool enabled_ = true;
};

inline std::string LayoutText() {
    return platform::Files::ReadText(std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui/jackpot.json").value();
}

class JackpotFixture : public ::testing::Test {
protected:
    static constexpr const char* kCanvas = "Jackpot/JackpotCanvas/";

    JackpotFixture() {
        app::MinigameRegistry::ResetForTests();
        platform::Input::Current().SetScreenSize(720, 1280);
        world->CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
    }
    ~JackpotFixture() override { app::MinigameRegistry::ResetForTests(); }
    void SetUp() override {
        machine = Build(Content());
        ASSERT_NE(machine, nullptr) << (log.Entries().empty() ? "" : log.Entries().back().text);
    }

    // The four symbols of the tests, each a 64 x 64 picture named after its symbol.
    static std::vector<std::string> Names() { return {"cherry", "lemon", "corvex", "seven"}; }
    JackpotContent Content(size_t symbols = 4) {
        JackpotContent content;
        const std::vector<std::string> names = Names();
        for (size_t i = 0; i < symbols; ++i) {
            auto picture = platform::Texture2D::Solid(64, 64, static_cast<uint8_t>(60 * i), 200, 90, 255);
            picture->SetName(names[i % names.size()]);
            content.slotImages.push_back(picture);
            content.slotNames.push_back(names[i % names.size()]);
        }
        for (std::string_view clip : kJackpotClipNames)
            content.sfx.push_back(platform::AudioClip::Create(std::string(clip), 8000, 1, std::vector<float>(80)));
        const auto clock = [this] {
            return machine ? static_cast<double>(story::MsToSeconds(machine->MachineTimeline().CurrentTimeMs())) : 0.0;
        };
        content.bgmSource = std::make_unique<RecordingChannel>("music", &played, clock);
        content.sfxSource = std::make_unique<RecordingChannel>("effects", &played, clock);
        return content;
    }
    Jackpot* Build(JackpotContent content) { return Jackpot::Create(LayoutText(), "ui/jackpot.json", std::move(content), random); }

    // Starts through the registry, as the host does; the host's request is kept in `deliver`.
    void Start() {
        app::MinigameRegistry::StartGame(
            "slot", [this](app::MinigameResult result) { ++requests, deliver = std::move(result); },
            [this] { ++finished; }, [this] { ++exits; });
    }
    // Started, available and past the fade-in.
    void Ready() {
        app::MinigameRegistry::SetAvailable(true);
        Start();
        ui.Frames(20);
    }
    bool Tap() { return ui.Click(std::string(kCanvas) + "Background"); }
    bool Shown(std::string_view part) const {
        platform::SceneObject* object = ui.Find(std::string(kCanvas) + std::string(part));
        return object && object->ActiveInHierarchy();
    }
    template <class T>
    T* Part(std::string_view part) const {
        return ui.Find(std::string(kCanvas) + std::string(part))->GetComponent<T>();
    }
    // Frames until `done` holds (false after `limit` frames).
    bool FramesUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            ui.Frame();
        }
        return done();
    }
    // A spin taken to its result: the tap, the host's answer and the three stops, then the reels landing.
    void Spin(int points, std::string icon) {
        ASSERT_TRUE(Tap()) << ui.LastError();
        ASSERT_EQ(machine->Phase(), JackpotPhase::WaitingForResult);
        deliver(points, std::move(icon));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap()) << ui.LastError();
        ASSERT_TRUE(FramesUntil([&] { return machine->Phase() == JackpotPhase::ShowResult; }));
    }
    std::vector<std::string> PlayedSince(size_t from) const {
        std::vector<std::string> names;
        for (size_t i = from; i < played.size(); ++i) names.push_back(played[i].what);
        return names;
    }

    testing::TempDir temp{"jackpot"};
    platform::Settings::Scoped settings{std::make_shared<platform::Settings>(temp / "settings.json")};
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    std::shared_ptr<const platform::TextMetrics> previousMetrics =
        platform::ui::Text::SetMetrics(std::make_shared<platform::MonospaceMetrics>());
    struct MetricsBack {
        std::shared_ptr<const platform::TextMetrics>* previous;
        ~MetricsBack() { platform::ui::Text::SetMetrics(*previous); }
    } metricsBack{&previousMetrics};
    platform::ui::UiTestDriver ui;
    platform::LogCapture log;
    std::shared_ptr<platform::Random> random = std::make_shared<platform::Random>(7);
    std::vector<Played> played;
    Jackpot* machine = nullptr;

    int requests = 0, finished = 0, exits = 0;
    app::MinigameResult deliver;
};

}  // namespace plotwave::minigames::jackpot::test
