// The game service against the in-process stand-in server, with a temporary data folder and a small drama whose
// package (manifest, picture, drama file) lives in the stand-in content store.

#include "server/api/GameService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/api/GameServiceHarness.h"
#include "tools/sim-server/SimWorld.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"
#include "story/DramaData.h"
#include "story/StoryRecords.h"
#include "support/TempDir.h"

namespace plotwave::server {
namespace {

using storage::BinarySerializer;
using storage::UserDataStore;
using tools::sim::SimFault;
using tools::sim::SimFaultKind;
using tools::sim::SimFixture;
using tools::sim::SimServer;
using tools::sim::testing::AddContent;
using tools::sim::testing::kGuid;
using tools::sim::testing::kPackage;
using tools::sim::testing::kSecret;
using tools::sim::testing::kUuid;
using testing::LoginOutcome;
using tools::sim::testing::SimWorld;
using tools::sim::testing::SmallFixture;

// Has the form of a content hash, but no content is added under it, so the manifest can list an
// asset that the server does not have.
constexpr const char* kMissingHash = "ffffffffffffffffffffffffffffffff";

// Builds the drama file that the manifest points to: two episodes of two chapters each. The story
// records are registered first, as the serializer works with registered types.
std::string DramaBytes() {
    story::RegisterStoryRecords();
    story::DramaData drama;
    drama.package = kPackage;
    for (const char* episodeId : {"e1", "e2"}) {
        auto episode = std::make_shared<story::DramaData::Episode>();
        episode->id = episodeId;
        for (int c = 1; c <= 2; ++c) {
            auto chapter = std::make_shared<story::DramaData::Chapter>();
            // The ids come out as e1c1, e1c2, e2c1 and e2c2; the login test looks up the choice
            // metrics by them.
            chapter->id = std::string(episodeId) + "c" + std::to_string(c);
            episode->chapters.push_back(chapter);
        }
        drama.episodes.push_back(episode);
    }
    auto bytes = BinarySerializer::Serialize(drama);
    return std::string(bytes->begin(), bytes->end());
}

// What a test changes in the drama's package.
struct PackageShape {
    // Written into the generated manifest as its data attribute, which has to equal the path of a
    // listed asset. It has no effect when manifestText is set.
    std::string dataName = "drama.bin";
    std::optional<std::string> manifestText;  // replaces the generated manifest
    std::optional<std::string> dramaBytes;    // replaces the drama file
    std::string manifestHash;                 // replaces the manifest's hash in the drama info
};

// What AddContent returned for each piece. The same string serves as the asset hash in the
// manifest and as the key for content URLs, request counts and faults.
struct Names {
    std::string manifest;
    std::string drama;
    std::string picture;
};

// Puts the package into the fixture from the inside out: the manifest text contains the hashes of
// the picture and the drama file, and the drama info contains the hash of the manifest, so each
// must be added before the next is written.
Names AddPackage(SimFixture& fixture, const PackageShape& shape) {
    Names names;
    names.picture = AddContent(fixture, "picture bytes", {}, "bg.png");
    names.drama = AddContent(fixture, shape.dramaBytes.value_or(DramaBytes()), {}, "drama.bin");
    // Episode 1 lists three assets, the last without content. Episode 2 has three chapter entries
    // against two chapters in the drama file, which gives the metrics step one entry too many.
    std::string manifest = shape.manifestText.value_or(
        "<manifest data=\"" + shape.dataName + "\"><episodes>"
        "<episode><assets><asset hash=\"" + names.picture + "\" path=\"bg.png\"/>"
        "<asset hash=\"" + names.drama + "\" path=\"drama.bin\"/>"
        "<asset hash=\"" + kMissingHash + "\" path=\"gone.png\"/></assets>"
        "<chapters><chapter path=\"c1.txt\"><metrics><m k=\"route\" v=\"a\"/><m k=\"love\" v=\"3\"/></metrics></chapter>"
        "<chapter path=\"c2.txt\"/></chapters></episode>"
        "<episode><chapters><chapter path=\"c3.txt\"><metrics><m k=\"end\" v=\"b\"/></metrics></chapter>"
        "<chapter path=\"c4.txt\"/><chapter path=\"extra.txt\"><metrics><m k=\"x\" v=\"y\"/></metrics></chapter>"
        "</chapters></episode></episodes></manifest>");
    names.manifest = AddContent(fixture, manifest, {}, "manifest.xml");
    // Only the hash in the drama info is replaced. The manifest itself stays stored under its real
    // name, so a test can break the reference alone.
    std::string hash = shape.manifestHash.empty() ? names.manifest : shape.manifestHash;
    fixture.drama.manifest_list = ListOf<ManifestInfo>{ManifestInfo{fixture.drama.drama_id, names.manifest, hash, "",
                                                                    "1", 1}};
    // Gives language 1 a male default name that differs from the female one, so a test can tell
    // which of the two was chosen.
    fixture.texts[1].push_back(I18nEntry{"DEFAULT_MALE_NAME", "Sam"});
    return names;
}

// Adds the small drama package to the general harness and remembers the content names, which are
// known only once the fixture has been built.
class Harness : public testing::ServiceHarness {
public:
    explicit Harness(PackageShape shape = {}, std::function<void(SimFixture&)> adjust = nullptr)
        : Harness(std::make_shared<Names>(), std::move(shape), std::move(adjust)) {}

