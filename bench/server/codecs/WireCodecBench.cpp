// Encode and decode of a login-sized answer (about 20 KB): our record codec against msgpack-c++ packing
// and unpacking the same bytes, in the same run. Prints ours / msgpack-c++ time ratios (below 1: ours faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <msgpack.hpp>
#include <string>

#include "server/codecs/GeneratedFormatterRegistry.h"

namespace {

using namespace plotwave::server;

std::string Text(const char* stem, int i) { return std::string(stem) + std::to_string(i); }

LoginResponse MakeLoginAnswer() {
    LoginResponse answer;
    answer.loginBonus = LoginBonus{CurrencyBonus{5, 10}, false, true};
    AdBannerList banners;
    banners.dramas.emplace();
    for (int i = 0; i < 12; ++i) {
        banners.dramas->push_back(AdBanner{Text("https://cdn.example.test/banner/", i), Text("https://cdn.example.test/img/", i),
                                           Text("com.example.drama", i), 10 + i,
                                           ListOf<std::string>{std::string("launch"), std::string("menu")}});
    }
    answer.adBanners = banners;
    DramaInfo drama;
    drama.drama_id = 12;
    drama.version = "7";
    drama.serial = 3;
    drama.title = "The Lighthouse Keeper";
    drama.package_name = "com.example.lighthouse";
    drama.comment = "A drama in five episodes";
    drama.desc = "Storm season on a small island, and a letter that should never have arrived.";
    drama.drama_type_id = 1;
    drama.sex = DramaSex::Female;
    drama.episode_list.emplace();
    drama.chapter_list.emplace();
    for (int e = 0; e < 8; ++e) {
        drama.episode_list->push_back(EpisodeInfo{340 + e, Text("ep", e), Text("Episode ", e), Text("Episode text ", e), e + 1, 1, 8, 12});
        for (int c = 0; c < 12; ++c) {
            drama.chapter_list->push_back(ChapterInfo{1000 + e * 10 + c, Text("ch-", e * 10 + c), 340 + e, c + 1, c == 0 ? 0 : 1});
        }
    }
    drama.manifest_list = ListOf<ManifestInfo>{ManifestInfo{12, std::string("https://cdn.example.test/0123456789abcdef0123456789abcdef"),
                                                            std::string("0123456789abcdef0123456789abcdef"), std::string("k3y"),
                                                            std::string("7"), 3}};
    answer.dramaInfo = drama;
    answer.constants.emplace();
    for (int i = 0; i < 40; ++i) answer.constants->emplace_back(Text("constant_name_", i), Text("", i * 37));
    answer.minigameStatus = MinigameStatus{std::string("jackpot"), true, false, 1767000000};
    answer.deeplinkBonus = DeeplinkBonus{1, std::string("rewarded-video")};
    answer.announcements.emplace();
    for (int i = 0; i < 16; ++i) {
        answer.announcements->push_back(Announcement{i, Text("ANN_TITLE_", i), Text("ANN_TEXT_", i), Text("https://cdn.example.test/ann/", i),
                                                     std::string("once"), std::string(""), std::string("OPEN"), Text("shop/", i)});
    }
    answer.languages.emplace();
    for (int i = 1; i <= 24; ++i) answer.languages->push_back(LanguageInfo{i, Text("Language ", i), std::string("3"), Text("l", i)});
    answer.shopProducts.emplace();
    for (int i = 0; i < 60; ++i) {
        answer.shopProducts->push_back(ShopProduct{i + 1, i % 2 ? AssetGroup::Ticket : AssetGroup::Ruby, Text("Ruby pack ", i),
                                                   Text("A handful of rubies ", i), Text("ruby_", i * 100), std::string("$0.99"),
                                                   100 * i, 10 * i, i % 5 == 0});
    }
    answer.exchangeOffers.emplace();
    for (int i = 0; i < 30; ++i) {
        answer.exchangeOffers->push_back(ExchangeOffer{i, AssetGroup::Ticket, 5 + i, AssetGroup::Point, 50 * i, Text("Offer ", i),
                                                       Text("Trade points for tickets ", i)});
    }
    answer.userStatus = UserStatus{1200, 7, 340, 1, 1767003600, 1767007200, std::string("player@example.test"),
                                   std::string("0f1e2d3c4b5a69788796a5b4c3d2e1f0")};
    answer.analyticsIds.emplace();
    for (int i = 0; i < 20; ++i) answer.analyticsIds->push_back(Text("event-", 5000 + i));
    return answer;
}

const LoginResponse& Answer() {
    static const LoginResponse answer = MakeLoginAnswer();
    return answer;
}
const std::vector<uint8_t>& AnswerBytes() {
    static const std::vector<uint8_t> bytes = Encode(Answer());
    return bytes;
}

void OursEncode(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    buffer.reserve(AnswerBytes().size());
    for (auto _ : state) {
        Serialize<LoginResponse>(buffer, 0, Answer());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * AnswerBytes().size()));
}

void MsgpackPack(benchmark::State& state) {
    msgpack::object_handle handle =
        msgpack::unpack(reinterpret_cast<const char*>(AnswerBytes().data()), AnswerBytes().size());
    msgpack::sbuffer buffer(AnswerBytes().size());
    for (auto _ : state) {
        buffer.clear();
        msgpack::pack(buffer, handle.get());
        benchmark::DoNotOptimize(buffer.data());
    }
    if (buffer.size() != AnswerBytes().size()) state.SkipWithError("msgpack-c++ packed other bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * AnswerBytes().size()));
}

void OursDecode(benchmark::State& state) {
    for (auto _ : state) {
        auto decoded = Deserialize<LoginResponse>(AnswerBytes());
        if (!decoded.ok) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * AnswerBytes().size()));
}

void MsgpackUnpack(benchmark::State& state) {
    for (auto _ : state) {
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(AnswerBytes().data()), AnswerBytes().size());
        benchmark::DoNotOptimize(handle.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * AnswerBytes().size()));
}

BENCHMARK(OursEncode)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MsgpackPack)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OursDecode)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MsgpackUnpack)->Repetitions(5)->ReportAggregatesOnly(true);

// Console output plus the time of each run, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("login-sized answer: %zu bytes\n", AnswerBytes().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs) {
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(theirs);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
            std::printf("%s / %s = %.2f\n", ours, theirs, a->second / b->second);
        }
    };
    ratio("OursEncode/repeats:5_median", "MsgpackPack/repeats:5_median");
    ratio("OursDecode/repeats:5_median", "MsgpackUnpack/repeats:5_median");
    benchmark::Shutdown();
    return 0;
}
