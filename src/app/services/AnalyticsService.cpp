/*
 * Collects analytics events in a queue, saves it to a file after a short delay, and renders it as
 * size-limited JSON. An event enters through Enqueue, is handed out by TakePayload as often as
 * asked, and leaves when Acknowledge names its id or when the file grows too large. Alongside the
 * queue, the constructor starts the push service and the social SDK, whose answers come back
 * through callbacks holding a weak pointer to this object. Purchases go straight to the two SDKs
 * and never touch the queue.
 */
#include "app/services/AnalyticsService.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "app/core/BuildConfig.h"
#include "app/core/CrashReportMetadata.h"
#include "platform/codec/MessagePackJson.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"
#include "platform/services/InstallReferrer.h"
#include "platform/text/Utf8.h"
#include "storage/BinarySerializer.h"
#include "storage/UserDataStore.h"

namespace plotwave::app {
namespace {

using platform::Log;
using storage::AnalyticsData;

// The opening is 9 characters and the close 2, which is where the smallest limit of 11 in Payload
// comes from. A change to either text must be carried into the numbers there and in FitsAPayload.
constexpr std::string_view kPayloadOpen = "{\"list\":[";
constexpr std::string_view kPayloadClose = "]}";

// Characters as the payload limit counts them: code points (the JSON writer emits valid UTF-8 only).
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// True when the event's JSON fits a payload of its own; an event that does not would stop every payload.
bool FitsAPayload(std::string_view json) {
    // With the limit of 10000, an event may have up to 9989 characters: 9 for the opening, 9989
    // for the event and 2 for the close. This must agree with the sum in Payload, or an event
    // accepted here could block the queue's head for good.
    return json.empty() || kPayloadOpen.size() + CharacterCount(json) <= AnalyticsService::kMaxPayload - 2;
}

void AppendMember(std::string& out, std::string_view name, const storage::Text& value) {
    // The name is written without escaping, so it must be plain text that needs none. The leading
    // comma assumes that a member has already been written before it.
    out += ",\"";
    out += name;
    out += "\":";
    if (value) platform::AppendJsonString(out, *value);
    else out += "null";
}

void AppendMember(std::string& out, std::string_view name, std::int32_t value) {
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

// The kind of a caught exception, as its type reads in code ("plotwave::platform::PushServiceUnavailable").
std::string KindName(const std::exception& error) {
    // The typeid of a reference to a polymorphic class gives the thrown object's own type, not
    // std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    // The demangled text is allocated with malloc and belongs to the caller. It is freed after the
    // copy; on failure the pointer is null, which free accepts.
    std::free(readable);
    return name;
}

// Percent-decoding of a query value; an escape that is not two hex digits stays as written, and bytes that do not
// form UTF-8 become U+FFFD.
std::string PercentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first, so a "%" within the last two characters is copied as it
        // stands. "a%20b" becomes "a b", while "%zz" stays unchanged, and so does "+".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    // UTF-8 is checked only after all escapes are decoded, because one character can span several
    // of them: "%C3%A9" is a single letter.
    return platform::SanitizeUtf8(bytes);
}

struct ParsedLink {
    std::string host;   // lower case
    std::string query;  // without "?" and the fragment
};

// <scheme>://<host>[:port][/path][?query][#fragment]; none when the text is no such address (no scheme, no
// host, spaces or control characters; the host in ASCII letters, digits, "-", "." and "_").
std::optional<ParsedLink> ParseAddress(std::string_view text) {
    // The cast keeps bytes above 0x7F from comparing as negative numbers, so they pass here. They
    // are still refused in the scheme and the host.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) == 0x7F) return std::nullopt;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(text[0])) return std::nullopt;
    for (char c : text.substr(0, colon))
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // User information before the last "@" is dropped, so it cannot be taken for the host or the
    // port.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (const std::size_t port = authority.rfind(':'); port != std::string_view::npos) {
        // The port is checked for digits but not kept, and an empty one is accepted.
        host = authority.substr(0, port);
        for (char c : authority.substr(port + 1))
            if (c < '0' || c > '9') return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    for (char c : host)
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.' && c != '_') return std::nullopt;
    ParsedLink link;
    for (char c : host) link.host += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (authorityEnd != std::string_view::npos) {
        std::string_view tail = rest.substr(authorityEnd);
        tail = tail.substr(0, tail.find('#'));
        if (const std::size_t question = tail.find('?'); question != std::string_view::npos)
            link.query = std::string(tail.substr(question + 1));
    }
    return link;
}

}  // namespace

// ---- push notices (the push service's thread) ----------------------------------------------------------------------

// Touches only the crash-report metadata, the topic subscription and the log: never the front itself.
class AnalyticsService::PushNotices final : public platform::IPushListener {
public:
    explicit PushNotices(std::string topicPrefix) : topicPrefix_(std::move(topicPrefix)) {}

