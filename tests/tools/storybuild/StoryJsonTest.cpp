// Readable JSON sources through the serializer: a chapter reads back equal to its source, ids are made the same
// way every time, and every bad source names its file and JSON path.

#include "tools/storybuild/StoryJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/StoryRecords.h"
#include "tools/storybuild/RecordJsonCompare.h"
#include "tools/storybuild/StoredLists.h"

namespace plotwave::tools::storybuild {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using namespace story;

class StoryJsonTest : public ::testing::Test {
protected:
    // Registers the record types before a test reads any "$type" name. SetUp runs once for each
    // test, so the registration is repeated within one process and has to bear that.
    void SetUp() override { RegisterStoryRecords(); }
};

// One member of every stored kind: texts, floats, ints, booleans, lists, dictionaries, nested records and
// properties; states without "$type", commands with it.
json EveryKind() {
    // Each call parses a new tree, so a caller can compare a result with a copy that the reader
    // never had in hand. Null appears in two places, as the member purchaseID and as a whole entry
    // of the command list.
    return json::parse(R"({
      "id": "chapter-a",
      "states": [
        {"id": "s1", "commands": [
          {"$type": "Plotwave.Player.Commands.UI.Text", "id": "t1", "startTime": 0.25, "speaker": "Mia",
           "text": "Hello, <variable=player/>", "disableTyping": true},
          {"$type": "Plotwave.Player.Commands.UI.Choice", "id": "c1", "nextID": "s2", "text": "Go", "purchaseID": null},
          {"$type": "Plotwave.Player.Commands.Scene2D.ShakeCamera", "id": "sh", "layers": ["bg", "fg"], "amountX": 3},
          {"$type": "Plotwave.Player.Commands.Scene2D.SetObjectVars", "id": "v", "variables": {"mood": "glad", "hat": "red"}},
          {"$type": "Plotwave.Player.Commands.QTE.Count", "id": "q", "count": 7, "time": 2.5, "nextID": "s2"},
          {"$type": "Plotwave.Player.Commands.QTE.Rythm", "id": "r", "frames": ["a.png"],
           "frameColor": {"$type": "Plotwave.Player.Commands.QTE.Rythm+Color", "r": 0.5, "a": 1}},
          null
        ]},
        {"id": "s2", "commands": [{"$type": "Plotwave.Player.Commands.UI.ChapterEnd", "id": "end"}]}
      ]
    })");
}

// The chapter goes from JSON to objects, to bytes, and to objects again before it is compared, so
// a member lost by either the JSON reader or the binary serializer shows up as a difference.
TEST_F(StoryJsonTest, AChapterReadsBackEqualToItsSource) {
    std::vector<std::string> errors;
    auto chapter = StoryJson::Read<Chapter>(EveryKind(), "every.json", errors);
    ASSERT_TRUE(chapter) << ::testing::PrintToString(errors);
    auto bytes = storage::BinarySerializer::Serialize(*chapter);
    ASSERT_TRUE(bytes);
    auto stored = storage::BinarySerializer::Deserialize(*bytes);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(testing::SameAsSource(EveryKind(), *stored));
    // This looks at the chapter as read from JSON, not at the stored copy. The cast succeeds only
    // if "$type" made a real Text object in the list; at(0) throws on an empty list instead of
    // reading past it.
    auto* text = dynamic_cast<commands::ui::Text*>(Items(Items(chapter->states).at(0)->commands).at(0).get());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->disableTyping);
    EXPECT_FLOAT_EQ(text->startTime, 0.25f);
}

