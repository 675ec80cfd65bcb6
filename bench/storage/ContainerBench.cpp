// Container read and write of a chapter-like tree (about 5 MB of body, raw DEFLATE), next to plain
// zlib inflate and deflate of the same body bytes. The *Ratio benchmarks report ours / plain zlib.
// Target: reading costs at most 1.5 times plain inflate. BuildRatio shows what allocating the same
// tree alone costs against that inflate, the part of any read that no decoding work can save.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>

#include "storage/BinarySerializer.h"

using namespace plotwave::storage;

namespace {

struct Step : Record {
    Text id;
    float startTime = 0;
    PLOTWAVE_ABSTRACT_RECORD(Step, Record, "Bench.Step", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(startTime))
};
struct Line : Step {
    Text speaker;
    Text text;
    bool disableTyping = false;
    PLOTWAVE_RECORD(Line, Step, "Bench.Line", PLOTWAVE_FIELD(speaker), PLOTWAVE_FIELD(text),
                    PLOTWAVE_FIELD(disableTyping))
};
struct Move : Step {
    Text objectID;
    float x = 0, y = 0, scale = 1, time = 0;
    int32_t easing = 0;
    PLOTWAVE_RECORD(Move, Step, "Bench.Move", PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y),
                    PLOTWAVE_FIELD(scale), PLOTWAVE_FIELD(time), PLOTWAVE_FIELD(easing))
};
struct Vars : Step {
    Text objectID;
    OrderedMap<std::string, std::string> variables;
    PLOTWAVE_RECORD(Vars, Step, "Bench.Vars", PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(variables))
};
struct State : Record {
    Text id;
    std::vector<std::shared_ptr<Step>> commands;
    PLOTWAVE_RECORD(State, Record, "Bench.State", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(commands))
};
struct Book : Record {
    Text id;
    std::vector<std::shared_ptr<State>> states;
    PLOTWAVE_RECORD(Book, Record, "Bench.Book", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(states))
};

struct Fixture {
    Book book;
    std::vector<uint8_t> container;  // raw DEFLATE
    std::vector<uint8_t> uncompressed;
    std::vector<uint8_t> body;
    std::vector<uint8_t> packed;