    void OnTokenReceived(platform::SimPushService& service, const std::string& /*token*/) override {
        // Recorded before the subscription is asked for, so that "tr" cannot overwrite the "st" of
        // a quick answer.
        CrashReportMetadata::SetFirebase("tr");
        SubscribeToTopic(service, kTopic);
    }
    void OnMessageReceived(platform::SimPushService& /*service*/, const std::string& from) override {
        Log::Info("Received a new message from: " + from);
    }

private:
    void SubscribeToTopic(platform::SimPushService& service, std::string_view topic) {
        // The callback captures nothing, so it may run at any later time, even after the listener
        // and the front are gone.
        service.SubscribeToTopic(topicPrefix_ + "." + std::string(topic), [] { CrashReportMetadata::SetFirebase("st"); });
    }

    const std::string topicPrefix_;
};

// ---- construction -------------------------------------------------------------------------------------------------

AnalyticsService::AnalyticsService()
    : push_(platform::ProcessWide<platform::SimPushService>::Shared()),
      social_(platform::ProcessWide<platform::SimSocialSdk>::Shared()),
      notices_(std::make_shared<PushNotices>(BuildConfig::Current().pushTopicPrefix)),
      self_(std::make_shared<AnalyticsService*>(this)) {
    // The member initialisers have already set self_ and notices_, which the two starts below rely
    // on: a callback made from an empty self_ would never reach this object.
    ReadQueue();
    InitFirebase();
    InitFB();
}

AnalyticsService::~AnalyticsService() {
    // Dropped first, so that an answer still waiting in the main-thread queue finds its weak
    // pointer expired and does nothing.
    self_.reset();
    // A set handle means that the queue has changed since the last write; WriteNow clears it.
    if (!writeRoutine_) return;
    // The waiting routine uses this object, so it must not resume after destruction. It is stopped
    // only while a world is installed, but the write below happens either way.
    if (platform::ProcessWide<platform::World>::Installed()) platform::RoutineHost::Stop(writeRoutine_);
    WriteNow();
}

void AnalyticsService::ReadQueue() {
    // The record types are registered before the stored bytes are decoded into them.
    storage::RegisterStorageRecords();
    if (std::optional<std::vector<std::uint8_t>> bytes = storage::UserDataStore::Read(kFileName)) {
        // The size is checked before decoding, and a file over the limit is dropped as a whole.
        // WriteNow trims the queue so that its own files stay within this limit.
        if (bytes->size() > static_cast<std::size_t>(kMaxFileSize)) {
            Log::Warning("Analytics: the stored queue is larger than " + std::to_string(kMaxFileSize) +
                         " bytes, a new queue starts");
        } else if (std::optional<Queue> stored = storage::BinarySerializer::DeserializeValue<Queue>(*bytes)) {
            queue_ = std::move(*stored);
        } else {
            Log::Warning("Analytics: the stored queue could not be read, a new queue starts");
        }
    }
    // A null first entry discards the whole queue, while nulls further back are removed one by one
    // below.
    if (!queue_.empty() && !queue_.front()) queue_.clear();
    // Entries that did not read back and events too large for any payload would wait for ever.
    std::erase_if(queue_, [](const std::shared_ptr<AnalyticsData>& event) {
        if (!event) return true;
        if (FitsAPayload(EventJson(*event))) return false;
        Log::Warning("Analytics: a stored event too large for any payload was dropped");
        return true;
    });
}

// ---- the queue ----------------------------------------------------------------------------------------------------

void AnalyticsService::Enqueue(std::shared_ptr<AnalyticsData> event) {
    // While disabled, new events are lost rather than held back; those already queued stay.
    if (!event || !enabled_) return;
    if (!FitsAPayload(EventJson(*event))) {
        Log::Warning("Analytics: an event too large for any payload was dropped (" + std::string(event->TypeName()) +
                     ")");
        return;
    }
    queue_.push_back(std::move(event));
    Write();
}

void AnalyticsService::Write() {
    // Each change restarts the delay, so a burst ends in one write: changes at 0, 0.4 and 0.8
    // seconds are written together at about 1.8 seconds.
    if (writeRoutine_) platform::RoutineHost::Stop(writeRoutine_);
    writeRoutine_ = platform::RoutineHost::Run(WriteAfter1s());
}

platform::Routine AnalyticsService::WriteAfter1s() {
    co_await platform::WaitSeconds{kWriteDelaySeconds};
    WriteNow();
}

void AnalyticsService::WriteNow() {
    // Cleared first, so that the destructor does not write again and a later Write does not stop a
    // routine that has already finished its wait.
    writeRoutine_ = {};
    const storage::BinaryWriteOptions options{false, storage::BinaryCompression::Deflate};
    std::optional<std::vector<std::uint8_t>> bytes = storage::BinarySerializer::Serialize(queue_, options);
    // A file past the read limit would be dropped whole at the next start: give up the oldest events instead.
    std::size_t dropped = 0;
    // Each pass removes at least one event, so the loop ends. The new size is only an estimate, as
    // compression does not shrink all events alike, hence the fresh serialisation after every cut.
    while (bytes && bytes->size() > static_cast<std::size_t>(kMaxFileSize) && !queue_.empty()) {
        const std::size_t perEvent = std::max<std::size_t>(1, bytes->size() / queue_.size());
        // The aim is nine tenths of the limit, which leaves room for new events before the next
        // cut. With 120000 bytes and 600 events, an event averages 200 bytes, the excess is 30000,
        // and the 150 oldest go. The subtraction cannot wrap, because the loop runs only above the
        // full limit.
        const std::size_t excess = bytes->size() - static_cast<std::size_t>(kMaxFileSize) * 9 / 10;
        const std::size_t count = std::min(queue_.size(), std::max<std::size_t>(1, excess / perEvent));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        dropped += count;
        bytes = storage::BinarySerializer::Serialize(queue_, options);
    }
    if (dropped > 0)
        Log::Warning("Analytics: the queue reached the file limit, " + std::to_string(dropped) +
                     " oldest events dropped");
    // After a failure the events stay in memory, but no retry is scheduled: the next change of the
    // queue starts the next write.
    if (!bytes || !storage::UserDataStore::Write(kFileName, *bytes))
        Log::Warning("Analytics: the queue could not be written");
}

// False while disabled even if events are waiting; they count again after Enable.
bool AnalyticsService::HasPending() { return enabled_ && !queue_.empty(); }

// Nothing is removed here, so a payload that was never acknowledged is offered again on the next
// call, together with newer events that fit.
std::string AnalyticsService::TakePayload() { return Payload(queue_, kMaxPayload); }

void AnalyticsService::Acknowledge(const std::set<std::string>& ids) {
    const std::size_t removed = std::erase_if(queue_, [&ids](const std::shared_ptr<AnalyticsData>& event) {
        // Matching is by id alone: unknown ids are ignored, and an event without an id can never
        // be acknowledged.
        return event && event->id && ids.contains(*event->id);
    });
    if (removed > 0) Write();
}

void AnalyticsService::Disable() { enabled_ = false; }

void AnalyticsService::Enable() { enabled_ = true; }

void AnalyticsService::SetChapterContext(std::int32_t episodeId, std::int32_t chapterId,
                                         std::optional<ChoiceMap> choiceMap) {
    // Events copy the two ids when they are created, so a new context leaves those already queued
    // unchanged. Passing no map also removes the previous chapter's map.
    episodeId_ = episodeId;
    chapterId_ = chapterId;
    choiceMap_ = std::move(choiceMap);
}

// ---- events -------------------------------------------------------------------------------------------------------

void AnalyticsService::TrackMetric(const std::string& key, const std::vector<std::string>& values) {
    std::vector<std::string> reported = values;
    if (choiceMap_ && key == "choice" && reported.size() == 1) {
        // A choice that the map does not hold is reported with its original value.
        if (auto it = choiceMap_->find(reported[0]); it != choiceMap_->end()) reported[0] = it->second;
    }
    auto event = std::make_shared<storage::MetricsAnalyticsData>();
    event->key = key;
    event->episode_id = episodeId_;
    event->chapter_id = chapterId_;
    std::string joined;
    for (std::size_t i = 0; i < reported.size(); ++i) {
        // The values "a" and "b" are reported as "a;b", and an empty list as an empty string, not
        // as null.
        if (i > 0) joined += ';';
        joined += reported[i];
    }
    event->value = std::move(joined);
    Enqueue(std::move(event));
}

void AnalyticsService::TrackAssetDownload(std::int32_t assetCount, std::int32_t milliseconds) {
    auto event = std::make_shared<storage::AssetDownloadAnalyticsData>();
    event->episode_id = episodeId_;
    event->chapter_id = chapterId_;
    event->asset_num = assetCount;
    event->ms = milliseconds;
    Enqueue(std::move(event));
}

void AnalyticsService::TrackReview(int stars) {
    auto event = std::make_shared<storage::ReviewAnalyticsData>();
    event->star = stars;
    Enqueue(std::move(event));
}

void AnalyticsService::TrackLogin() {}
void AnalyticsService::TrackChapterMilestone(int /*chapter*/) {}
void AnalyticsService::TrackChapterEnd(const std::string& /*chapter*/) {}
void AnalyticsService::TrackEpisodeEnd(const std::string& /*episode*/) {}

// The same text serves the size check in FitsAPayload and the output of Payload, so both measure
// the same thing. The fields are chosen by the record's runtime type; a type with no branch below
// is sent with its id and type only, so a new record type needs its own branch.
std::string AnalyticsService::EventJson(const AnalyticsData& event) {
    std::string out = "{\"id\":";
    if (event.id) platform::AppendJsonString(out, *event.id);
    else out += "null";
    out += ",\"type\":";
    platform::AppendJsonString(out, event.TypeName());
    if (const auto* metrics = dynamic_cast<const storage::MetricsAnalyticsData*>(&event)) {
        AppendMember(out, "episode_id", metrics->episode_id);
        AppendMember(out, "chapter_id", metrics->chapter_id);
        AppendMember(out, "key", metrics->key);
        AppendMember(out, "value", metrics->value);
    } else if (const auto* download = dynamic_cast<const storage::AssetDownloadAnalyticsData*>(&event)) {
        AppendMember(out, "episode_id", download->episode_id);
        AppendMember(out, "chapter_id", download->chapter_id);
        AppendMember(out, "asset_num", download->asset_num);
        AppendMember(out, "ms", download->ms);
    } else if (const auto* review = dynamic_cast<const storage::ReviewAnalyticsData*>(&event)) {
        AppendMember(out, "star", review->star);
    }
    out += '}';
    return out;
}

std::string AnalyticsService::Payload(const Queue& queue, int limit) {
    // Below 11 characters even the empty list does not fit; exactly 11 gives the empty list.
    if (limit < 11) return {};
    // Two characters are kept back for the close. With a limit of 50 the budget is 48: events of
    // 20 and 18 characters bring the length to 29 and then, with the comma, to 48, so the closed
    // text has exactly 50.
    const std::size_t budget = static_cast<std::size_t>(limit) - 2;
    std::string out(kPayloadOpen);
    std::size_t length = kPayloadOpen.size();  // in characters
    bool first = true;
    for (const std::shared_ptr<AnalyticsData>& event : queue) {
        const std::string json = event ? EventJson(*event) : std::string();
        if (json.empty()) continue;
        // The separating comma counts too, so the closed text never passes the limit.
        const std::size_t size = CharacterCount(json) + (first ? 0 : 1);
        // Stops instead of trying smaller events further on, so the payload is always an unbroken
        // run from the front of the queue and later events do not overtake earlier ones.
        if (length + size > budget) break;
        if (!first) out += ',';
        out += json;
        length += size;
        first = false;
    }
    out += kPayloadClose;
    return out;
}

// ---- push service -------------------------------------------------------------------------------------------------

void AnalyticsService::InitFirebase() {
    CrashReportMetadata::SetFirebase("in");
    std::weak_ptr<AnalyticsService*> weak = self_;
    // Fetched now and captured as a shared pointer, so the callback needs neither this object nor
    // the current world when the answer arrives.
    std::shared_ptr<platform::MainThreadQueue> mainThread = platform::World::Current().MainThreadShared();
    try {
        push_->CheckAndFixDependencies([weak, mainThread](platform::PushDependencyStatus status) {
            mainThread->Post([weak, status] {
                // The weak pointer is locked inside the posted task, on the thread that also
                // destroys the front, so the object cannot vanish between this check and the call.
                if (std::shared_ptr<AnalyticsService*> self = weak.lock()) (*self)->OnDependencies(status);
            });
        });
    } catch (const std::exception& error) {
        // Without readiness, TrackPurchase skips the push service, while the queue and the social
        // SDK carry on as usual.
        pushReady_ = false;
        CrashReportMetadata::SetFirebase("ex " + KindName(error));
    }
}

void AnalyticsService::OnDependencies(platform::PushDependencyStatus status) {
    CrashReportMetadata::SetFirebase("cw");
    if (status != platform::PushDependencyStatus::Available) {
        const std::string name(platform::PushDependencyStatusName(status));
        CrashReportMetadata::SetFirebase("er " + name);
        Log::Error("Could not resolve all Firebase dependencies: " + name);
        // Leaving here means that collection is not switched on and the token and message notices
        // are never subscribed.
        return;
    }
    push_->SetAnalyticsCollectionEnabled(true);
    // Ready before the notices start: the token's "tr" and "st" must never be overwritten by a late "rd".
    pushReady_ = true;
    CrashReportMetadata::SetFirebase("rd");
    push_->SubscribeNotices(notices_);
}

// ---- social SDK ---------------------------------------------------------------------------------------------------

void AnalyticsService::InitFB() {
    const std::string& appId = BuildConfig::Current().socialAppId;
    // With no app id this front neither initialises the SDK nor asks for a link.
    if (appId.empty()) return;
    // The SDK object is shared by the process and may already be initialised, in which case the
    // work continues directly without a second Init.
    if (social_->IsInitialized()) {
        ActivateAndFetchLink();
        return;
    }
    std::weak_ptr<AnalyticsService*> weak = self_;
    social_->Init(appId, [weak] {
        std::shared_ptr<AnalyticsService*> self = weak.lock();
        if (!self) return;
        // The callback only tells that the attempt has ended, so the state is asked again before
        // the SDK is used.
        if (!(*self)->social_->IsInitialized()) Log::Error("Failed to Initialize the Facebook SDK");
        else (*self)->ActivateAndFetchLink();
    });
}

void AnalyticsService::ActivateAndFetchLink() {
    social_->ActivateApp();
    std::weak_ptr<AnalyticsService*> weak = self_;
    // The answer may come after the front is gone, so it too goes through the weak pointer. An
    // answer without a link reaches ParseLink as an empty optional and is ignored there.
    social_->FetchDeferredAppLink([weak](std::optional<std::string> target) {
        if (std::shared_ptr<AnalyticsService*> self = weak.lock()) (*self)->ParseLink(target);
    });
}

void AnalyticsService::ParseLink(std::optional<std::string_view> address) {
    if (!address || address->empty()) return;
    const auto fail = [&address] { Log::Error("Error parsing deeplink: " + std::string(*address)); };
    std::optional<ParsedLink> link = ParseAddress(*address);
    if (!link) return fail();
    std::map<std::string, std::optional<std::string>, std::less<>> pairs;
    if (!link->query.empty()) {
        std::string_view query = link->query;
        for (std::size_t start = 0;;) {
            const std::size_t end = query.find('&', start);
            // When no "&" follows, npos as the length takes the rest of the query. "a=1&b" gives
            // "a" the value "1" and "b" no value at all, which differs from the empty value of
            // "b=".
            const std::string_view part = query.substr(start, end == std::string_view::npos ? end : end - start);
            const std::size_t equals = part.find('=');
            const std::string_view key = part.substr(0, equals);
            std::optional<std::string> value;
            if (equals != std::string_view::npos) {
                const std::string_view second = part.substr(equals + 1);
                // The value ends at a second "=", so "referrer=x=y" yields "x". The cut comes
                // before the decoding, so an escaped "%3D" stays part of the value.
                value = PercentDecode(second.substr(0, second.find('=')));
            }
            // Keys are compared as written, without decoding, and emplace refuses one that is
            // already present. An empty part counts as an empty key.
            if (!pairs.emplace(std::string(key), std::move(value)).second) return fail();
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    // The host is tested only after the whole query has been read, so a repeated key is logged for
    // other hosts too.
    if (link->host != "referrer") return;
    // A "referrer" key without "=" clears the stored value, and GetReferrer then asks the store
    // again. The assignment also replaces an answer previously taken from the store.
    if (auto it = pairs.find("referrer"); it != pairs.end()) referrer_ = it->second;
}

std::string AnalyticsService::GetReferrer() {
    // A value found once, even an empty one, is returned from here on without asking the store.
    if (referrer_) return *referrer_;
    try {
        referrer_ = platform::InstallReferrer::Current().GetReferrer();
    } catch (...) {
        Log::Exception("Analytics: the install referrer could not be read");
        return {};
    }
    return referrer_.value_or(std::string());
}

// ---- purchases ----------------------------------------------------------------------------------------------------

std::string AnalyticsService::GetStoreName(std::string_view packageName) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t dot = packageName.find('.', start);
        // Empty pieces are kept, so positions never shift: "a.b.c.d.e" gives "d", "a.b.c" gives
        // the default, and "a.b.c." gives an empty name.
        pieces.push_back(packageName.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return pieces.size() >= 4 ? std::string(pieces[3]) : std::string(kDefaultStore);
}

std::string AnalyticsService::GetStoreName() const { return GetStoreName(BuildConfig::Current().packageName); }

void AnalyticsService::TrackPurchase(const platform::StoreProduct& product, const std::string& transactionId) {
    // Each SDK has its own check and its own try block, so a standard exception from one does not
    // keep the purchase from the other. The enabled flag plays no part here: purchases are
    // reported even while the event queue is disabled.
    if (pushReady_) {
        try {
            push_->LogPurchaseEvent({GetStoreName(), product.title, product.currencyCode, transactionId, product.price});
        } catch (const std::exception& error) {
            Log::Error(std::string("Error - RegisterFirebasePurchaseEvent: ") + error.what());
        }
    }
    if (social_->IsInitialized()) {
        try {
            // The social SDK takes the price as a float, so it may be rounded slightly against the
            // value given to the push service.
            social_->LogPurchase(static_cast<float>(product.price), product.currencyCode);
        } catch (const std::exception& error) {
            Log::Error(std::string("Error.FB.LogPurchase: ") + error.what());
        }
    }
}

}  // namespace plotwave::app
