/*
 * Describes plain structs to the serializer through macros that name each type, its base and its
 * members, so the tests can store and rebuild them without code of their own. Between them the
 * records cover inheritance, enums, shared pointers, optional values and several kinds of
 * container. Circle and Label derive from the abstract Shape, so one list of Shape pointers can
 * mix them. RegisterTestRecords passes the record types to the registry in a single call.
 */
#pragma once
// Small record types for the serializer's tests.

#include "storage/BinarySerializer.h"

namespace plotwave::storage::testing {

// The macro below repeats these names and numbers by hand, so a new or renumbered enumerator has
// to be changed in both places.
enum class Mood : int32_t { Calm = 0, Angry = 1, Happy = 2 };
PLOTWAVE_ENUM(Mood, "Mood", {"Calm", 0}, {"Angry", 1}, {"Happy", 2})

struct Empty : Record {
    PLOTWAVE_RECORD(Empty, Record, "Test.Empty")
};

struct Shape : Record {
    Text id;
    float startTime = 0;
    PLOTWAVE_ABSTRACT_RECORD(Shape, Record, "Test.Shape", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(startTime))
};

// Lists just its own field: id and startTime come in through Shape, named as the base in the
// macro.
struct Circle : Shape {
    float radius = 1;
    PLOTWAVE_RECORD(Circle, Shape, "Test.Shapes.Circle", PLOTWAVE_FIELD(radius))
};

struct Label : Shape {
    Text text;
    Mood mood = Mood::Calm;
    PLOTWAVE_RECORD(Label, Shape, "Test.Shapes.Label", PLOTWAVE_FIELD(text), PLOTWAVE_FIELD(mood))
};

// Declaration order differs from the stored (sorted) order on purpose.
struct Sample : Record {
    Text zeta;
    int32_t count = 0;
    Text Alpha;
    bool flag = false;
    Mood mood = Mood::Calm;
    std::shared_ptr<Empty> empty;
    OrderedMap<std::string, Text> tags;
    std::vector<std::shared_ptr<Shape>> shapes;
    Text caption;  // a property
    PLOTWAVE_RECORD(Sample, Record, "Test.Sample", PLOTWAVE_FIELD(zeta), PLOTWAVE_FIELD(count), PLOTWAVE_FIELD(Alpha),
                    PLOTWAVE_FIELD(flag), PLOTWAVE_FIELD(mood), PLOTWAVE_FIELD(empty), PLOTWAVE_FIELD(tags),
                    PLOTWAVE_FIELD(shapes), PLOTWAVE_PROPERTY(caption))
};

// Every value kind, for conversions and round trips.
struct Kinds : Record {
    int32_t i = 5;
    float f = 1.5f;
    bool b = true;
    Text t = "default";
    std::string s;
    Mood m = Mood::Happy;
    std::vector<int32_t> ints;
    // Can be absent as well as empty, unlike ints, so the two states can be told apart.
    std::optional<std::vector<Text>> texts;
    OrderedMap<std::string, std::string> map;
    std::optional<OrderedMap<std::string, float>> floats;
    std::shared_ptr<Circle> circle;
    // Points to its own type, so records can nest to a chosen depth; a null pointer ends the
    // chain.
    std::shared_ptr<Kinds> next;
    PLOTWAVE_RECORD(Kinds, Record, "Test.Kinds", PLOTWAVE_FIELD(i), PLOTWAVE_FIELD(f), PLOTWAVE_FIELD(b),
                    PLOTWAVE_FIELD(t), PLOTWAVE_FIELD(s), PLOTWAVE_FIELD(m), PLOTWAVE_FIELD(ints),
                    PLOTWAVE_FIELD(texts), PLOTWAVE_FIELD(map), PLOTWAVE_FIELD(floats), PLOTWAVE_FIELD(circle),
                    PLOTWAVE_FIELD(next))
};

// Containers that are absent until given; `given` starts as an empty map, as a stated default would.
struct Containers : Record {
    List<int32_t> list;
    Array<int32_t> numbers;
    Map<std::string, std::string> map;
    Map<std::string, std::string> given = Map<std::string, std::string>::Empty();
    PLOTWAVE_RECORD(Containers, Record, "Test.Containers", PLOTWAVE_FIELD(list), PLOTWAVE_FIELD(numbers),
                    PLOTWAVE_FIELD(map), PLOTWAVE_FIELD(given))
};

// A record type added to this header needs an entry here too; the abstract Shape is listed along
// with its concrete children.
inline void RegisterTestRecords() { RecordRegistry::AddAll<Empty, Shape, Circle, Label, Sample, Kinds, Containers>(); }

}  // namespace plotwave::storage::testing