    Fixture() {
        RecordRegistry::AddAll<Step, Line, Move, Vars, State, Book>();
        book.id = "chapter-1";
        const char* speakers[] = {"Mia", "Leo", "Narrator", "Ava", "Kai"};
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        size_t n = 0;
        for (int s = 0; s < 700; ++s) {
            auto state = std::make_shared<State>();
            state->id = "state-" + std::to_string(s);
            for (int c = 0; c < 100; ++c, ++n) {
                std::shared_ptr<Step> step;
                switch (next() % 3) {
                    case 0: {
                        auto line = std::make_shared<Line>();
                        line->speaker = speakers[next() % 5];
                        line->text = "Line " + std::to_string(n) + ": the rain kept falling over the harbour while " +
                                     std::to_string(next() % 1000) + " lanterns swayed.";
                        step = line;
                        break;
                    }
                    case 1: {
                        auto move = std::make_shared<Move>();
                        move->objectID = "obj" + std::to_string(next() % 40);
                        move->x = static_cast<float>(next() % 1000);
                        move->y = static_cast<float>(next() % 1000);
                        move->time = 0.5f;
                        move->easing = static_cast<int32_t>(next() % 23);
                        step = move;
                        break;
                    }
                    default: {
                        auto vars = std::make_shared<Vars>();
                        vars->objectID = "obj" + std::to_string(next() % 40);
                        vars->variables["pose"] = "p" + std::to_string(next() % 9);
                        vars->variables["face"] = "f" + std::to_string(next() % 9);
                        step = vars;
                        break;
                    }
                }
                step->id = "cmd-" + std::to_string(n) + "-" + std::to_string(next());
                step->startTime = static_cast<float>(c) * 0.1f;
                state->commands.push_back(step);
            }
            book.states.push_back(state);
        }
        container = *BinarySerializer::Serialize(book, BinaryWriteOptions{false, BinaryCompression::Deflate});
        uncompressed = *BinarySerializer::Serialize(book, BinaryWriteOptions{false, BinaryCompression::None});
        auto stream = BinarySerializer::CreateReadStream(container);
        body.assign(stream->body.begin(), stream->body.end());
        packed.assign(container.begin() + 14, container.end());
        auto back = BinarySerializer::Deserialize<Book>(container);
        if (!back || back->states.size() != book.states.size()) std::abort();  // the benchmark must read the tree
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

std::vector<uint8_t> PlainInflate(const std::vector<uint8_t>& packed, size_t rawLength) {
    std::vector<uint8_t> out(rawLength);
    z_stream zs{};
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return out;
}

std::vector<uint8_t> PlainDeflate(const std::vector<uint8_t>& body) {
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, body.size()));
    zs.next_in = const_cast<Bytef*>(body.data());
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The same tree built again in memory, with the allocations a read makes (one per record, the
// strings beyond the in-place capacity, each list and dictionary once): the floor of any read.
std::shared_ptr<Book> BuildTree(const Book& from) {
    auto book = std::make_shared<Book>();
    book->id = from.id;
    book->states.reserve(from.states.size());
    for (const auto& s : from.states) {
        auto state = std::make_shared<State>();
        state->id = s->id;
        state->commands.reserve(s->commands.size());
        for (const auto& c : s->commands) {
            if (auto* line = dynamic_cast<const Line*>(c.get())) state->commands.push_back(std::make_shared<Line>(*line));
            else if (auto* move = dynamic_cast<const Move*>(c.get())) state->commands.push_back(std::make_shared<Move>(*move));
            else state->commands.push_back(std::make_shared<Vars>(static_cast<const Vars&>(*c)));
        }
        book->states.push_back(std::move(state));
    }
    return book;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PlainInflate(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(PlainInflate(f.packed, f.body.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}

void BM_ContainerRead(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(BinarySerializer::Deserialize<Book>(f.container));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}

void BM_BuildTree(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(BuildTree(f.book));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}

void BM_PlainDeflate(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(PlainDeflate(f.body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}

void BM_ContainerWrite(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(BinarySerializer::Serialize(f.book, BinaryWriteOptions{false, BinaryCompression::Deflate}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}

// Alternates ours and plain zlib in the same loop; the counter is the ratio of their total times.
template <class Ours, class Plain>
void Ratio(benchmark::State& state, Ours ours, Plain plain) {
    Fixture& f = TheFixture();
    std::chrono::steady_clock::duration oursTime{}, plainTime{};
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto kept = ours(f);  // freed outside the timed span, like the plain buffer below
        auto t1 = std::chrono::steady_clock::now();
        auto plainKept = plain(f);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kept);
        benchmark::DoNotOptimize(plainKept);
        oursTime += t1 - t0;
        plainTime += t2 - t1;
    }
    state.counters["ratio"] = Seconds(oursTime) / Seconds(plainTime);
    state.counters["body_MB"] = static_cast<double>(f.body.size()) / 1e6;
}

void BM_ReadRatio(benchmark::State& state) {
    Ratio(state, [](Fixture& f) { return BinarySerializer::Deserialize<Book>(f.container); },
          [](Fixture& f) { return PlainInflate(f.packed, f.body.size()); });
}

// Building the tree alone against plain inflate: how much of the read budget the allocations take.
void BM_BuildRatio(benchmark::State& state) {
    Ratio(state, [](Fixture& f) { return BuildTree(f.book); },
          [](Fixture& f) { return PlainInflate(f.packed, f.body.size()); });
}

// The same tree read from an uncompressed container: decoding and building without inflate.
void BM_ReadUncompressedRatio(benchmark::State& state) {
    Ratio(state, [](Fixture& f) { return BinarySerializer::Deserialize<Book>(f.uncompressed); },
          [](Fixture& f) { return PlainInflate(f.packed, f.body.size()); });
}

void BM_WriteRatio(benchmark::State& state) {
    Ratio(state,
          [](Fixture& f) { return BinarySerializer::Serialize(f.book, BinaryWriteOptions{false, BinaryCompression::Deflate}); },
          [](Fixture& f) { return PlainDeflate(f.body); });
}

}  // namespace

BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUncompressedRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRatio)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