    // Sums the manifest and the drama file only; requests for the picture are not included.
    int ContentRequests() {
        return Server().ContentRequests(names_.manifest) + Server().ContentRequests(names_.drama);
    }
    const Names& ContentNames() const { return names_; }

private:
    // The base class is constructed before names_, and the fixture function runs during that
    // construction, so it cannot write to the member. It fills the shared Names instead, and
    // names_ is copied from there afterwards. The public constructor delegates here just to create
    // that shared object first.
    Harness(std::shared_ptr<Names> names, PackageShape shape, std::function<void(SimFixture&)> adjust)
        : ServiceHarness([names, shape, adjust](SimFixture& fixture) {
              *names = AddPackage(fixture, shape);
              // Runs after the package has been added, so a test can override anything AddPackage
              // or the small fixture has set.
              if (adjust) adjust(fixture);
          }),
          names_(*names) {}

    Names names_;
};

TEST(GameServiceLogin, DownloadsThePackageThenServesItFromDramaDat) {
    Harness h;
    LoginOutcome first = h.SelectAndLogin();
    ASSERT_FALSE(first.failure) << *first.failure;
    ASSERT_TRUE(first.drama);
    EXPECT_EQ(first.drama->episodes.size(), 2u);
    EXPECT_EQ(first.drama->defaultPlayerName, "Alex");  // a drama for women: the female default name
    ASSERT_TRUE(first.user);
    EXPECT_FALSE(first.user->identifier.empty());
    EXPECT_EQ(first.user->languageTitle, "English");
    // The user id is reported once for the whole start sequence, and it is the identifier found in
    // the user state.
    ASSERT_EQ(h.UserIds().size(), 1u);
    EXPECT_EQ(h.UserIds()[0], first.user->identifier);
    ASSERT_TRUE(first.login && first.login->announcements);
    EXPECT_EQ(first.login->announcements->at(0).title_key, "ANN_TITLE");
    EXPECT_EQ(first.login->minigameName, "jackpot");
    EXPECT_EQ(h.Service().DramaId(), tools::sim::testing::kDrama);

    auto package = h.Service().DramaPackage();
    ASSERT_TRUE(package);
    EXPECT_EQ(package->hash, h.ContentNames().manifest);
    // The asset without content still counts here; it drops out later, in the resource list.
    EXPECT_EQ(package->assets.size(), 3u);
    // Metrics matched by position; the third chapter entry of episode 2 has no chapter and ends the step.
    ASSERT_EQ(package->choiceMetrics.size(), 2u);
    // The first entry of episode 1 belongs to e1c1 although its path is c1.txt. Entries without
    // metrics add nothing, and the surplus extra.txt is dropped, so two of the four chapters
    // appear.
    EXPECT_EQ(*package->choiceMetrics.Find("e1c1")->Find("love"), "3");
    EXPECT_EQ(*package->choiceMetrics.Find("e2c1")->Find("end"), "b");
    EXPECT_TRUE(std::filesystem::exists(UserDataStore::GetPath(GameService::kDramaFile)));
    EXPECT_TRUE(std::filesystem::exists(UserDataStore::GetPath(GameService::kConstantsFile)));

    // The resource list left out the asset the server has no entry for.
    std::vector<ResourceFile> files;
    ASSERT_FALSE(h.Run([&](auto ok, auto fail) {
        // The list is stored before ok is called, because ok ends the wait in Run.
        h.Service().DownloadResourcesList([&, ok](std::vector<ResourceFile> list) { files = list, ok(); }, fail);
    }));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "bg.png");
    EXPECT_EQ(files[1].name, "drama.bin");
    EXPECT_EQ(files[1].url, h.Server().ContentUrl(h.ContentNames().drama));

