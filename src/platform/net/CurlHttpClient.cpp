#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace plotwave::platform {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

// Our own cap on one answer's header lines, below libcurl's, so an over-long head fails as "answer too large"
// rather than with libcurl's generic texts.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsCredentialHeader(std::string_view name) {
    return HeaderNameEquals(name, "Authorization") || HeaderNameEquals(name, "Proxy-Authorization") ||
           HeaderNameEquals(name, "Cookie");
}

std::string TrimSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

struct CurlEasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlListFree>;

// Appends a line; false when curl could not (the list it had is kept, and freed with it).
bool Append(CurlHeaderList& list, const char* line) {
    curl_slist* longer = curl_slist_append(list.get(), line);
    if (!longer) return false;
    (void)list.release();
    list.reset(longer);
    return true;
}

struct CurlHttpClient::Transfer {
    HttpRequest request;
    HttpCallback onDone;
    int redirectsLeft = 0;
    std::optional<Clock::time_point> deadline;  // of the whole exchange, set when its first request starts
    CurlHeaderList headerList;                   // declared before the handle that points at it, so freed after
    std::unique_ptr<CURL, CurlEasyCleanup> easy;
    HttpResponse response;
    bool tooLarge = false;
    bool spillFailed = false;
    std::size_t bodyBytes = 0;
    std::size_t headerBytes = 0;
    bool headersDone = false;
    std::FILE* spill = nullptr;
    std::filesystem::path spillPath;

    ~Transfer() { DropSpill(); }

    void DropSpill() {
        if (spill) std::fclose(spill);
        spill = nullptr;
        if (!spillPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(spillPath, ignored);
            spillPath.clear();
        }
    }

    // Moves the body received so far into a new owner-only temporary file; false when it cannot be made or written.
    bool StartSpill() {
        static std::atomic<std::uint64_t> counter{0};
        spillPath = request.spillFolder / ("download." + std::to_string(::getpid()) + "." +
                                           std::to_string(counter++) + ".part");
        std::error_code ec;
        std::filesystem::create_directories(request.spillFolder, ec);
        const int fd = ::open(spillPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) spill = ::fdopen(fd, "wb");
        if (!spill) {
            if (fd >= 0) ::close(fd);
            spillPath.clear();
            return false;
        }
        if (std::fwrite(response.body.data(), 1, response.body.size(), spill) != response.body.size()) return false;
        std::vector<std::uint8_t>().swap(response.body);
        return true;
    }

    // Reads a spilled body back into the answer, just before the callback runs; the file goes either way.
    void TakeSpilledBody() {
        if (spillPath.empty()) return;
        const bool flushed = std::fclose(spill) == 0;
        spill = nullptr;
        std::vector<std::uint8_t> body(bodyBytes);
        std::FILE* in = flushed ? std::fopen(spillPath.c_str(), "rb") : nullptr;
        const bool read = in && std::fread(body.data(), 1, body.size(), in) == body.size();
        if (in) std::fclose(in);
        DropSpill();
        if (!read) {
            response.error = "could not read the downloaded body";
            return;
        }
        response.body = std::move(body);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->bodyBytes + bytes > self->request.maxAnswerBytes) {
            self->tooLarge = true;
            return 0;  // aborts the transfer with a write error
        }
        if (!self->spill && !self->request.spillFolder.empty() &&
            self->bodyBytes + bytes > self->request.memoryBodyBytes && !self->StartSpill()) {
            self->spillFailed = true;
            return 0;
        }
        if (self->spill) {
            if (std::fwrite(data, 1, bytes, self->spill) != bytes) {
                self->spillFailed = true;
                return 0;
            }
        } else {
            self->response.body.insert(self->response.body.end(), data, data + bytes);
        }
        self->bodyBytes += bytes;
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (line.substr(0, 5) == "HTTP/") {
            self->response.headers.clear();  // a new answer (after 100 Continue): only its own headers count
            self->headerBytes = 0;
            self->headersDone = false;
        } else if (line == "\r\n" || line == "\n") {
            self->headersDone = true;
        } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            self->response.headers.emplace_back(TrimSpace(line.substr(0, colon)), TrimSpace(line.substr(colon + 1)));
        }
        self->headerBytes += bytes;
        if (self->headerBytes > kMaxHeaderBytes) {
            self->tooLarge = true;
            return 0;
        }
        return bytes;
    }
};

CurlHttpClient::CurlHttpClient(std::size_t maxTransfers) : maxTransfers_(std::max<std::size_t>(1, maxTransfers)) {
    GlobalInit();
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    std::vector<std::unique_ptr<Transfer>> pending;
    for (auto& transfer : running_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy.get());
        pending.push_back(std::move(transfer));
    }
    running_.clear();
    for (auto& transfer : queued_) pending.push_back(std::move(transfer));
    queued_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    for (auto& transfer : pending) {
        HttpResponse response;
        response.error = "cancelled";
        auto onDone = std::move(transfer->onDone);
        transfer.reset();
        if (onDone) onDone(std::move(response));
    }
}

void CurlHttpClient::Send(HttpRequest request, HttpCallback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->redirectsLeft = std::max(0, request.maxRedirects);
    transfer->request = std::move(request);
    transfer->onDone = std::move(onDone);
    queued_.push_back(std::move(transfer));
    StartQueued();
}

void CurlHttpClient::StartQueued() {
    while (!queued_.empty() && running_.size() < maxTransfers_) {
        auto transfer = std::move(queued_.front());
        queued_.pop_front();
        Start(std::move(transfer));
    }
}

