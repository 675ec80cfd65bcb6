/*
 * Checks the stored form of the story records: type names, member order, defaults, absent
 * containers, identifiers and a full write and read of each type listed in kStoredTypes. That
 * table drives both the name and order test and the round-trip test, so a concrete type left out
 * of it is covered by neither. The round trip reaches members without knowing their C++ types:
 * AddStoryMemberOps fills a map from TypeInfo to a fill and an equality function, and FillRecord
 * and EqualRecords look up each member there. RegisterStoryRecords runs before
 * RecordRegistry::Find, and AddStoryMemberOps before either of those two.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <tuple>
#include <type_traits>

#include "storage/BinarySerializer.h"
#include "storage/NullableContainer.h"
#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/DramaData.h"
#include "story/Scene2DData.h"
#include "story/StoryRecords.h"

using namespace plotwave;
using namespace plotwave::story;
using storage::BinarySerializer;
using storage::RecordRegistry;

namespace {

// Stored names and member orders of every concrete story record: the story file format.
const std::vector<std::pair<std::string, std::vector<std::string>>> kStoredTypes = {
        {"Plotwave.Player.UnknownCommand", {"id", "startTime"}},
        {"Plotwave.Player.Commands.Jump", {"id", "nextID", "startTime"}},
        {"Plotwave.Player.Commands.Expression", {"expression", "id", "startTime"}},
        {"Plotwave.Player.Commands.Condition", {"condition", "elseID", "id", "nextID", "startTime"}},
        {"Plotwave.Player.Commands.Content", {"id", "speaker", "startTime", "text"}},
        {"Plotwave.Player.Commands.UI.Text", {"disableTyping", "id", "speaker", "startTime", "text"}},
        {"Plotwave.Player.Commands.UI.HideText", {"id", "startTime"}},
        {"Plotwave.Player.Commands.UI.WaitInput", {"id", "nextID", "startTime"}},
        {"Plotwave.Player.Commands.UI.Choice", {"condition", "id", "label", "nextID", "startTime", "purchaseID", "text"}},
        {"Plotwave.Player.Commands.UI.PremiumChoice", {"condition", "id", "label", "nextID", "startTime", "purchaseID", "text"}},
        {"Plotwave.Player.Commands.UI.Popup", {"id", "startTime", "text", "title"}},
        {"Plotwave.Player.Commands.UI.PopupYesNo", {"id", "nextNoID", "nextYesID", "startTime", "text", "title"}},
        {"Plotwave.Player.Commands.UI.Banner", {"id", "image", "startTime", "url"}},
        {"Plotwave.Player.Commands.UI.ChapterEnd", {"id", "startTime"}},
        {"Plotwave.Player.Commands.UI.JumpToChapter", {"chapterId", "id", "startTime"}},
        {"Plotwave.Player.Commands.UI.EpisodeEnd", {"id", "startTime"}},
        {"Plotwave.Player.Commands.UI.TextArrow", {"characters", "id", "startTime"}},
        {"Plotwave.Player.Commands.UI.TextArrow+kvp", {"Key", "Value"}},
        {"Plotwave.Player.Commands.UI.AIChat", {"affection", "id", "name", "objectID", "profile", "startTime", "text"}},
        {"Plotwave.Player.Commands.UI.AIYesNoChat", {"affection", "id", "name", "objectID", "profile", "response", "startTime", "text"}},
        {"Plotwave.Player.Commands.SceneTransition.TransitionCommand", {"easing", "id", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.Fade", {"b", "easing", "g", "id", "r", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.Blend", {"easing", "id", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.Mask", {"easing", "id", "maskTexture", "soft", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.PageCurl", {"easing", "id", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.WaterDrop", {"easing", "id", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.Zoom", {"easing", "id", "startTime", "time"}},
        {"Plotwave.Player.Commands.SceneTransition.Shader", {"easing", "id", "name", "startTime", "time"}},
        {"Plotwave.Player.Commands.Scene2D.AddObject", {"condition", "descriptionID", "id", "objectID", "startTime"}},
        {"Plotwave.Player.Commands.Scene2D.RemoveObject", {"id", "objectID", "startTime"}},
        {"Plotwave.Player.Commands.Scene2D.MoveObjectXY", {"easing", "id", "objectID", "scale", "startTime", "time", "x", "y"}},
        {"Plotwave.Player.Commands.Scene2D.MoveObjectID", {"anchor", "easing", "id", "objectID", "startTime", "targetID", "time"}},
        {"Plotwave.Player.Commands.Scene2D.FollowObject", {"anchor", "id", "objectID", "startTime", "targetID", "time"}},
        {"Plotwave.Player.Commands.Scene2D.AnimateObject", {"animation", "id", "objectID", "startTime", "time", "track", "weight"}},
        {"Plotwave.Player.Commands.Scene2D.SetObjectVars", {"id", "objectID", "startTime", "variables"}},
        {"Plotwave.Player.Commands.Scene2D.SetObjectColor", {"b", "g", "id", "objectID", "r", "saturation", "startTime", "time"}},
        {"Plotwave.Player.Commands.Scene2D.FlipObject", {"id", "objectID", "startTime"}},
        {"Plotwave.Player.Commands.Scene2D.PushObjectFront", {"id", "objectID", "startTime"}},
        {"Plotwave.Player.Commands.Scene2D.ObjectTransition", {"id", "objectID", "outTransition", "startTime", "time", "type"}},
        {"Plotwave.Player.Commands.Scene2D.SetObjectClickable", {"id", "nextID", "objectID", "startTime"}},
        {"Plotwave.Player.Commands.Scene2D.MoveCameraXY", {"easing", "id", "scale", "startTime", "time", "x", "y"}},
        {"Plotwave.Player.Commands.Scene2D.MoveCameraID", {"anchor", "easing", "id", "startTime", "targetID", "time"}},
        {"Plotwave.Player.Commands.Scene2D.MoveCameraIDS", {"anchor", "easing", "id", "scale", "startTime", "targetID", "time"}},
        {"Plotwave.Player.Commands.Scene2D.CameraFollow", {"anchor", "id", "startTime", "targetID", "time"}},
        {"Plotwave.Player.Commands.Scene2D.ShakeCamera", {"amountX", "amountY", "id", "layers", "startTime", "time"}},
        {"Plotwave.Player.Commands.Scene2D.CameraColor", {"b", "g", "id", "layers", "r", "saturation", "startTime", "time"}},
        {"Plotwave.Player.Commands.Scene2D.Particles", {"atlasPath", "emitter", "id", "layer", "path", "rotation", "scale", "startTime", "x", "y"}},
        {"Plotwave.Player.Commands.Scene2D.Video", {"id", "layer", "path", "startTime"}},
        {"Plotwave.Player.Commands.QTE.Count", {"count", "failID", "id", "nextID", "startTime", "time"}},
        {"Plotwave.Player.Commands.QTE.Rythm", {"bkgImg", "failID", "frameColor", "frameFailColor", "framePassColor", "frames", "height", "id", "markImg", "markX", "nextID", "speed", "startTime", "width"}},
        {"Plotwave.Player.Commands.QTE.Rythm+Color", {"a", "b", "g", "r"}},
        {"Plotwave.Player.Commands.Experimental.TextBoxLeftMargin", {"id", "startTime", "value"}},
        {"Plotwave.Player.Commands.Audio.PlayAmbient", {"fadeTime", "id", "name", "startTime"}},
        {"Plotwave.Player.Commands.Audio.StopAmbient", {"fadeTime", "id", "startTime"}},
        {"Plotwave.Player.Commands.Audio.PlayBGM", {"fadeTime", "id", "name", "startTime"}},
        {"Plotwave.Player.Commands.Audio.StopBGM", {"fadeTime", "id", "startTime"}},
        {"Plotwave.Player.Commands.Audio.PlaySFX", {"id", "name", "startTime"}},
        {"Plotwave.Player.Commands.Audio.StopAllSFX", {"id", "name", "startTime"}},
        {"Plotwave.Player.Commands.Audio.PlayVoice", {"id", "name", "startTime"}},
        {"Plotwave.Player.Commands.Audio.StopAllVoices", {"id", "name", "startTime"}},
        {"Plotwave.Player.Chapter", {"id", "states"}},
        {"Plotwave.Player.Chapter+CommandState", {"commands", "id"}},
        {"Plotwave.Player.Drama.DramaData", {"defaultPlayerName", "episodes", "id", "lang", "orientation", "package"}},
        {"Plotwave.Player.Drama.DramaData+Episode", {"chapters", "id", "name", "thumbnail"}},
        {"Plotwave.Player.Drama.DramaData+Chapter", {"assets", "id", "modules", "path"}},
        {"Data.DramaData", {"assets", "choiceMetrics", "drama", "hash"}},
        {"Plotwave.Player.Drama.Scene2DData", {"descriptions", "height", "layers", "width"}},
        {"Plotwave.Player.Scene2D.LayerDescription", {"influence", "name"}},
};


TEST(StoryRecords, StoredNamesAndMemberOrders) {
    RegisterStoryRecords();
    for (const auto& [name, members] : kStoredTypes) {
        const storage::RecordType* type = RecordRegistry::Find(name);
        ASSERT_TRUE(type) << name;
        EXPECT_FALSE(type->IsAbstract()) << name;
        std::vector<std::string> stored;
        for (const auto& m : type->WriteOrder()) stored.emplace_back(m.name);
        // The comparison covers order as well as names. The order is not plain alphabetical:
        // Choice writes startTime before purchaseID and text, so sorting the members by name would
        // change the format.
        EXPECT_EQ(stored, members) << name;
    }
    // These bases are registered too, so they can be found by name, but they are marked abstract
    // and stay out of kStoredTypes, whose entries are all instantiated with Create further down.
    for (const char* abstract : {"Plotwave.Player.Command", "Plotwave.Player.MetaCommand", "Plotwave.Player.InputCommand",
                                 "Plotwave.Player.Commands.Scene2D.MoveObject", "Plotwave.Player.Commands.Scene2D.MoveCamera",
                                 "Plotwave.Player.Commands.Audio.PlayCommand", "Plotwave.Player.Scene2D.NodeDescription"}) {
        ASSERT_TRUE(RecordRegistry::Find(abstract)) << abstract;
        EXPECT_TRUE(RecordRegistry::Find(abstract)->IsAbstract()) << abstract;
    }
}

// ---- a filled sample of any stored member: every value differs from its default ---------------

template <class T> struct IsOptional : std::false_type {};
// These traits let Fill and Equal choose a branch at compile time. The general form is false and
// the partial specialisation matches one template, whatever its arguments; just the matching
// branch is then compiled for a type.
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsOrderedMap : std::false_type {};
template <class K, class V> struct IsOrderedMap<storage::OrderedMap<K, V>> : std::true_type {};
// A list, array or map that may be absent; Container is the plain container it is.
template <class T> struct Nullable : std::false_type {};
// A NullableContainer is a template of its own, so IsVector and IsOrderedMap do not match it. The
// Container alias gives Fill and Equal the plain type to cast to, after which the branches for
// that type apply.
template <class C, storage::ContainerKind K> struct Nullable<storage::NullableContainer<C, K>> : std::true_type {
    using Container = C;
};

// Type-erased operations on one stored member type, found by the member's TypeInfo.
struct ValueOps {
    // Both functions get the address of the member itself and cast it to the type they were
    // registered for, so they may be called only for a member whose TypeInfo is the key they were
    // found under.
    void (*fill)(void* value, int& seed);
    bool (*equal)(const void* a, const void* b);
};
std::map<const storage::TypeInfo*, ValueOps>& Ops() {
    static std::map<const storage::TypeInfo*, ValueOps> ops;
    return ops;
}

// Fill and Equal follow shared pointers into these two functions, which in turn look up Fill and
// Equal for each member. The templates need the declarations here, before their definitions, since
// the argument types alone would not lead to names in this namespace.
void FillRecord(storage::Record& record, int& seed);
bool EqualRecords(const storage::Record& a, const storage::Record& b);

// Moves `value` away from what it holds, to a value no other member of the sample holds.
template <class T>
void Fill(T& value, int& seed) {
    // Counting first means that numbers move by at least 1. Nested calls count as well: an
    // optional string filled from seed 0 takes 1 for the optional and 2 for the string, so it
    // becomes "s2".
    ++seed;
    if constexpr (std::is_same_v<T, bool>) {
        // A bool has only one other value, so the seed is not used. The branch must precede the
        // integral one, which also matches bool: true + 3 converts back to true and would leave
        // the member unchanged.
        value = !value;
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(static_cast<std::underlying_type_t<T>>(value) + 1);
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(value + seed);
    } else if constexpr (std::is_floating_point_v<T>) {
        // The quarter is exact in binary, so the value can be compared exactly in Equal, and it
        // exposes a reader or writer that rounds to whole numbers. With seed 3 a default of 1
        // becomes 4.25.
        value = value + static_cast<T>(seed) + static_cast<T>(0.25);
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "s" + std::to_string(seed);
    } else if constexpr (Nullable<T>::value) {
        Fill(static_cast<typename Nullable<T>::Container&>(value), seed);
        value.SetGiven();
    } else if constexpr (IsOptional<T>::value) {
        if (!value) value.emplace();
        Fill(*value, seed);
    } else if constexpr (IsVector<T>::value) {
        // Two elements, filled from different seeds, also show a reader that swaps, repeats or
        // drops one.
        value.resize(2);
        for (auto& element : value) Fill(element, seed);
    } else if constexpr (IsOrderedMap<T>::value) {
        // Two entries, each taking a seed for the key and then for the value. If the seed is 5
        // here and the values are strings, the map becomes s6 to s7 and s8 to s9.
        for (int i = 0; i < 2; ++i) {
            std::string key;
            Fill(key, seed);
            Fill(value[key], seed);
        }
    } else if constexpr (IsShared<T>::value) {
        using Element = typename T::element_type;
        if constexpr (std::is_same_v<Element, Command>) {
            value = std::make_shared<commands::Jump>();  // any concrete command stands for the base
        } else if (!Element::StaticType().IsAbstract()) {
            // This check happens at run time, so make_shared<Element> is compiled for abstract
            // record types as well and their C++ classes must be constructible. Command is kept
            // out of it by the if constexpr above.
            value = std::make_shared<Element>();
        }
        if (value) FillRecord(*value, seed);  // an abstract element with no concrete type here stays null
    } else {
        static_assert(sizeof(T) == 0, "no sample for this member type");
    }
}

template <class T>
bool Equal(const T& a, const T& b) {
    if constexpr (Nullable<T>::value) {
        using Container = typename Nullable<T>::Container;
        // An absent container and an empty given one are different in the file, so the mark is
        // compared before the elements.
        return a.IsGiven() == b.IsGiven() && Equal(static_cast<const Container&>(a), static_cast<const Container&>(b));
    } else if constexpr (IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || Equal(*a, *b));
    } else if constexpr (IsVector<T>::value) {
        // Elements go through Equal again instead of the vector's own ==, which would compare
        // shared pointers by address and call every record read back different. The size check
        // comes first because the loop indexes both by the length of a.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Equal(a[i], b[i])) return false;
        return true;
    } else if constexpr (IsShared<T>::value) {
        return (!a && !b) || (a && b && EqualRecords(*a, *b));
    } else {
        // Numbers, enums, strings and maps. Floats are compared exactly, since a round trip has to
        // give back the same value; the maps registered below hold strings or maps of strings, so
        // their own == never meets a pointer.
        return a == b;
    }
}

// Registers each T under the address of its TypeInfo. Lambdas without captures convert to the
// plain function pointers of ValueOps, and each casts the void pointer back to the T it was
// registered for. emplace leaves an existing entry alone, so a repeated call changes nothing.
template <class... T>
void AddOps() {
    (Ops().emplace(&storage::TypeOf<T>(),
                   ValueOps{[](void* v, int& seed) { Fill(*static_cast<T*>(v), seed); },
                            [](const void* a, const void* b) { return Equal(*static_cast<const T*>(a), *static_cast<const T*>(b)); }}),
     ...);
}

// Every member type the story records store. A record that gains a member of another type fails below until
// the type is added here.
void AddStoryMemberOps() {
    using StringMap = storage::OrderedMap<std::string, std::string>;
    // The key is the exact declared type, which is why lists, arrays and optional vectors have
    // separate entries. For a shared pointer only the pointer type is listed here; the members of
    // the record behind it are looked up by their own types.
    AddOps<storage::Text, bool, float, int32_t, commands::scene::ObjectTransitionType, Orientation,
           storage::List<std::string>, storage::Array<std::string>, storage::Map<std::string, std::string>,
           storage::Map<std::string, StringMap>, std::shared_ptr<commands::qte::Rythm::Color>,
           std::shared_ptr<DramaData>, storage::Array<std::shared_ptr<Command>>,
           storage::Array<std::shared_ptr<Chapter::CommandState>>, storage::Array<std::shared_ptr<DramaData::Episode>>,
           storage::Array<std::shared_ptr<DramaData::Chapter>>,
           storage::List<std::shared_ptr<commands::ui::TextArrow::Kvp>>,
           std::optional<std::vector<std::shared_ptr<LayerDescription>>>,
           std::optional<std::vector<std::shared_ptr<NodeDescription>>>>();
}

void FillRecord(storage::Record& record, int& seed) {
    // Type() describes the concrete record, even when the caller holds it as a base. The seed runs
    // on through nested records instead of starting again, so their strings differ from those of
    // the outer record.
    for (const auto& member : record.Type().WalkOrder()) {
        auto ops = Ops().find(member.type);
        if (ops == Ops().end()) {
            ADD_FAILURE() << record.Type().FullName() << "." << member.name << ": no sample for its type "
                          << member.type->shortName();
            continue;
        }
        ops->second.fill(member.Get(record), seed);
    }
}

bool EqualRecords(const storage::Record& a, const storage::Record& b) {
    // Must come first: the members found through the type of a are read from b as well, which is
    // only valid when both are the same type.
    if (&a.Type() != &b.Type()) return false;
    for (const auto& member : a.Type().WalkOrder()) {
        auto ops = Ops().find(member.type);
        // A member type without operations counts as unequal, so a forgotten type cannot pass
        // unnoticed inside a nested record.
        if (ops == Ops().end() || !ops->second.equal(member.Get(a), member.Get(b))) return false;
    }
    return true;
}

// Every concrete record, with every member moved off its default (nested records filled too), reads back
// member for member and writes the same bytes again: a member whose reader or writer is broken shows.
TEST(StoryRecords, EveryRecordRoundTripsEveryMember) {
    RegisterStoryRecords();
    AddStoryMemberOps();
    for (const auto& [name, members] : kStoredTypes) {
        const storage::RecordType* type = RecordRegistry::Find(name);
        auto record = type->Create();
        // A second, untouched instance gives the defaults. Fresh ids differ between the two
        // anyway, and the sample replaces its ids with "s" and a number, so the comparison below
        // does not depend on what was drawn.
        const auto defaults = type->Create();
        ASSERT_TRUE(record && defaults) << name;
        int seed = 0;
        FillRecord(*record, seed);
        for (const auto& member : type->WalkOrder()) {
            auto ops = Ops().find(member.type);
            if (ops == Ops().end()) continue;  // reported by FillRecord
            // Guards the round trip itself: if a sample value equalled the default, a reader that
            // lost the member would leave the default there and still pass.
            EXPECT_FALSE(ops->second.equal(member.Get(*record), member.Get(*defaults)))
                << name << "." << member.name << ": the sample equals the default";
        }
        auto bytes = BinarySerializer::Serialize(*record);
        ASSERT_TRUE(bytes) << name;
        std::vector<std::string> reports;
        storage::BinaryReadOptions options;
        options.onError = [&](const std::string& t) { reports.push_back(t); };
        // Asks only for the base Record, so the concrete type has to come from the name stored in
        // the file. The assert on FullName afterwards is also what allows the members of type to
        // be read from back.
        auto back = BinarySerializer::Deserialize<storage::Record>(*bytes, options);
        ASSERT_TRUE(back) << name;
        ASSERT_EQ(back->Type().FullName(), name);
        EXPECT_TRUE(reports.empty()) << name << ": " << (reports.empty() ? "" : reports[0]);
        for (const auto& member : type->WalkOrder()) {
            auto ops = Ops().find(member.type);
            if (ops == Ops().end()) continue;
            EXPECT_TRUE(ops->second.equal(member.Get(*back), member.Get(*record)))
                << name << "." << member.name << " did not read back as written";
        }
        EXPECT_EQ(*BinarySerializer::Serialize(*back), *bytes) << name;
    }
}

}  // namespace

// Lists, arrays and maps without a stated default are absent, so a record built in code carries the bytes a
// conforming writer gives (255, not an empty list); SetObjectVars' map is empty by default, not absent.
TEST(StoryRecords, ContainersWithoutADefaultStartAbsent) {
    RegisterStoryRecords();
    using Kind = storage::BinaryValue::Kind;
    const std::vector<std::tuple<std::string, std::string, Kind>> cases = {
        {"Plotwave.Player.Commands.Scene2D.ShakeCamera", "layers", Kind::Absent},
        {"Plotwave.Player.Commands.Scene2D.CameraColor", "layers", Kind::Absent},
        {"Plotwave.Player.Commands.QTE.Rythm", "frames", Kind::Absent},
        {"Plotwave.Player.Commands.UI.TextArrow", "characters", Kind::Absent},
        {"Plotwave.Player.Chapter+CommandState", "commands", Kind::Absent},
        {"Plotwave.Player.Chapter", "states", Kind::Absent},
        {"Plotwave.Player.Drama.DramaData", "episodes", Kind::Absent},
        {"Plotwave.Player.Drama.DramaData+Episode", "chapters", Kind::Absent},
        {"Plotwave.Player.Drama.DramaData+Chapter", "modules", Kind::Absent},
        {"Plotwave.Player.Drama.DramaData+Chapter", "assets", Kind::Absent},
        {"Data.DramaData", "assets", Kind::Absent},
        {"Data.DramaData", "choiceMetrics", Kind::Absent},
        {"Plotwave.Player.Drama.Scene2DData", "layers", Kind::Absent},
        {"Plotwave.Player.Commands.Scene2D.SetObjectVars", "variables", Kind::Dictionary},
    };
    for (const auto& [type, member, kind] : cases) {
        auto bytes = BinarySerializer::Serialize(*RecordRegistry::Find(type)->Create());
        ASSERT_TRUE(bytes) << type;
        // Read without a target type, the file gives a tree of raw values. A typed read could not
        // settle this, because a default left in place and a stored value could look the same in
        // the record.
        auto tree = BinarySerializer::Deserialize(*bytes);
        ASSERT_TRUE(tree) << type;
        const storage::BinaryValue* value = tree->Get(member);
        // Null here would mean that the member was not written at all; an absent container is
        // written, with the kind Absent.
        ASSERT_NE(value, nullptr) << type << "." << member;
        EXPECT_EQ(value->kind, kind) << type << "." << member;
    }

    // Whether layers were given at all stays visible after a round trip.
    commands::scene::ShakeCamera shake;
    EXPECT_FALSE(BinarySerializer::Deserialize<commands::scene::ShakeCamera>(*BinarySerializer::Serialize(shake))
                     ->layers.IsGiven());
    // Assigning even an empty vector marks the list as given, so it is told apart from the unset
    // list checked just before.
    shake.layers = std::vector<std::string>{};
    EXPECT_TRUE(BinarySerializer::Deserialize<commands::scene::ShakeCamera>(*BinarySerializer::Serialize(shake))
                    ->layers.IsGiven());
    commands::scene::SetObjectVars vars;
    // The reverse case: this map starts out present, so the reader has to put the stored absent
    // state over the default.
    vars.variables.SetAbsent();
    EXPECT_FALSE(BinarySerializer::Deserialize<commands::scene::SetObjectVars>(*BinarySerializer::Serialize(vars))
                     ->variables.IsGiven());
}

TEST(StoryRecords, FreshIdentifiersAreDistinctGuids) {
    std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        commands::Jump jump;
        ASSERT_TRUE(jump.id);
        EXPECT_TRUE(std::regex_match(*jump.id, guid)) << *jump.id;
        // The set drops repeats, so its size of 2000 at the end means that no two ids were alike.
        seen.insert(*jump.id);
    }
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_TRUE(Chapter().id && Chapter::CommandState().id && DramaData().id && DramaData::Episode().id &&
                DramaData::Chapter().id);
}

TEST(StoryRecords, AReaderAboutToStoreAnIdSkipsOnlyThatRecordsDraw) {
    {
        // The guard makes the next record built skip drawing an id, and only that one, so the
        // order of the two declarations matters: read takes the skip and other draws as usual.
        storage::StoredIdFollows storedId(true);
        commands::Jump read;  // the record being read: its stored id follows
        commands::Jump other;
        EXPECT_FALSE(read.id);
        EXPECT_TRUE(other.id);
    }
    {
        // No record is built while this guard lives; the pending skip has to end with it, or the
        // Jump after the block would be left without an id.
        storage::StoredIdFollows storedId(true);
    }
    EXPECT_TRUE(commands::Jump().id);  // a guard that saw no record leaves nothing behind
    storage::StoredIdFollows none(false);
    EXPECT_TRUE(Chapter().id);
}

TEST(StoryRecords, DefaultsThatDifferFromZero) {
    commands::qte::Rythm rythm;
    ASSERT_TRUE(rythm.frameColor && rythm.framePassColor && rythm.frameFailColor);
    // Compares the pointers, not the colours: the three records hold equal values but must be
    // separate objects, so that the change to r below stays in one of them.
    EXPECT_NE(rythm.frameColor, rythm.framePassColor);
    EXPECT_NE(rythm.framePassColor, rythm.frameFailColor);
    rythm.frameColor->r = 0;
    EXPECT_EQ(rythm.framePassColor->r, 1);
    EXPECT_EQ(rythm.frameFailColor->a, 1);
    EXPECT_EQ(commands::scene::MoveObjectXY().scale, 1);
    EXPECT_EQ(commands::scene::AnimateObject().weight, 1);
    EXPECT_EQ(commands::scene::CameraColor().saturation, 1);
    EXPECT_EQ(LayerDescription().influence, 1);
    EXPECT_EQ(commands::scene::ObjectTransition().type, commands::scene::ObjectTransitionType::Fade);
    commands::ui::PremiumChoice premium;
    EXPECT_NE(dynamic_cast<commands::ui::Choice*>(&premium), nullptr);
    EXPECT_NE(dynamic_cast<InputCommand*>(&premium), nullptr);
}

TEST(StoryRecords, ObjectTransitionLegacyFix) {
    using commands::scene::ObjectTransitionType;
    struct Case {
        ObjectTransitionType stored;
        bool out;
        ObjectTransitionType type;
        bool outAfter;
    };
    // FadeOut becomes Fade with outTransition set; FadeIn becomes Fade and keeps outTransition as
    // it was, false or true. Blur and WipeRight stay untouched together with their flag.
    for (Case c : {Case{ObjectTransitionType::FadeOut, false, ObjectTransitionType::Fade, true},
                   Case{ObjectTransitionType::FadeIn, false, ObjectTransitionType::Fade, false},
                   Case{ObjectTransitionType::FadeIn, true, ObjectTransitionType::Fade, true},
                   Case{ObjectTransitionType::Blur, false, ObjectTransitionType::Blur, false},
                   Case{ObjectTransitionType::WipeRight, true, ObjectTransitionType::WipeRight, true}}) {
        commands::scene::ObjectTransition t;
        t.type = c.stored;
        t.outTransition = c.out;
        LegacyCommand& legacy = t;
        // Called through the base, it changes the object in place and returns that same object,
        // not a converted copy.
        EXPECT_EQ(&legacy.LegacyFix(), &t);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.outTransition, c.outAfter);
        legacy.LegacyFix();  // a second call changes nothing
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.outTransition, c.outAfter);
    }
}