    // A second device session with the same files: no resource list, no content.
    int resourceCalls = h.CallsWith("020002");
    int content = h.ContentRequests();
    auto again = h.NewService(kPackage);
    // The texts step is left out here; the login does not depend on it to succeed.
    ASSERT_FALSE(h.SelectLanguage(*again));
    LoginOutcome second = h.Login(*again);
    ASSERT_FALSE(second.failure) << *second.failure;
    ASSERT_TRUE(second.drama);
    EXPECT_EQ(second.drama->episodes.size(), 2u);
    EXPECT_EQ(h.CallsWith("020002"), resourceCalls);
    EXPECT_EQ(h.ContentRequests(), content);
}

TEST(GameServiceLogin, NeedsALanguageAndSetsItAgainForAnotherPackage) {
    Harness h;
    // With no language set the login is refused by the service itself: the count below shows that
    // no login operation reached the server.
    LoginOutcome none = h.Login(h.Service());
    EXPECT_EQ(none.failure, std::string(GameService::kFailureNoLanguage));
    EXPECT_EQ(h.CallsWith("010001"), 0);

    // The stand-in server knows one package, so the login for another one is refused after the language step.
    ASSERT_FALSE(h.SelectLanguage(h.Service()));
    // The number of calls so far is also the index of the next one, so log[calls] is the first
    // request made by the login below and log[calls + 1] the second.
    auto calls = h.Server().Calls().size();
    // The service was made for kPackage, but the package given to the login takes over, and the
    // service keeps that name even though this login fails.
    LoginOutcome outcome = h.Login(h.Service(), "com.plotwave.newer");
    EXPECT_TRUE(outcome.failure);
    auto log = h.Server().Calls();
    ASSERT_GE(log.size(), calls + 2);
    EXPECT_EQ(log[calls].operations.front(), "050007");
    EXPECT_EQ(log[calls + 1].operations.front(), "010001");
    EXPECT_EQ(h.Service().PackageName(), "com.plotwave.newer");
    auto* other = &h.Service();

    // The failure text ends with the title that was asked for.
    EXPECT_EQ(h.Run([&](auto ok, auto fail) { other->SetLanguage("Klingon", ok, fail); }),
              std::string(GameService::kFailureLanguageNotFound) + "Klingon");
}

TEST(GameServiceLogin, EachBrokenPackageFailsWithItsText) {
    // A case breaks the package in one of two ways: shape changes the content while the fixture is
    // built, and fault changes the server's behaviour afterwards. A null fault means that the
    // shape alone causes the failure.
    struct Case {
        const char* name;
        PackageShape shape;
        std::function<void(SimServer&, const Names&)> fault;
        std::string failure;
    };
    auto manifestOnly = [](std::string text) {
        PackageShape shape;
        shape.manifestText = std::move(text);
        return shape;
    };
    PackageShape noAsset;
    // No asset in the manifest has this path, so the drama file cannot be looked up.
    noAsset.dataName = "missing.bin";
    PackageShape corrupt;
    // These bytes are added as ordinary content with a matching hash, so the download works and
    // the failure comes from reading the file.
    corrupt.dramaBytes = "not a drama file";
    PackageShape badHash;
    // A path in place of a hexadecimal hash. The login ends with the same text as when the content
    // is not found.
    badHash.manifestHash = "../../usrdata/const.dat";
    std::vector<Case> cases = {
        {"manifest not found", {},
         [](SimServer& s, const Names& n) { s.AddFault(SimFault::Of(SimFaultKind::ContentNotFound, n.manifest).Times(0)); },
         std::string(GameService::kFailureCdn)},
        {"drama file not found", {},
         [](SimServer& s, const Names& n) { s.AddFault(SimFault::Of(SimFaultKind::ContentNotFound, n.drama).Times(0)); },
         std::string(GameService::kFailureCdn)},
        {"bad XML", manifestOnly("<manifest"), nullptr, std::string(GameService::kFailureManifest)},
        {"empty data", manifestOnly("<manifest data=\"\"/>"), nullptr, std::string(GameService::kFailureNotConverted)},
        {"missing drama asset", noAsset, nullptr, std::string(GameService::kFailureDramaAsset)},
        {"corrupt drama file", corrupt, nullptr, std::string(GameService::kFailureDramaParse)},
        {"hash not hexadecimal", badHash, nullptr, std::string(GameService::kFailureCdn)},
        {"no resource list", {},
         [](SimServer& s, const Names&) {
             // The first code picks the call that the fault applies to, and part names the piece
             // left out of its answer. Here they are the same operation.
             SimFault fault = SimFault::Of(SimFaultKind::MissingPart, "020002");
             fault.part = "020002";
             s.AddFault(fault);
         },
         std::string(GameService::kFailureResourceList)},
    };
    // Each case gets a new harness and with it an empty data folder, so a drama file found below
    // could only come from that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.shape);
        // Faults on content need the generated names, so they can be added only after the harness
        // has been built.
        if (c.fault) c.fault(h.Server(), h.ContentNames());
        LoginOutcome outcome = h.SelectAndLogin();
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_FALSE(std::filesystem::exists(UserDataStore::GetPath(GameService::kDramaFile)));
        // Nothing later trips over the half-built package.
        EXPECT_FALSE(h.Service().DramaPackage() && h.Service().DramaPackage()->drama);
    }
}

