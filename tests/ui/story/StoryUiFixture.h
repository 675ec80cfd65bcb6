/*
 * Gives story UI tests a complete scene and lets them act on it by scene path, by tap or through
 * the presenter. The constructor sets up the scoped surroundings and builds the view; SetUp then
 * runs one frame, makes the presenter and connects the listener, so a derived SetUp has to call
 * this one before it touches the presenter. What the presenter reports ends up as short strings in
 * the listener's log, which tests search through Joined(). Purchases stop in the listener until
 * Answer() runs one of their two actions, so a test can look at the UI in between.
 */
#pragma once
// The whole story UI (assets/ui/story-ui.json) on a 1080 × 1920 screen with a recording render device, an event
// system, the monospace text metrics (half an em per character) and a fresh text table, with a presenter made over
// it and a recording listener. The UI test driver steps whole frames of 1/30 s.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RecordingDevice.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "ui/story/GameUIPresenter.h"
#include "ui/story/GameUIView.h"
#include "ui/story/GraphicRaycasterFX.h"
#include "ui/story/StoryLayouts.h"
#include "ui/story/StoryUiStage.h"

namespace plotwave::ui::test {

// Records every report; prices come from `prices`, purchases wait in `purchases` until the test answers them.
class RecordingListener final : public IGameUIListener {
public:
    struct Purchase {
        std::string id;
        Action onSuccess, onFailure;
    };
    std::map<std::string, int> prices;
    std::vector<Purchase> purchases;
    std::optional<std::string> backlog;
    std::vector<std::string> log;
    bool pricesDropWhenBought = true;  // a success prices the id at 0 before the success action runs

    // Entries are joined by single spaces in the order they came, for example "TextBox(on)
    // Choices(on)", so a test can search for one entry or compare the whole run.
    std::string Joined() const {
        std::string all;
        for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
        return all;
    }
    // Answers the oldest waiting purchase.
    void Answer(bool success) {
        // A fatal assertion leaves just this method, not the test that called it; the front()
        // below is then never reached on an empty vector.
        ASSERT_FALSE(purchases.empty());
        // The purchase is moved out and erased before its action runs, so an action that asks for
        // another purchase can append to the vector without disturbing this one.
        Purchase p = std::move(purchases.front());
        purchases.erase(purchases.begin());
        if (success) {
            if (pricesDropWhenBought) prices[p.id] = 0;
            p.onSuccess();
        } else {
            p.onFailure();
        }
    }

    // An id without a price costs 0, so a test that sets no prices sees every purchase as free.
    int PriceOf(const std::string& id) override {
        const auto found = prices.find(id);
        return found == prices.end() ? 0 : found->second;
    }
    // Neither action runs inside this call. Both wait in `purchases`, oldest first, until Answer()
    // picks one.
    void RunPurchase(const std::string& id, Action onSuccess, Action onFailure) override {
        log.push_back("RunPurchase(" + id + ")");
        purchases.push_back({id, std::move(onSuccess), std::move(onFailure)});
    }
    std::optional<std::string> BacklogText() override {
        log.push_back("BacklogText");
        return backlog;
    }
    void TextBoxVisible(bool visible) override { log.push_back(visible ? "TextBox(on)" : "TextBox(off)"); }
    void ChoicesVisible(bool visible) override { log.push_back(visible ? "Choices(on)" : "Choices(off)"); }
    void OnBacklogVisible(bool visible) override { log.push_back(visible ? "Backlog(on)" : "Backlog(off)"); }
};

inline std::filesystem::path UiFolder() { return std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui"; }

// The order of the members matters: scopedDevice is built from device, and the scopes must be in
// place before the constructor body creates objects. Destruction runs the other way, so the driver
// goes before the world it steps.
struct StoryUiFixture : ::testing::Test {
    platform::RecordingDevice device{{1080, 1920}};
    platform::ScopedDevice scopedDevice{device};
    story::Engine::Scoped engine;
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    MetricsScope metrics{std::make_shared<platform::MonospaceMetrics>()};
    app::LocalizedText::Scoped texts;
    platform::LogCapture log;
    GameUIView* view = nullptr;
    std::shared_ptr<GameUIPresenter> presenter;
    RecordingListener listener;
    std::unique_ptr<platform::ui::UiTestDriver> ui;

    StoryUiFixture() {
        platform::Input::Current().SetScreenSize(1080, 1920);
        platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
        view = StoryLayouts::BuildStoryUI(UiFolder());
        // A constructor cannot use ASSERT, so a failed build just leaves the view null here and
        // SetUp reports it together with the captured log.
        if (view) {
            // With the effect on, clicks would add TapEffect objects to the canvas and so change
            // the scene under test.
            if (auto* fx = view->GetComponent<GraphicRaycasterFX>()) fx->effectEnabled = false;
        }
        ui = std::make_unique<platform::ui::UiTestDriver>();
    }
    // A destructor body runs before the members are destroyed, so the view is let go while the
    // world and the engine still exist.
    ~StoryUiFixture() override { story::Content::SetView(nullptr); }

    void SetUp() override {
        ASSERT_NE(view, nullptr) << LogText();
        ui->Frame();  // the widgets start
        presenter = GameUIPresenter::Create();
        presenter->listener = &listener;
    }

    std::string LogText() const {
        std::string all;
        for (const platform::LogEntry& e : log.Entries()) all += e.text + "\n";
        return all;
    }
    GameTextUI& Box() { return *view->TextBox(); }
    QuestionUI& Questions() { return *view->Questions(); }
    GameModalUI& Modal() { return *view->Modal(); }
    // A path that does not exist gives false just like an inactive object. A check for hidden
    // therefore says more when the same path was seen shown earlier in the test.
    bool Shown(std::string_view path) {
        platform::SceneObject* object = platform::World::Current().FindObject(path);
        return object && object->ActiveInHierarchy();
    }
    // A missing object or text yields a message with the path, so a failed comparison names the
    // wrong path instead of showing an empty string.
    std::string TextAt(std::string_view path) {
        platform::SceneObject* object = platform::World::Current().FindObject(path);
        auto* text = object ? object->GetComponent<platform::ui::Text>() : nullptr;
        return text ? text->GetText() : "(no text at " + std::string(path) + ")";
    }
    // Taps the centre of the n-th choice button (0 first) through the real raycaster.
    bool TapChoice(size_t n) {
        const std::vector<QuestionChoiceUI*> choices = Questions().Choices();
        if (n >= choices.size()) return false;
        // Choices may have been added since the last frame, so the layout is brought up to date
        // before the rectangle is read.
        platform::ui::Canvas::ForceUpdateCanvases();
        // The rectangle is in canvas units while the driver taps in screen points, hence the
        // conversion. A rectangle at (100, 400) of 880 × 120 has its centre at (540, 460).
        const platform::Rect r = choices[n]->Owner().GetComponent<platform::ui::RectTransform>()->WorldRect();
        const platform::Vector2 centre = view->_canvas->CanvasToScreenPoint({r.x + r.width / 2, r.y + r.height / 2});
        ui->TapAt(centre);
        return true;
    }
};

}  // namespace plotwave::ui::test
