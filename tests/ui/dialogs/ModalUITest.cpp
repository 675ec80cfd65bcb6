/*
 * Runs the modal stack against a fake dialog kind whose requests write into one shared widget and
 * log each show, hide and destruction to a journal. Open passes the caller's action through
 * PushWithResult, so an answer goes from the widget to the layer's wrapper, which closes the
 * dialog and then runs the action. The tests compare the journal for the order of steps and
 * `answers` for the results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogStage.h"
#include "ui/dialogs/ModalUI.h"

namespace plotwave::ui {
namespace {

// One widget shared by every request of its kind: it shows what the last Show wrote.
struct RecordingWidget {
    std::string content;
    std::function<void(int)> action;
    bool visible = false;
    void Answer(int result) {
        // Calls a copy because the action may open another dialog of this kind, whose Show assigns
        // `action` while the old one is still running. With no action set, nothing happens.
        if (auto copy = action) copy(result);
    }
};

struct Journal {
    std::vector<std::string> lines;
    std::string Take() {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : " ") + line;
        lines.clear();
        return out;
    }
};

class RecordingRequest : public IModalRequest {
public:
    RecordingRequest(RecordingWidget& widget, Journal& journal, std::string content, bool closable,
                     std::function<void(int)> action)
        : widget_(widget), journal_(journal), content_(std::move(content)), closable_(closable), action_(std::move(action)) {}
    // Logging from the destructor makes the moment the last owner lets go visible as "~B". It also
    // means the journal must outlive each request.
    ~RecordingRequest() override { journal_.lines.push_back("~" + content_); }
    std::function<void(RecordingRequest&)> onShow;  // runs inside Show, after the widget is visible
    void Show() override {
        // Content and action are written again on each Show, which is how a lower dialog gets its
        // own text and answer back after the one above used the widget.
        widget_.content = content_;
        widget_.action = action_;
        widget_.visible = true;
        journal_.lines.push_back("show " + content_);
        // Runs last, so a hook that answers at once already finds this request's action in the
        // widget.
        if (onShow) onShow(*this);
    }
    void Hide() override {
        widget_.visible = false;
        journal_.lines.push_back("hide " + content_);
    }
    void Cancel() override {
        // Answers through whatever action the widget holds now, so it is right only for the
        // request shown last. A request that isn't closable gives no answer, and CancelTopmost
        // then reports false.
        if (closable_) widget_.Answer(-1);
    }

private:
    RecordingWidget& widget_;
    Journal& journal_;
    std::string content_;
    bool closable_;
    std::function<void(int)> action_;
};

class TestLayer : public ModalUI {
public:
    RecordingWidget widget;
    Journal* journal = nullptr;
    std::shared_ptr<ModalEntry> Open(std::string content, std::function<void(int)> action, bool closable = true,
                                     std::function<void(RecordingRequest&)> onShow = {}) {
        // The request receives the layer's wrapper, not the caller's action. The factory captures
        // by reference and moves onShow out, so it has to run once, before Open returns.
        return PushWithResult(std::move(action), [&](std::function<void(int)> wrapper) {
            auto request = std::make_shared<RecordingRequest>(widget, *journal, content, closable, std::move(wrapper));
            request->onShow = std::move(onShow);
            return request;
        });
    }
    using ModalUI::CloseModal;
    using ModalUI::Push;
};

struct StackFixture : testing::DialogStage {
    Journal journal;
    std::vector<std::string> answers;
    TestLayer* layer = nullptr;
    StackFixture() {
        platform::SceneObject* object = platform::World::Current().CreateObject("Layer");
        // Starts switched off, so a test can tell that the first push switches the layer on.
        object->SetActive(false);
        layer = object->AddComponent<TestLayer>();
        layer->journal = &journal;
    }
    ~StackFixture() override { layer->CloseAll(); }  // the requests go while the journal is still there
    std::function<void(int)> Record(std::string name) {
        return [this, name](int result) { answers.push_back(name + "=" + std::to_string(result)); };
    }
};

TEST_F(StackFixture, TwoDialogsOfOneKindShareTheWidgetAndTheLowerComesBackWithItsOwnContent) {
    layer->Open("A", Record("A"));
    EXPECT_TRUE(layer->Owner().ActiveSelf()) << "the layer is on from the first push";
    layer->Open("B", Record("B"));
    EXPECT_EQ(journal.Take(), "show A hide A show B");
    EXPECT_EQ(layer->widget.content, "B");

    layer->widget.Answer(1);
    EXPECT_EQ(journal.Take(), "hide B show A ~B") << "closed first, shown below, request gone after its action";
    EXPECT_EQ(layer->widget.content, "A");
    EXPECT_EQ(answers, (std::vector<std::string>{"B=1"}));
    layer->widget.Answer(2);
    EXPECT_FALSE(layer->IsOpen());
    EXPECT_FALSE(layer->Owner().ActiveSelf());
    EXPECT_EQ(answers, (std::vector<std::string>{"B=1", "A=2"}));
}

TEST_F(StackFixture, AnAnswerRunsTheCallersActionOnceAfterItsDialogClosed) {
    bool openWhenAnswered = true;
    layer->Open("A", [&](int) { openWhenAnswered = layer->IsOpen(); answers.push_back("A"); });
    const std::function<void(int)> press = layer->widget.action;  // a button keeps firing what it was given
    press(1);
    // The dialog is already closed, so this second press through the kept copy must not reach the
    // caller again.
    press(1);
    layer->CancelTopmost();
    EXPECT_EQ(answers, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(openWhenAnswered);
}

TEST_F(StackFixture, CloseAllDropsEveryDialogWithoutAnAction) {
    for (const char* name : {"A", "B", "C"}) layer->Open(name, Record(name));
    journal.Take();
    layer->CloseAll();
    // The dialogs go from the top down with no "show" in between. B and A are hidden again here
    // although each was hidden when the next one opened.
    EXPECT_EQ(journal.Take(), "hide C ~C hide B ~B hide A ~A");
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(layer->IsOpen());
    EXPECT_FALSE(layer->Owner().ActiveSelf());
    layer->CloseAll();  // empty: nothing
}

TEST_F(StackFixture, CancelTopmostAnswersOnlyWhatCanBeDismissed) {
    EXPECT_FALSE(layer->CancelTopmost()) << "empty stack";
    EXPECT_FALSE(layer->Owner().ActiveSelf());
    layer->Open("Closable", Record("Closable"));
    layer->Open("Fixed", Record("Fixed"), false);
    // The cancel stops at the topmost dialog; it does not pass on to the closable one below.
    EXPECT_FALSE(layer->CancelTopmost()) << "a dialog that ignores cancels stays";
    EXPECT_EQ(layer->Count(), 2u);
    EXPECT_EQ(layer->widget.content, "Fixed");
    layer->widget.Answer(0);
    EXPECT_TRUE(layer->CancelTopmost());
    layer->CloseTopmost();  // the back key on an empty stack
    EXPECT_EQ(answers, (std::vector<std::string>{"Fixed=0", "Closable=-1"}));
}

TEST_F(StackFixture, AResultActionMayOpenTheNextDialogOfTheSameKind) {
    layer->Open("Below", Record("Below"));
    layer->Open("First", [&](int) { layer->Open("Second", Record("Second")); });
    layer->widget.Answer(1);
    EXPECT_EQ(layer->widget.content, "Second");
    EXPECT_TRUE(layer->widget.visible);
    EXPECT_EQ(layer->Count(), 2u);
    layer->widget.Answer(5);
    EXPECT_EQ(layer->widget.content, "Below");
    EXPECT_EQ(answers, (std::vector<std::string>{"Second=5"}));
}

TEST_F(StackFixture, AWidgetAnsweringInsideItsOwnShowStillClosesItsDialog) {
    layer->Open("Below", Record("Below"));
    layer->Open("Eager", Record("Eager"), true, [](RecordingRequest&) {});
    // The answer 7 arrives while the layer is still inside this dialog's Show, so only "Below" and
    // "Eager" may remain.
    layer->Open("Instant", Record("Instant"), true, [this](RecordingRequest&) { layer->widget.Answer(7); });
    EXPECT_EQ(answers, (std::vector<std::string>{"Instant=7"}));
    EXPECT_EQ(layer->Count(), 2u);
    EXPECT_EQ(layer->widget.content, "Eager");
}

TEST_F(StackFixture, ClosingAnEntryThatIsNotOnTheStackDoesNothing) {
    auto entry = layer->Open("A", Record("A"));
    layer->CloseModal(nullptr);
    ModalEntry stranger(nullptr);
    layer->CloseModal(&stranger);
    EXPECT_EQ(layer->Count(), 1u);
    layer->CloseModal(entry.get());
    // `entry` still owns the object, so the pointer is valid and the second call tests an entry
    // that has left the stack.
    layer->CloseModal(entry.get());
    EXPECT_FALSE(layer->IsOpen());
    EXPECT_TRUE(answers.empty()) << "closing is not answering";
}

}  // namespace
}  // namespace plotwave::ui
