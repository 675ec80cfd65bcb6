// Wrapping and typing a long Japanese text: time per character, compared in the same run with
// ICU's line break iterator (a library pass over the same text) and with copying the line once
// (the least a frame that hands a new text to the renderer can cost). Then counts the heap
// allocations of typing one frame's characters in steady state; the target is zero.

#include "story/RichText.h"
#include "story/TextLayout.h"
#include "platform/text/Utf8.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

using plotwave::story::RichText;
using plotwave::story::TextLayout;

constexpr int kCharacters = 10000;
constexpr int kLineLength = 18;
constexpr int kCharsPerFrame = 2;  // a fast typing speed at 30 frames per second
constexpr double kFrameSeconds = 1.0 / 30.0;

// Dialogue-like Japanese with the held-back characters (。、！？」っー…) spread through it.
const char* const kPhrases[] = {
    "「ちょっと待って！」", "今日はとても良い天気ですね。", "散歩に行きませんか？", "そうだね……",
    "コーヒーを飲もう、", "桜がもう咲いているそうです。", "やっぱり、", "ゲームセンターへ行った。",
};

// The plain text, or with a colour, bold or size tag around every third phrase.
std::string MakeJapaneseText(bool withTags) {
    std::string text;
    int units = 0;
    for (int i = 0; units < kCharacters; ++i) {
        const std::string phrase = kPhrases[i % std::size(kPhrases)];
        std::string piece = phrase;
        if (withTags && i % 3 == 0) {
            static const char* const open[] = {"<color=#ff8080>", "<b>", "<size=40>"};
            static const char* const close[] = {"</color>", "</b>", "</size>"};
            piece = open[(i / 3) % 3] + phrase + close[(i / 3) % 3];
        }
        const int phraseUnits = static_cast<int>(plotwave::platform::Utf8ToUtf16(phrase).size());
        if (units + phraseUnits > kCharacters) break;
        text += piece;
        units += phraseUnits;
    }
    while (units < kCharacters) text += "あ", ++units;
    return text;
}

void SetPerCharacter(benchmark::State& state, int characters) {
    state.counters["per_char"] = benchmark::Counter(static_cast<double>(characters),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_WrapLines(benchmark::State& state) {
    const std::string text = MakeJapaneseText(false);
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::WrapLines(text, kLineLength));
    SetPerCharacter(state, kCharacters);
}
BENCHMARK(BM_WrapLines)->Unit(benchmark::kMicrosecond);

// Reference: ICU's Japanese line break iterator over the same text.
void BM_IcuLineBreakIterator(benchmark::State& state) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(MakeJapaneseText(false));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU line break data");
        return;
    }
    for (auto _ : state) {
        breaks->setText(text);
        int count = 0;
        for (int32_t p = breaks->first(); p != icu::BreakIterator::DONE; p = breaks->next()) ++count;
        benchmark::DoNotOptimize(count);
    }
    SetPerCharacter(state, kCharacters);
}
BENCHMARK(BM_IcuLineBreakIterator)->Unit(benchmark::kMicrosecond);

void BM_SplitRichText(benchmark::State& state) {
    const std::string text = MakeJapaneseText(true);
    for (auto _ : state) benchmark::DoNotOptimize(RichText(text).VisibleLength());
    SetPerCharacter(state, kCharacters);
}
BENCHMARK(BM_SplitRichText)->Unit(benchmark::kMicrosecond);

// A hostile line of tens of thousands of tags: the tags of every opening tag lie far apart, or never
// pair at all, so trying every later closing tag for each opening tag would be quadratic. "per_tag" is
// the cost of splitting and pairing one tag.
std::string MakeHostileTagLine(int tags, bool paired) {
    std::string text;
    for (int i = 0; i < tags / 2; ++i) text += i % 2 ? "<b>x" : "<color=#ff0000>y";
    for (int i = 0; i < tags / 2; ++i) text += paired ? (i % 2 ? "</color>" : "</b>") : "</i>";
    return text;
}