TEST(GameServiceLogin, AnAnswerWithoutAPartFails) {
    // All three parts belong to the answer of the login call: the fault is tied to 010001 each
    // time and only the missing part changes. The login must fail whichever one is absent, without
    // leaving a package behind.
    for (const char* part : {"010001", "020001", "010004"}) {
        SCOPED_TRACE(part);
        Harness h;
        SimFault fault = SimFault::Of(SimFaultKind::MissingPart, "010001");
        fault.part = part;
        h.Server().AddFault(fault);
        LoginOutcome outcome = h.SelectAndLogin();
        ASSERT_TRUE(outcome.failure);
        EXPECT_FALSE(h.Service().DramaPackage());
    }
}

TEST(GameServiceLogin, ConstantsWithoutAVersionAreHeldButNotWritten) {
    // The whole constants map is replaced, which removes the version along with everything else.
    // The value 12abc is refused as a whole rather than read as 12, so maxNameSize keeps its
    // default of 10, while 2.5 is accepted.
    Harness h({}, [](SimFixture& f) { f.constants = {{"app_open_timeout", "2.5"}, {"max_name_size", "12abc"}}; });
    LoginOutcome outcome = h.SelectAndLogin();
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_FLOAT_EQ(outcome.constants->appOpenTimeout, 2.5f);
    EXPECT_EQ(outcome.constants->maxNameSize, 10);
    // The values can be used in this session even though no file is written for the next one.
    ASSERT_TRUE(h.Service().Constants());
    EXPECT_FALSE(std::filesystem::exists(UserDataStore::GetPath(GameService::kConstantsFile)));
}

TEST(GameServiceLogin, MaleDefaultNameForMaleDramasAndYaoiPackages) {
    struct Case {
        std::string package;
        DramaSex sex;
        const char* name;
    };
    // The second case shows that the package name alone is enough: the drama is marked Female, yet
    // the name is Sam. The third shows that Other is treated like Female.
    for (const Case& c : {Case{kPackage, DramaSex::Male, "Sam"}, Case{"yaoi.tales", DramaSex::Female, "Sam"},
                          Case{kPackage, DramaSex::Other, "Alex"}}) {
        SCOPED_TRACE(c.package);
        Harness h({}, [&](SimFixture& f) {
            // The server's package and the drama's package change together, because the server
            // refuses a login for a package it does not know.
            f.drama.sex = c.sex;
            f.packageName = c.package;
            f.drama.package_name = c.package;
        });
        // The harness made its own service for kPackage, so the case needs one made for its
        // package.
        auto service = h.NewService(c.package);
        ASSERT_FALSE(h.SelectLanguage(*service));
        // The default names are entries in the texts, so these are fetched before the login that
        // fills in defaultPlayerName.
        ASSERT_FALSE(h.Texts(*service));
        LoginOutcome outcome = h.Login(*service, c.package);
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        EXPECT_EQ(outcome.drama->defaultPlayerName, c.name);
    }
}

