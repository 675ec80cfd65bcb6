// The story UI's two hot paths:
//   typing: a 300-character marked-up line in the text box at 30 frames per second, each frame the typed text and
//           the canvas's layout and draw list (a whole frame of the world); the target is no heap allocation in a
//           frame after the line's first;
//   backlog: splitting a 5,000-line transcript into display lines, next to PCRE2 (interpreter and JIT) running the
//           pattern the splitter stands in for over the same text; the target is the splitter no slower than PCRE2.
// The summary after the runs prints the ratios and the allocation count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../story/AllocationCounter.h"
#include "../../../tests/ui/story/Pcre2Pattern.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "story/RichText.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/DynamicVScrollText.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/StoryLayouts.h"

namespace {

using Clock = std::chrono::steady_clock;
using plotwave::ui::DynamicVScrollText;

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr int kTranscriptLines = 5000;
constexpr int kCharsPerLine = 40;

// About 300 visible characters with a tag pair every few words.
std::string MarkedUpLine() {
    static const char* const words[] = {"the", "harbour", "lights", "flickered", "while", "Mina", "waited,", "counting",
                                        "the", "boats", "that", "never", "came", "back", "home."};
    std::string line;
    int visible = 0;
    for (int i = 0; visible < 300; ++i) {
        std::string word = words[i % std::size(words)];
        if (i % 7 == 3) word = "<b>" + word + "</b>";
        if (i % 11 == 5) word = "<color=#ffcc00>" + word + "</color>";
        if (i % 13 == 8) word = "<i>" + word + "</i>";
        line += (line.empty() ? "" : " ") + word;
        visible = plotwave::story::RichText(line).VisibleLength();
    }
    return line;
}

// "Speaker: text" lines of 10 to 120 characters, as the transcript holds them.
std::string MakeTranscript() {
    static const char* const speakers[] = {"Mina", "Captain Roy", "Old Sato", "??"};
    static const char* const words[] = {"we", "should", "leave", "before", "the", "tide", "turns,", "don't", "you",
                                        "think?", "Maybe.", "I", "heard", "something", "outside", "the", "window"};
    std::string text;
    unsigned seed = 7;
    for (int i = 0; i < kTranscriptLines; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string line = std::string(speakers[(seed >> 8) % std::size(speakers)]) + ":";
        const unsigned length = 10 + (seed >> 16) % 110;
        for (unsigned w = 0; line.size() < length; ++w) line += std::string(" ") + words[(seed + w * 7) % std::size(words)];
        text += line + "\n";
    }
    return text;
}

// The pattern the splitter stands in for, at the benchmark's line length.
class Pattern : public plotwave::ui::test::Pcre2Pattern {
public:
    explicit Pattern(bool jit) : Pcre2Pattern(LinePattern(kCharsPerLine), jit) {}
    void Lines(const std::string& text, std::vector<std::string>& lines) const { Groups(text, lines); }
};

// A world with the text box on a 1080 × 1920 canvas.
struct TypingStage {
    plotwave::platform::ScopedWorld world;
    plotwave::platform::Input::Scoped input{std::make_shared<plotwave::platform::Input>()};
    plotwave::ui::GameTextUI* box = nullptr;
    std::string line = MarkedUpLine();

