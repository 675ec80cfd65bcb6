// Looking up a screen's texts: LocalizedText::Resolve over a table of the size a language download brings,
// compared in the same run with the plain map lookup of a key built as a string (what a caller would write without
// the heterogeneous lookup). Then counts the heap allocations of one lookup per key; the target is zero.

#include "app/text/LocalizedText.h"

#include "../../story/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using plotwave::app::LocalizedText;
using plotwave::app::TextTable;

constexpr int kKeys = 2000;

std::string KeyOf(int i) { return "MENU_SCREEN_TEXT_KEY_" + std::to_string(i); }

struct Texts {
    LocalizedText::Scoped scoped;
    std::vector<LocalizedText> refs;
    std::unordered_map<std::string, std::string> plain;
    Texts() {
        TextTable table;
        for (int i = 0; i < kKeys; ++i) {
            table.emplace(KeyOf(i), "A translated text that is long enough to live on the heap " + std::to_string(i));
            plain.emplace(KeyOf(i), *table.at(KeyOf(i)));
            refs.emplace_back(KeyOf(i));
        }
        refs.emplace_back("MISSING_KEY_THAT_SHOWS_ITS_OWN_NAME");
        LocalizedText::SetI18N(table);
    }
};

void BM_Resolve(benchmark::State& state) {
    Texts texts;
    for (auto _ : state) {
        for (const LocalizedText& ref : texts.refs) benchmark::DoNotOptimize(LocalizedText::Resolve(ref).size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.refs.size()));
}
BENCHMARK(BM_Resolve);

void BM_PlainMapWithStringKey(benchmark::State& state) {
    Texts texts;
    for (auto _ : state) {
        for (const LocalizedText& ref : texts.refs) {
            auto found = texts.plain.find(std::string(*ref.Key()));
            benchmark::DoNotOptimize(found == texts.plain.end() ? ref.Key()->size() : found->second.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.refs.size()));
}
BENCHMARK(BM_PlainMapWithStringKey);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Texts texts;
    const uint64_t before = plotwave::bench::AllocationCount();
    size_t total = 0;
    for (const LocalizedText& ref : texts.refs) total += LocalizedText::Resolve(ref).size();
    const uint64_t allocations = plotwave::bench::AllocationCount() - before;
    std::printf("Resolve: %llu allocations for %zu lookups (%zu characters); target 0\n",
                static_cast<unsigned long long>(allocations), texts.refs.size(), total);
    benchmark::Shutdown();
    return allocations == 0 ? 0 : 1;
}