TEST(GameServiceConstants, ReadStrictly) {
    struct Case {
        const char* key;
        const char* value;
        float timeout;
        std::int32_t maxName;
    };
    // A value counts only if all of it is a valid number; otherwise the default stays, 1.0 for the
    // timeout and 10 for the name size. So 2,5 is not cut to 2, nor 1.5 to 1, and a leading space
    // is refused. The value 99999999999 is above 2147483647, the largest 32-bit signed integer,
    // and inf is refused although it is a float.
    for (const Case& c : {Case{"app_open_timeout", "2.5", 2.5f, 10}, Case{"app_open_timeout", "2,5", 1.0f, 10},
                          Case{"app_open_timeout", "inf", 1.0f, 10}, Case{"app_open_timeout", " 3", 1.0f, 10},
                          Case{"max_name_size", "12", 1.0f, 12}, Case{"max_name_size", "1.5", 1.0f, 10},
                          Case{"max_name_size", "99999999999", 1.0f, 10}, Case{"max_name_size", "", 1.0f, 10}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ConstantsMap map;
        // Only one key is set per case, so the other field must show its default.
        map[c.key] = c.value;
        GameConstants constants = GameConstants::From(&map);
        EXPECT_FLOAT_EQ(constants.appOpenTimeout, c.timeout);
        EXPECT_EQ(constants.maxNameSize, c.maxName);
        EXPECT_EQ(constants.requiredFreeSpace, 1);
    }
    // A missing map is allowed and gives the defaults.
    EXPECT_EQ(GameConstants::From(nullptr).maxNameSize, 10);
}

TEST(GameServiceTexts, CachedByLanguageAndVersionWithFallbackToLanguageOne) {
    Harness h;
    ASSERT_FALSE(h.SelectLanguage(h.Service()));
    TextMap texts;
    // Takes the service as a parameter so that the three sessions below can share texts and be
    // compared by their number of 070002 calls.
    auto download = [&](GameService& service) {
        return h.Run([&](auto ok, auto fail) {
            service.DownloadI18N([&, ok](TextMap t) { texts = t, ok(); }, fail);
        });
    };
    ASSERT_FALSE(download(h.Service()));
    EXPECT_EQ(*texts.Find("DEFAULT_FEMALE_NAME"), "Alex");
    EXPECT_EQ(h.CallsWith("070002"), 1);

    // A new session reads "lang.dat" and sends nothing while the version matches.
    auto again = h.NewService(kPackage);
    ASSERT_FALSE(h.SelectLanguage(*again));
    ASSERT_FALSE(download(*again));
    EXPECT_EQ(h.CallsWith("070002"), 1);
    ASSERT_TRUE(again->GetI18nTexts());

    // A language the list does not know: language 1 is set and its texts always downloaded.
    auto unknown = h.NewService(kPackage);
    // No language list is fetched for this service. The file from the first session is in the
    // folder, yet the count rises from 1 to 2.
    ASSERT_FALSE(download(*unknown));
    EXPECT_EQ(h.CallsWith("070002"), 2);
    EXPECT_EQ(*texts.Find("DEFAULT_FEMALE_NAME"), "Alex");
}

TEST(GameServiceTexts, AnotherVersionInLangDatIsDownloadedAgain) {
    Harness h;
    // The test writes the file itself before the service has done any work, so it registers the
    // record types on its own.
    storage::RegisterStorageRecords();
    storage::I18NData old;
    old.languageId = 1;
    old.version = "2";  // the server's list says "3"
    old.data["OLD_KEY"] = "old";
    storage::BinaryWriteOptions options;
    // The file is written compressed, while the read at the end of the test passes no options.
    options.compression = storage::BinaryCompression::Deflate;
    // Must be in place before the texts are requested, and after the harness exists, since
    // UserDataStore works on the folder that the harness has set up.
    ASSERT_TRUE(UserDataStore::Write(GameService::kTextsFile, *BinarySerializer::Serialize(old, options)));

    ASSERT_FALSE(h.SelectLanguage(h.Service()));
    TextMap texts;
    ASSERT_FALSE(h.Run([&](auto ok, auto fail) {
        h.Service().DownloadI18N([&, ok](TextMap t) { texts = t, ok(); }, fail);
    }));
    EXPECT_EQ(h.CallsWith("070002"), 1);
    // The downloaded texts replace the old ones and are not merged with them, so a key that exists
    // only in the old file is gone.
    EXPECT_FALSE(texts.Contains("OLD_KEY"));
    EXPECT_TRUE(texts.Contains("DEFAULT_MALE_NAME"));
    auto stored = BinarySerializer::Deserialize<storage::I18NData>(UserDataStore::Read(GameService::kTextsFile));
    ASSERT_TRUE(stored);
    // The file has been rewritten with the version from the server's list, so the next session can
    // use it without a download.
    EXPECT_EQ(stored->version, "3");
}

TEST(GameServiceStatus, UserStatusAndTheTwoHandlers) {
    Harness h;
    ASSERT_FALSE(h.SelectLanguage(h.Service()));
    std::optional<UserState> user;
    ASSERT_FALSE(h.Run([&](auto ok, auto fail) {
        h.Service().GetUserStatus([&, ok](UserState state) { user = state, ok(); }, fail);
    }));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->ticket, 5);
    EXPECT_EQ(user->ruby, 50);
    EXPECT_EQ(user->languageTitle, "English");

    struct Seen {
        std::int32_t till = 0;
        NullableString fb;
        bool maintenance = false;
        bool forceUpdate = false;
    };
    // The handlers stay registered in the service, which lives longer than this local variable, so
    // they share ownership of the record.
    auto seen = std::make_shared<Seen>();
    h.Service().OnMaintenance([seen](std::int32_t till, NullableString fb, NullableString) {
        seen->till = till;
        seen->fb = std::move(fb);
        seen->maintenance = true;
    });
    h.Service().OnForceUpdate([seen] { seen->forceUpdate = true; });
    // An answer with status 100 goes to the maintenance handler, which receives the end value and
    // the link set on the fault.
    SimFault maintenance = SimFault::Status("100");
    maintenance.maintenanceTill = 1234;
    maintenance.maintenanceFb = "https://example.test/fb";
    h.Server().AddFault(maintenance);
    // Started directly and not through Run, because the test waits for the handler and makes no
    // claim about whether either callback fires.
    h.Service().GetUserStatus([](UserState) {}, [](std::string) {});
    ASSERT_TRUE(h.RunUntil([&] { return seen->maintenance; }));
    EXPECT_EQ(seen->till, 1234);
    EXPECT_EQ(seen->fb, "https://example.test/fb");

    // Status 3 goes to the other handler. The record is the same one, so only forceUpdate is
    // waited for.
    h.Server().AddFault(SimFault::Status("3"));
    h.Service().GetUserStatus([](UserState) {}, [](std::string) {});
    EXPECT_TRUE(h.RunUntil([&] { return seen->forceUpdate; }));
}

