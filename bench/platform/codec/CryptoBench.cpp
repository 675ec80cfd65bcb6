// Content checks and at-rest decryption of cache files, against the libraries that do the same work:
//   MD5 of a 64 MB buffer through our wrapper vs OpenSSL's MD5 calls;
//   CBC decryption of 16 MB with our 32-byte-block Rijndael vs libmcrypt's "rijndael-256".
// After the runs it prints each pair as a throughput ratio (ours / theirs). Targets: MD5 >= 0.9, Rijndael >= 1.0.

#define OPENSSL_SUPPRESS_DEPRECATED  // the raw MD5_* calls are the comparison
#include <benchmark/benchmark.h>
#include <mcrypt.h>
#include <openssl/md5.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/codec/Md5.h"
#include "platform/codec/Rijndael.h"

using namespace plotwave::platform;

namespace {

constexpr size_t kMd5Bytes = 64u << 20;
constexpr size_t kCipherBytes = 16u << 20;

const std::vector<std::uint8_t>& Bytes(size_t n) {
    static std::map<size_t, std::vector<std::uint8_t>> made;
    auto& bytes = made[n];
    if (bytes.empty()) {
        bytes.resize(n);
        std::mt19937_64 random(42);
        for (size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint64_t v = random();
            for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> Key() {
    std::vector<std::uint8_t> key(32);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>('A' + i % 26);
    return key;
}

std::vector<std::uint8_t> Iv() {
    std::vector<std::uint8_t> iv(32);
    for (size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>('0' + i % 10);
    return iv;
}

void Md5Ours(benchmark::State& state) {
    const auto& bytes = Bytes(kMd5Bytes);
    for (auto _ : state) {
        Md5Digest digest = Md5::Of(bytes);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMd5Bytes));
}

void Md5OpenSsl(benchmark::State& state) {
    const auto& bytes = Bytes(kMd5Bytes);
    for (auto _ : state) {
        unsigned char digest[MD5_DIGEST_LENGTH];
        MD5_CTX context;
        MD5_Init(&context);
        MD5_Update(&context, bytes.data(), bytes.size());
        MD5_Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMd5Bytes));
}

void DecryptOurs(benchmark::State& state) {
    const auto& bytes = Bytes(kCipherBytes);
    const auto key = Key();
    const auto iv = Iv();
    for (auto _ : state) {
        auto plain = RijndaelCbcDecrypt(key, iv, bytes);  // the cache read's form: a fresh plain copy
        benchmark::DoNotOptimize(plain->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}

void DecryptMcrypt(benchmark::State& state) {
    const auto& bytes = Bytes(kCipherBytes);
    auto key = Key();
    auto iv = Iv();
    char algorithm[] = "rijndael-256";
    char mode[] = "cbc";
    for (auto _ : state) {
        std::vector<std::uint8_t> plain = bytes;  // libmcrypt works in place, so it gets the same copy
        MCRYPT td = mcrypt_module_open(algorithm, nullptr, mode, nullptr);
        mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.data());
        mdecrypt_generic(td, plain.data(), static_cast<int>(plain.size()));
        mcrypt_generic_deinit(td);
        mcrypt_module_close(td);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}

BENCHMARK(Md5Ours)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Md5OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DecryptOurs)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DecryptMcrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Remembers each run's time per iteration so that the pairs can be compared after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const std::string name = run.benchmark_name();
                seconds_[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* what, const char* ours, const char* theirs, double target) const {
        const auto a = seconds_.find(ours);
        const auto b = seconds_.find(theirs);
        if (a == seconds_.end() || b == seconds_.end() || a->second <= 0) return;
        const double ratio = b->second / a->second;
        std::printf("%-40s %.2f (target >= %.2f) %s\n", what, ratio, target, ratio >= target ? "ok" : "BELOW TARGET");
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratios, ours / library, same bytes, same run:\n");
    reporter.PrintRatio("MD5 64 MB vs OpenSSL MD5", "Md5Ours", "Md5OpenSsl", 0.9);
    reporter.PrintRatio("Rijndael-256 CBC decrypt 16 MB vs mcrypt", "DecryptOurs", "DecryptMcrypt", 1.0);
    benchmark::Shutdown();
    return 0;
}
