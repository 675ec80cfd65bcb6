// Container reader on arbitrary bytes: the untyped read, and a typed read into records of every kind.
// The first byte chooses whether the rest is taken as a whole file or as a body behind a valid header
// (so mutations reach the value tree instead of failing at the magic).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/BinarySerializer.h"

using namespace plotwave::storage;

namespace {

enum class Tone : int32_t { Low = 0, High = 1 };
PLOTWAVE_ENUM(Tone, "Tone", {"Low", 0}, {"High", 1})

struct Node : Record {
    Text id;
    float time = 0;
    PLOTWAVE_ABSTRACT_RECORD(Node, Record, "Fuzz.Node", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(time))
};
struct Leaf : Node {
    int32_t count = 0;
    bool flag = false;
    Tone tone = Tone::Low;
    std::string name;
    PLOTWAVE_RECORD(Leaf, Node, "Fuzz.Leaf", PLOTWAVE_FIELD(count), PLOTWAVE_FIELD(flag), PLOTWAVE_FIELD(tone),
                    PLOTWAVE_FIELD(name))
};
struct Branch : Node {
    std::vector<std::shared_ptr<Node>> children;
    std::optional<OrderedMap<std::string, Text>> vars;
    OrderedMap<std::string, OrderedMap<std::string, float>> nested;
    std::vector<Text> texts;
    std::shared_ptr<Branch> next;
    PLOTWAVE_RECORD(Branch, Node, "Fuzz.Branch", PLOTWAVE_FIELD(children), PLOTWAVE_FIELD(vars),
                    PLOTWAVE_FIELD(nested), PLOTWAVE_FIELD(texts), PLOTWAVE_FIELD(next))
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = (RecordRegistry::AddAll<Node, Leaf, Branch>(), true);
    (void)registered;
    if (size == 0) return 0;
    std::vector<uint8_t> bytes;
    if (data[0] & 1) {
        bytes = {'T', 'B', 'S', 'D', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), data + 1, data + size);
    } else {
        bytes.assign(data + 1, data + size);
    }
    BinaryReadOptions options;
    size_t reports = 0;
    options.onError = [&](const std::string&) { ++reports; };
    if (data[0] & 2)
        options.typeResolver = [](std::string_view name) -> std::shared_ptr<Record> {
            return name.size() % 2 ? std::make_shared<Leaf>() : nullptr;
        };
    (void)BinarySerializer::Deserialize(bytes, options);
    if (auto root = BinarySerializer::Deserialize<Node>(bytes, options)) {
        // What was read can be written again.
        (void)BinarySerializer::Serialize(*root, BinaryWriteOptions{(data[0] & 4) != 0, BinaryCompression::None});
    }
    (void)BinarySerializer::DeserializeValue<std::vector<std::shared_ptr<Node>>>(bytes, options);
    return 0;
}