TEST(GameServiceAnalytics, TheQueueForwardsToTheSource) {
    // Records what reaches it, so the test can compare the calls on the queue with the calls on
    // the source.
    struct Source : IAnalyticsSource {
        bool HasPendingEvents() override { return true; }
        std::string PendingEventsJson() override { return "[1]"; }
        void Acknowledge(std::optional<std::set<std::string>> ids) override { acknowledged.push_back(ids); }
        void Reset() override { ++resets; }
        std::vector<std::optional<std::set<std::string>>> acknowledged;
        int resets = 0;
    };
    auto source = std::make_shared<Source>();
    // Without a source there is no queue at all, rather than an empty one.
    EXPECT_FALSE(MakeAnalyticsQueue(nullptr));
    auto queue = MakeAnalyticsQueue(source);
    EXPECT_TRUE(queue->HasPending());
    EXPECT_EQ(queue->TakePayload(), "[1]");
    // The list becomes a set on the way, so b, a, b arrives as a and b. The missing list in the
    // next call stays missing and does not turn into an empty set.
    queue->Acknowledge(std::vector<std::string>{"b", "a", "b"});
    queue->Acknowledge(std::nullopt);
    queue->Reset();
    ASSERT_EQ(source->acknowledged.size(), 2u);
    EXPECT_EQ(source->acknowledged[0], (std::set<std::string>{"a", "b"}));
    EXPECT_FALSE(source->acknowledged[1]);
    EXPECT_EQ(source->resets, 1);
}

TEST(GameServiceLog, AWholeLoginLogsNoSecret) {
    // Capturing starts before the harness is built, so entries logged while the service is being
    // created are checked too.
    platform::LogCapture capture;
    Harness h;
    LoginOutcome outcome = h.SelectAndLogin();
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    // Looks for the client secret, the device GUID and the word that introduces a token in an
    // authorization header. The message prints the entry that contains one of them.
    for (const auto& entry : capture.Entries()) {
        EXPECT_EQ(entry.text.find(kSecret), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(kGuid), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Bearer"), std::string::npos) << entry.text;
    }
}

}  // namespace
}  // namespace plotwave::server