    TypingStage() {
        plotwave::platform::Input::Current().SetScreenSize(1080, 1920);
        plotwave::platform::SceneObject* canvas = plotwave::platform::World::Current().CreateObject("UI");
        canvas->AddComponent<plotwave::platform::ui::Canvas>();
        box = plotwave::ui::StoryLayouts::BuildTextBox(canvas);
        Step();
    }
    void Step() { plotwave::platform::World::Current().Loop().Step(kFrameSeconds); }
    // A new line and its first frame.
    void Restart() {
        box->SetText(line);
        Step();
    }
};

struct TypingResult {
    double secondsPerFrame = 0;
    double allocationsPerFrame = 0;
    int frames = 0;
};

// Types the line `lines` times; frames after each line's first are timed and their allocations counted.
TypingResult TypeLines(TypingStage& stage, int lines) {
    TypingResult result;
    double seconds = 0;
    uint64_t allocations = 0;
    for (int i = 0; i < lines; ++i) {
        stage.Restart();
        while (!stage.box->IsTypingDone()) {
            const uint64_t before = plotwave::bench::AllocationCount();
            const auto t0 = Clock::now();
            stage.Step();
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
            allocations += plotwave::bench::AllocationCount() - before;
            ++result.frames;
        }
    }
    if (result.frames > 0) {
        result.secondsPerFrame = seconds / result.frames;
        result.allocationsPerFrame = static_cast<double>(allocations) / result.frames;
    }
    return result;
}

void BM_TypingFrame(benchmark::State& state) {
    TypingStage stage;
    stage.Restart();
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (stage.box->IsTypingDone()) {
            state.PauseTiming();
            stage.Restart();
            state.ResumeTiming();
        }
        const uint64_t before = plotwave::bench::AllocationCount();
        stage.Step();
        allocations += plotwave::bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMicrosecond);

void BM_SplitTranscript(benchmark::State& state) {
    const std::string text = MakeTranscript();
    std::vector<std::string> lines;
    for (auto _ : state) {
        DynamicVScrollText::SplitLines(text, kCharsPerLine, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitTranscript)->Unit(benchmark::kMicrosecond);

void BM_SplitTranscriptPcre2(benchmark::State& state) {
    const std::string text = MakeTranscript();
    const Pattern pattern(state.range(0) != 0);
    if (state.range(0) != 0 && !pattern.Jit()) state.SkipWithError("PCRE2 has no JIT here");
    std::vector<std::string> lines;
    for (auto _ : state) {
        pattern.Lines(text, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitTranscriptPcre2)->Arg(0)->Arg(1)->ArgName("jit")->Unit(benchmark::kMicrosecond);

template <class F>
double SecondsPerRun(int runs, F&& run) {
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) run();
    return std::chrono::duration<double>(Clock::now() - t0).count() / runs;
}

void PrintSummary() {
    const std::string text = MakeTranscript();
    std::vector<std::string> ours, theirs;
    DynamicVScrollText::SplitLines(text, kCharsPerLine, ours);
    const Pattern interpreter(false);
    const Pattern jit(true);
    interpreter.Lines(text, theirs);
    const bool same = ours == theirs;
    constexpr int kRuns = 20;
    const double oursSeconds = SecondsPerRun(kRuns, [&] { DynamicVScrollText::SplitLines(text, kCharsPerLine, ours); });
    const double interpreterSeconds = SecondsPerRun(kRuns, [&] { interpreter.Lines(text, theirs); });
    const double jitSeconds = jit.Jit() ? SecondsPerRun(kRuns, [&] { jit.Lines(text, theirs); }) : 0;

    TypingStage stage;
    TypeLines(stage, 1);  // warm up
    const TypingResult typing = TypeLines(stage, 5);

    std::printf("\nSummary\n");
    std::printf("  backlog: %d transcript lines (%zu bytes) into %zu display lines of at most %d characters%s\n",
                kTranscriptLines, text.size(), ours.size(), kCharsPerLine,
                same ? ", the same lines as PCRE2" : ", LINES DIFFER FROM PCRE2");
    std::printf("  backlog: splitter %.0f us, PCRE2 interpreter %.0f us (%.2fx), PCRE2 JIT %.0f us (%.2fx); target <= 1x\n",
                oursSeconds * 1e6, interpreterSeconds * 1e6, oursSeconds / interpreterSeconds, jitSeconds * 1e6,
                jitSeconds > 0 ? oursSeconds / jitSeconds : 0.0);
    std::printf("  typing:  %d-character line, %d frames after the first: %.1f us a frame (%.3f%% of a 30 fps frame), "
                "%.3f heap allocations a frame (target 0)\n",
                stage.box->CurrentText() ? plotwave::story::RichText(stage.line).VisibleLength() : 0, typing.frames,
                typing.secondsPerFrame * 1e6, 100.0 * typing.secondsPerFrame / kFrameSeconds,
                typing.allocationsPerFrame);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
