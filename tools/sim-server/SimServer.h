#pragma once
// The stand-in game server and content store, for tests (started in-process on a loopback port chosen at run time)
// and for the demo program. Three addresses:
//
//   POST /oauth/token        the token form: every field checked; an account is made on first sight of a device
//   POST /api                MessagePack envelopes, decoded and answered with our own wire codecs
//   GET  /content/<md5>      the content store: 32 hexadecimal digits only, "x-amz-meta-customhash" on every body,
//                            the customer-key headers required for keyed files
//
// An envelope is an array of operations, each a map whose "id" is its operation code; nil positions are skipped.
// The answer is one map of data codes. Operations run in envelope order against the caller's account; when one is
// refused (undecodable envelope, a member of the wrong form, a number that is not decimal text, an unknown drama,
// not enough currency) the whole call changes nothing, answers "X-Status" 2 and is recorded in Rejections().
//
// Faults (AddFault) hit API calls by first operation code or by call number, or content by name; status faults
// answer before anything runs, body faults after. A receipt's transaction id is credited once. Answers depend only
// on the requests, the seed, the clock and the scripted spins.
//
// Thread-safe: handlers run on the HTTP server's threads, the control methods on the test's.
//
// Index: options · faults · records of what arrived · the server.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/codecs/GeneratedFormatterRegistry.h"
#include "tools/sim-server/SimFixture.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace plotwave::tools::sim {

// ---- options ----------------------------------------------------------------------------------------------------

struct SimServerOptions {
    std::string host = "127.0.0.1";  // loopback unless told otherwise
    int port = 0;                    // 0: a free port chosen at start
    std::string clientId = "2";
    std::string clientSecret = "sim-client-secret";  // a test value, never a real one
    std::uint32_t seed = 1;                          // tokens, ids and unscripted spins
    bool virtualClock = false;                       // time moves only through SetNow / Advance
    std::int64_t startTime = 1767225600;             // the virtual clock's first reading (Unix seconds)
    bool secondLanguage = false;                     // offer the fixture's extra languages
    bool sampleSaves = false;                        // new accounts start with the fixture's sample saves
    std::chrono::milliseconds stall{20000};          // how long a stalled call is held at most
};

// ---- faults -----------------------------------------------------------------------------------------------------

enum class SimFaultKind {
    Status,            // "X-Status" `status` ("2", "3", "4", "5", "abc", "100" with the maintenance headers)
    Http500,           // HTTP 500, empty body
    ResetConnection,   // the connection closes before the answer's body
    Stall,             // no answer until the stall time passes or the server stops
    TruncatedBody,     // the first half of the answer
    GarbageBody,       // bytes that are no MessagePack
    WrongTypedMember,  // "050001" (or the first part) with a member of the wrong form
    MissingPart,       // the answer without part `part`
    ContentNotFound,   // content: 404
    ContentCorrupt,    // content: one byte changed, the header still names the true MD5
};

struct SimFault {
    SimFaultKind kind = SimFaultKind::Status;
    std::string operation;  // API: the envelope's first operation code; content: the file name; empty: any
    int callNumber = 0;     // API: the n-th call (1-based); 0: any
    int times = 1;          // matching calls it hits; 0: every one
    std::string status = "2";
    std::int32_t maintenanceTill = 0;  // with status "100": "X-MaintenanceTill" (0: none sent)
    std::string maintenanceFb;         // with status "100": "X-MaintenanceFb" (empty: none sent)
    std::string maintenanceVk;
    std::string part;  // MissingPart: the data code left out

    static SimFault Status(std::string value, std::string operation = {}) {
        SimFault f;
        f.status = std::move(value);
        f.operation = std::move(operation);
        return f;
    }
    static SimFault Of(SimFaultKind kind, std::string operation = {}) {
        SimFault f;
        f.kind = kind;
        f.operation = std::move(operation);
        return f;
    }
    SimFault& AtCall(int number) {
        callNumber = number;
        return *this;
    }
    SimFault& Times(int count) {
        times = count;
        return *this;
    }
};

// ---- records of what arrived --------------------------------------------------------------------------------------

struct SimCall {
    int number = 0;                       // 1-based, in arrival order
    std::vector<std::string> operations;  // operation codes in envelope order (empty text for nil)
    std::map<std::string, std::string> headers;  // the "X-" request headers
};

struct SimRejection {
    int call = 0;
    std::string operation;  // empty when the envelope itself was unreadable
    std::string reason;
};