void BM_SplitHostileTagLine(benchmark::State& state) {
    const int tags = static_cast<int>(state.range(0));
    const std::string text = MakeHostileTagLine(tags, state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(RichText(text).VisibleLength());
    state.counters["per_tag"] = benchmark::Counter(static_cast<double>(tags),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplitHostileTagLine)
    ->ArgNames({"tags", "paired"})
    ->Args({1000, 1})
    ->Args({40000, 1})
    ->Args({40000, 0})
    ->Unit(benchmark::kMillisecond);

// Types the whole text out one character per step; "per_char" is one frame's typed text.
void BM_TypeWholeText(benchmark::State& state) {
    RichText text(MakeJapaneseText(true));
    for (auto _ : state) {
        for (int n = 1; n <= text.VisibleLength(); ++n) benchmark::DoNotOptimize(text.GetTypedText(n).data());
    }
    SetPerCharacter(state, text.VisibleLength());
}
BENCHMARK(BM_TypeWholeText)->Unit(benchmark::kMillisecond);

// Reference: copying the whole tagged line once per step.
void BM_CopyLinePerStep(benchmark::State& state) {
    const std::string source = MakeJapaneseText(true);
    std::string copy;
    copy.reserve(source.size());
    for (auto _ : state) {
        for (int n = 1; n <= kCharacters; ++n) {
            copy.assign(source);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    SetPerCharacter(state, kCharacters);
}
BENCHMARK(BM_CopyLinePerStep)->Unit(benchmark::kMillisecond);

// One frame of typing in steady state; "allocs_per_frame" counts heap allocations in it.
void BM_TypeOneFrame(benchmark::State& state) {
    RichText text(MakeJapaneseText(true));
    int n = 1;
    text.GetTypedText(n);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = plotwave::bench::AllocationCount();
        n = n + kCharsPerFrame < text.VisibleLength() ? n + kCharsPerFrame : 1;
        benchmark::DoNotOptimize(text.GetTypedText(n).data());
        allocations += plotwave::bench::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypeOneFrame)->Unit(benchmark::kMicrosecond);

// A summary in plain words, measured once outside the benchmark loops.
void PrintSummary() {
    using Clock = std::chrono::steady_clock;
    const std::string plain = MakeJapaneseText(false);
    auto t0 = Clock::now();
    constexpr int kWrapRuns = 20;
    for (int i = 0; i < kWrapRuns; ++i) benchmark::DoNotOptimize(TextLayout::WrapLines(plain, kLineLength));
    const double wrapNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kWrapRuns / kCharacters;

    const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(plain);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
    double icuNs = 0;
    if (U_SUCCESS(status)) {
        t0 = Clock::now();
        for (int i = 0; i < kWrapRuns; ++i) {
            breaks->setText(utf16);
            int count = 0;
            for (int32_t p = breaks->first(); p != icu::BreakIterator::DONE; p = breaks->next()) ++count;
            benchmark::DoNotOptimize(count);
        }
        icuNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kWrapRuns / kCharacters;
    }

    RichText text(MakeJapaneseText(true));
    std::string copy;
    copy.reserve(text.Source().size());
    t0 = Clock::now();
    for (int n = 1; n < text.VisibleLength(); n += kCharsPerFrame) {
        copy.assign(text.Source());
        benchmark::DoNotOptimize(copy.data());
    }
    const double copySeconds = std::chrono::duration<double>(Clock::now() - t0).count();

    text.GetTypedText(1);
    const uint64_t before = plotwave::bench::AllocationCount();
    int frames = 0;
    t0 = Clock::now();
    for (int n = 1; n < text.VisibleLength(); n += kCharsPerFrame, ++frames) {
        benchmark::DoNotOptimize(text.GetTypedText(n).data());
    }
    const double typeSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const uint64_t allocations = plotwave::bench::AllocationCount() - before;

    std::printf("\nSummary (%d-character Japanese text, %d characters per line, %d characters per frame)\n",
                kCharacters, kLineLength, kCharsPerFrame);
    std::printf("  wrapping: %.1f ns per character (%.2fx ICU's line break iterator over the same text)\n", wrapNs,
                icuNs > 0 ? wrapNs / icuNs : 0.0);
    std::printf("  typing:   %.1f ns per character typed (one frame's text: %.2f us, %.3f%% of a 30 fps frame; "
                "%.2fx copying the line once)\n",
                typeSeconds * 1e9 / (frames * kCharsPerFrame), typeSeconds * 1e6 / frames,
                100.0 * typeSeconds / frames / kFrameSeconds, typeSeconds / copySeconds);
    std::printf("  typing:   %.3f heap allocations per frame in steady state over %d frames (target 0)\n",
                static_cast<double>(allocations) / frames, frames);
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