// Configures and adds one transfer. A request that cannot even start stays in running_ with its error set and is
// completed by the next Poll, so the callback never runs inside Send.
bool CurlHttpClient::Start(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    t.response = HttpResponse{};
    t.tooLarge = false;
    const HttpRequest& request = t.request;
    const Clock::time_point now = Clock::now();
    if (!t.deadline && request.timeout.count() > 0) t.deadline = now + request.timeout;
    // What is left of the exchange's time: a followed redirect does not start the count again.
    std::chrono::milliseconds left = request.timeout;
    if (t.deadline) {
        left = std::chrono::duration_cast<std::chrono::milliseconds>(*t.deadline - now);
        if (left.count() <= 0) t.response.error = "timed out";
    }

    auto parsed = ParseAbsoluteUrl(request.url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) t.response.error = "invalid address";
    for (const auto& [name, value] : request.headers)
        if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) t.response.error = "invalid header";
    if (t.response.error.empty()) {
        t.easy.reset(curl_easy_init());
        if (!t.easy) t.response.error = "could not start the request";
    }
    if (!t.response.error.empty()) {
        running_.push_back(std::move(transfer));
        return false;
    }

    CURL* easy = t.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, by hand, see Finish
    const std::chrono::milliseconds connectLimit =
        t.deadline ? std::min(request.connectTimeout, left) : request.connectTimeout;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.deadline ? left.count() : 0));
    if (request.lowSpeedBytesPerSecond > 0 && request.lowSpeedTime.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.lowSpeedBytesPerSecond));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.lowSpeedTime.count()));
    }
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);

    bool hasContentType = false;
    bool listed = true;
    for (const auto& [name, value] : request.headers) {
        if (HeaderNameEquals(name, "Content-Type")) hasContentType = true;
        std::string line = value.empty() ? name + ";" : name + ": " + value;  // "Name;" sends an empty value
        listed = listed && Append(t.headerList, line.c_str());
    }
    listed = listed && Append(t.headerList, "Expect:");  // no 100-continue round trip
    if (request.method == HttpMethod::Post) {
        if (!hasContentType) listed = listed && Append(t.headerList, "Content-Type: application/octet-stream");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList.get());

    // A request whose headers could not all be listed is not sent without them.
    if (!listed || curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        t.easy.reset();
        t.response.error = "could not start the request";
    }
    running_.push_back(std::move(transfer));
    return t.easy != nullptr;
}

void CurlHttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> done;
    // Requests that could not start are completed first.
    for (auto it = running_.begin(); it != running_.end();) {
        if ((*it)->easy == nullptr) {
            done.push_back(std::move(*it));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }

    auto* multi = static_cast<CURLM*>(multi_);
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        int code = static_cast<int>(message->data.result);
        curl_multi_remove_handle(multi, message->easy_handle);
        Finish(*transfer, code, done);
    }

    StartQueued();
    for (auto& transfer : done) {
        auto onDone = std::move(transfer->onDone);
        if (transfer->response.error.empty()) transfer->TakeSpilledBody();  // one spilled body in memory at a time
        HttpResponse response = std::move(transfer->response);
        transfer.reset();
        if (onDone) onDone(std::move(response));
    }
}

void CurlHttpClient::Finish(Transfer& t, int curlCode, std::vector<std::unique_ptr<Transfer>>& done) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& p) { return p.get() == &t; });
    if (it == running_.end()) return;
    std::unique_ptr<Transfer> owned = std::move(*it);
    running_.erase(it);

    long status = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    auto code = static_cast<CURLcode>(curlCode);
    if (code != CURLE_OK) {
        // A single header line beyond libcurl's own limit ends as "out of memory" before any line reaches us.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_OUT_OF_MEMORY && !t.headersDone)) {
            t.response.error = "answer too large";
        } else if (t.spillFailed) {
            t.response.error = "could not store the downloaded body";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            const bool pastDeadline = t.deadline && Clock::now() >= *t.deadline;
            t.response.error = (t.request.lowSpeedBytesPerSecond > 0 && !pastDeadline) ? "stalled" : "timed out";
        } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
            t.response.error = "could not connect";
        } else {
            t.response.error = curl_easy_strerror(code);
        }
        t.response.body.clear();
        done.push_back(std::move(owned));
        return;
    }

    if (IsRedirect(t.response.status) && t.redirectsLeft > 0) {
        char* location = nullptr;
        curl_easy_getinfo(t.easy.get(), CURLINFO_REDIRECT_URL, &location);
        auto from = ParseAbsoluteUrl(t.request.url);
        auto to = location ? ParseAbsoluteUrl(location) : std::nullopt;
        if (to && (to->scheme == "http" || to->scheme == "https")) {
            HttpRequest next = std::move(t.request);
            next.url = location;
            if (!from || !from->SameOrigin(*to)) {
                std::erase_if(next.headers, [](const auto& header) { return IsCredentialHeader(header.first); });
            }
            if (t.response.status == 303 || ((t.response.status == 301 || t.response.status == 302) &&
                                              next.method == HttpMethod::Post)) {
                next.method = HttpMethod::Get;
                next.body.clear();
                std::erase_if(next.headers, [](const auto& h) { return HeaderNameEquals(h.first, "Content-Type"); });
            }
            auto follow = std::make_unique<Transfer>();
            follow->request = std::move(next);
            follow->onDone = std::move(t.onDone);
            follow->redirectsLeft = t.redirectsLeft - 1;
            follow->deadline = t.deadline;
            queued_.push_front(std::move(follow));
            return;
        }
    }
    MarkHttpStatusFailure(t.response);
    done.push_back(std::move(owned));
}

}  // namespace plotwave::platform
