// Resource hot paths against a plain baseline in the same run:
//   - DecodeText of a UTF-8 story text vs copying the same bytes into a string (the floor);
//   - ResourceCache::Get, the lookup every node creation makes, vs an unordered_map find of the joined key;
//   - a take-over of 1000 loaded entries between two states.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "resources/ResourceCache.h"
#include "resources/ResourceProvider.h"

using namespace plotwave::resources;

namespace {

ByteArray StoryText() {
    std::string line = "The rain had not stopped since the ferry left. 雨はまだ止まない。\n";
    std::string text;
    while (text.size() < (1 << 20)) text += line;
    return ByteArray(text.begin(), text.end());
}

void BM_DecodeTextUtf8(benchmark::State& state) {
    ByteArray bytes = StoryText();
    for (auto _ : state) benchmark::DoNotOptimize(ResourceProvider::DecodeText(&bytes, bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTextUtf8);

void BM_CopyToStringBaseline(benchmark::State& state) {
    ByteArray bytes = StoryText();
    for (auto _ : state) benchmark::DoNotOptimize(std::string(bytes.begin(), bytes.end()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyToStringBaseline);

struct Value {
    int n = 0;
};
class ValueLoader : public TypedResourceLoader<std::shared_ptr<Value>> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        value = std::make_shared<Value>();
        onComplete();
    }
    void Unload() override { value.reset(); }
};

std::string Name(int i) { return "chapter01/pics/background_" + std::to_string(i) + ".png"; }

void BM_CacheGet(benchmark::State& state) {
    ResourceCache cache;
    cache.SetCapacity<ValueLoader>(16);
    for (int i = 0; i < 1000; ++i) cache.Add<ValueLoader>(Name(i), {"atlas.txt"});
    cache.Load(nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back(Name(i));
    std::vector<std::string> extra = {"atlas.txt"};
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cache.Get<std::shared_ptr<Value>>(names[i++ % 1000], extra));
}
BENCHMARK(BM_CacheGet);

void BM_MapFindBaseline(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 1000; ++i) map[Name(i) + "@atlas.txt"] = i;
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back(Name(i));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(map.find(names[i++ % 1000] + "@atlas.txt"));
}
BENCHMARK(BM_MapFindBaseline);

void BM_TakeOver1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResourceCache previous;
        for (int i = 0; i < 1000; ++i) previous.Add<ValueLoader>(Name(i), {});
        previous.Load(nullptr);
        ResourceCache next;
        for (int i = 500; i < 1500; ++i) next.Add<ValueLoader>(Name(i), {});
        state.ResumeTiming();
        next.TakeOver(&previous, true);
        next.Load(nullptr);
        previous.Unload();
    }
}
BENCHMARK(BM_TakeOver1000);

}  // namespace

BENCHMARK_MAIN();