TEST_F(StoryJsonTest, EnumerationsTakeTheirNamesAndMadeIdsAreStable) {
    // Neither the chapter, its state nor its command carries an id here, so the reader has to make
    // all three.
    json source = json::parse(R"({"states": [{"commands": [
        {"$type": "Plotwave.Player.Commands.Scene2D.ObjectTransition", "objectID": "mia", "type": "Blur"}]}]})");
    std::vector<std::string> errors;
    // The same source is read twice under the same file name; an id drawn from a counter or from
    // chance would differ between the two results.
    auto first = StoryJson::Read<Chapter>(source, "made.json", errors);
    auto second = StoryJson::Read<Chapter>(source, "made.json", errors);
    ASSERT_TRUE(first && second) << ::testing::PrintToString(errors);
    auto* transition = dynamic_cast<commands::scene::ObjectTransition*>(Items(Items(first->states).at(0)->commands).at(0).get());
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type, commands::scene::ObjectTransitionType::Blur);
    // A made id depends on the file name and the JSON path of its record: the first command of the
    // first state is "$.states[0].commands[0]" in "made.json". Renaming the file or moving the
    // record therefore changes the id.
    EXPECT_EQ(*transition->id, StoryJson::MadeId("made.json", "$.states[0].commands[0]"));
    EXPECT_EQ(*first->id, *second->id);
    EXPECT_EQ(*Items(first->states).at(0)->id, *Items(second->states).at(0)->id);
    // The chapter and its state come from one file but sit at different paths, so their ids must
    // differ.
    EXPECT_NE(*first->id, *Items(first->states).at(0)->id);
    EXPECT_EQ(StoryJson::MadeId("made.json", "$").size(), 36u);
}

TEST_F(StoryJsonTest, ABadSourceNamesItsFileAndPath) {
    struct Row {
        const char* name;
        const char* source;
        // Matched as a part of the first error, so a row may give just the beginning of a message,
        // as the dictionary row does.
        const char* error;
    };
    // The path ends at the member when its value or name is wrong, and at the record when the
    // record itself does not fit, as with an abstract or missing type. For the integer rows, 1.5
    // is refused as a fraction, while 4294967296 is 2 to the power of 32 and so one above the
    // largest unsigned 32-bit value.
    const Row rows[] = {
        {"unknown member", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.Jump", "nextId": "x"}]}]})",
         "bad.json: $.states[0].commands[0].nextId: unknown member \"nextId\" of Plotwave.Player.Commands.Jump"},
        {"unknown type", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.Teleport"}]}]})",
         "bad.json: $.states[0].commands[0].$type: unknown type \"Plotwave.Player.Commands.Teleport\""},
        {"abstract type", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Command"}]}]})",
         "bad.json: $.states[0].commands[0]: type \"Plotwave.Player.Command\" is abstract"},
        {"command as a state", R"({"states": [{"$type": "Plotwave.Player.Commands.Jump"}]})",
         "bad.json: $.states[0]: a Jump cannot stand for a CommandState"},
        {"text for a number", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.Jump", "startTime": "soon"}]}]})",
         "bad.json: $.states[0].commands[0].startTime: a number belongs here"},
        {"number for a text", R"({"id": 5})", "bad.json: $.id: a text or null belongs here"},
        {"fraction for an int", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.QTE.Count", "count": 1.5}]}]})",
         "bad.json: $.states[0].commands[0].count: an integer belongs here"},
        {"int beyond 32 bits", R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.QTE.Count", "count": 4294967296}]}]})",
         "bad.json: $.states[0].commands[0].count: the integer is beyond 32 bits"},
        {"record without type", R"({"states": [{"commands": [{"id": "x"}]}]})",
         "bad.json: $.states[0].commands[0]: a record in a list needs \"$type\""},
        {"type not a text", R"({"states": [{"commands": [{"$type": 3}]}]})",
         "bad.json: $.states[0].commands[0].$type: \"$type\" must be a text"},
        {"list for a dictionary",
         R"({"states": [{"commands": [{"$type": "Plotwave.Player.Commands.Scene2D.SetObjectVars", "variables": ["a"]}]}]})",
         "bad.json: $.states[0].commands[0].variables: a dictionary"},
        {"root not an object", R"([1, 2])", "bad.json: $: a record must be a JSON object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> errors;
        // Every row is well-formed JSON, as parse would throw otherwise; the failure has to come
        // from Read, which returns an empty result and fills the list.
        EXPECT_FALSE(StoryJson::Read<Chapter>(json::parse(row.source), "bad.json", errors));
        // front() on an empty vector is undefined, so this check has to stop the test first. The
        // list is new for each row, which keeps an earlier row's error from being matched.
        ASSERT_FALSE(errors.empty());
        EXPECT_THAT(errors.front(), HasSubstr(row.error));
    }
}

}  // namespace
}  // namespace plotwave::tools::storybuild