// One device's account. Times in Unix seconds.
struct SimAccount {
    std::string identifier;  // the user id in "050001"
    std::string password;    // the device's guid
    server::UserStatus status;
    bool loggedIn = false;   // a login has been answered once
    bool paying = false;
    std::int64_t lastLoginDay = -1;
    std::map<std::int32_t, std::string> nicknames;  // by drama
    std::vector<server::ServerSaveRecord> saves;  // one per drama, episode, slot and language
    std::map<std::string, std::int32_t> bought;  // in-story product key -> count
    std::int32_t lastSpinPoint = 0;              // what an ad bonus may still double
    std::int32_t minigameAvailableAt = 0;
    std::set<std::string> confirmed;  // transaction ids confirmed by "060008"
    std::int32_t conversationTurns = 0;
};

// ---- the server -------------------------------------------------------------------------------------------------

class SimServer {
public:
    SimServer(SimFixture fixture, SimServerOptions options = {});
    // Stops first.
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Loads the content files and starts listening; false with the reason in `error` (a content file missing or
    // not matching its name, the port taken).
    bool Start(std::string& error);
    // Releases stalled calls and stops; idempotent.
    void Stop();
    int Port() const { return port_; }

    std::string BaseUrl() const;
    std::string TokenUrl() const { return BaseUrl() + "/oauth/token"; }
    std::string ApiUrl() const { return BaseUrl() + "/api"; }
    std::string ContentUrl(std::string_view md5) const { return BaseUrl() + "/content/" + std::string(md5); }

    // ---- control ----
    void AddFault(SimFault fault);
    void ClearFaults();
    // Every token handed out so far stops working: calls answer "X-Status" 4 until a new token is fetched.
    void InvalidateTokens();
    // The token endpoint answers {"error":"invalid_client"} while set.
    void SetTokenErrorMode(bool on);
    void SetSecondLanguage(bool on);
    void SetNow(std::int64_t unixSeconds);
    void Advance(std::int64_t seconds);
    std::int64_t Now() const;
    // Spins answer these in order before drawing from the seeded source.
    void ScriptSpins(std::vector<server::MinigameStartResult> results);
    // Adds or replaces a save of the account of device `uuid` (made when unknown).
    void PutSave(const std::string& uuid, server::ServerSaveRecord save);
    void SetBalances(const std::string& uuid, std::int32_t ticket, std::int32_t ruby, std::int32_t point);
    void ReleaseStalls();

    // ---- what arrived ----
    std::vector<SimCall> Calls() const;
    std::vector<SimRejection> Rejections() const;
    std::vector<server::RequestFailureReport> FailureReports() const;  // every "011004"
    std::vector<std::string> AnalyticsPayloads() const;                // the "json" of every "011002"
    std::vector<server::VolumeReportRequest> VolumeReports() const;
    int TokenRequests() const;
    int ContentRequests(std::string_view md5) const;
    std::optional<SimAccount> Account(const std::string& uuid) const;

    // ---- for the operations, with the lock held ----
    struct Exchange;
    bool SecondLanguage() const;
    server::MinigameStartResult NextSpin();
    // True the first time a transaction id is seen: only then is it credited.
    bool CreditOnce(const std::string& transaction);
    void RecordAnalytics(std::string payload);
    void RecordVolume(const server::VolumeReportRequest& report);
    void RecordFailureReport(const server::RequestFailureReport& report);

private:
    void HandleToken(const httplib::Request& request, httplib::Response& response);
    void HandleApi(const httplib::Request& request, httplib::Response& response);
    void HandleContent(const httplib::Request& request, httplib::Response& response);
    std::optional<SimFault> TakeFault(int callNumber, std::string_view operation, bool content);
    void StallCall(std::chrono::milliseconds limit);
    SimAccount& AccountOf(const std::string& uuid, bool& created);
    std::int64_t NowLocked() const;
    std::string NewToken();

    SimFixture fixture_;
    SimServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stallReleased_;
    bool stallsReleased_ = false;
    std::map<std::string, std::vector<std::uint8_t>> content_;  // by MD5
    std::map<std::string, SimAccount> accounts_;                // by device uuid
    std::map<std::string, std::string> tokens_;                 // token -> device uuid
    std::set<std::string> creditedTransactions_;
    std::vector<SimFault> faults_;
    std::deque<server::MinigameStartResult> scriptedSpins_;
    std::mt19937 random_;
    std::int64_t virtualNow_ = 0;
    bool tokenErrorMode_ = false;
    int apiCalls_ = 0;
    int tokenRequests_ = 0;
    std::map<std::string, int> contentRequests_;
    std::vector<SimCall> calls_;
    std::vector<SimRejection> rejections_;
    std::vector<server::RequestFailureReport> failureReports_;
    std::vector<std::string> analyticsPayloads_;
    std::vector<server::VolumeReportRequest> volumeReports_;
};

}  // namespace plotwave::tools::sim
