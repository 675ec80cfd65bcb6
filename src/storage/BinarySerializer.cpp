#include "storage/BinarySerializer.h"

#include <algorithm>
#include <unordered_map>

#include "platform/codec/ByteOrder.h"
#include "platform/codec/Zlib.h"

namespace plotwave::storage {
namespace {

constexpr uint8_t kMagic[4] = {0x54, 0x42, 0x53, 0x44};  // "TBSD"
constexpr size_t kHeaderV2 = 14;
constexpr int32_t kMaxClasses = 127;
// What one read may build: generous for real trees (a few times the body), bounded for bombs.
constexpr size_t kBaseReadMemory = size_t{64} << 20;
constexpr size_t kReadMemoryPerBodyByte = 8;
constexpr size_t kMaxReadMemory = size_t{1} << 30;

uint32_t PoolWidth(size_t poolCount) { return poolCount <= 255 ? 1 : poolCount <= 65535 ? 2 : 4; }

void Report(const BinaryReadOptions& options, const std::string& text) {
    if (options.onError) options.onError(text);
}

}  // namespace

// ---- Writer -----------------------------------------------------------------------------------

void StringCounter::Text(std::string_view text) {
    auto [it, added] = texts.try_emplace(text);
    if (added) firstSeen.push_back(it->first);
    ++it->second.count;
}

void StringCounter::OwnedText(std::string text) {
    owned_.push_back(std::move(text));
    Text(owned_.back());
}

void StringCounter::RecordValue(const Record& record) {
    if (tooDeep) return;
    if (++depth_ > kMaxNesting) {
        tooDeep = true;
        --depth_;
        return;
    }
    const RecordType& type = record.Type();
    if (classIds.try_emplace(&type, static_cast<uint32_t>(classes.size())).second) classes.push_back(&type);
    for (const MemberInfo& m : type.WalkOrder()) m.type->count(*this, m.Get(record));
    --depth_;
}

BodyWriter::BodyWriter(const StringCounter& strings, uint32_t poolCount, bool writeEnumsAsStrings)
    : enumsAsStrings(writeEnumsAsStrings), strings_(strings), poolWidth_(PoolWidth(poolCount)) {}

void BodyWriter::String(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), s.begin(), s.end());
}

void BodyWriter::Text(std::string_view s) {
    auto it = strings_.texts.find(s);
    if (it == strings_.texts.end() || it->second.poolIndex < 0) {
        Byte(kTagString);
        String(s);
        return;
    }
    uint32_t index = static_cast<uint32_t>(it->second.poolIndex);
    Byte(kTagPooledString);
    for (uint32_t i = 0; i < poolWidth_; ++i) Byte(static_cast<uint8_t>(index >> (8 * i)));
}

void BodyWriter::RecordValue(const Record& record) {
    const RecordType& type = record.Type();
    Byte(static_cast<uint8_t>(strings_.classIds.at(&type)));
    for (const MemberInfo& m : type.WriteOrder()) m.type->write(*this, m.Get(record));
}

namespace {

std::optional<std::vector<uint8_t>> WriteContainer(StringCounter& counter, const std::function<void(BodyWriter&)>& root,
                                                   const BinaryWriteOptions& options) {
    uint8_t compression = static_cast<uint8_t>(options.compression);
    if (compression > 2 || counter.tooDeep || counter.classes.size() > static_cast<size_t>(kMaxClasses))
        return std::nullopt;
    int32_t poolCount = 0;
    for (std::string_view text : counter.firstSeen) {
        auto& entry = counter.texts[text];
        if (entry.count > 1) entry.poolIndex = poolCount++;
    }
    BodyWriter w(counter, static_cast<uint32_t>(poolCount), options.enumsAsStrings);
    w.Int32(static_cast<int32_t>(counter.classes.size()));
    for (const RecordType* type : counter.classes) {
        w.String(type->FullName());
        w.Byte(static_cast<uint8_t>(type->WriteOrder().size()));
        for (const MemberInfo& m : type->WriteOrder()) w.String(m.name);
    }
    w.Int32(poolCount);
    for (std::string_view text : counter.firstSeen)
        if (counter.texts[text].poolIndex >= 0) w.String(text);
    root(w);

    const std::vector<uint8_t>& body = w.out;
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(2);
    out.push_back(compression);
    platform::AppendLe32(out, static_cast<uint32_t>(body.size()));
    platform::AppendLe32(out, platform::Zlib::Crc32(body));
    if (compression == 0) {
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    auto packed = platform::Zlib::Compress(
        body, compression == 1 ? platform::ZlibFormat::Zlib : platform::ZlibFormat::RawDeflate);
    if (!packed) return std::nullopt;
    out.insert(out.end(), packed->begin(), packed->end());
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> BinarySerializer::SerializeRecord(const Record& root,
                                                                      const BinaryWriteOptions& options) {
    StringCounter counter(options.enumsAsStrings);
    counter.RecordValue(root);
    return WriteContainer(counter, [&](BodyWriter& w) { w.RecordValue(root); }, options);
}

std::optional<std::vector<uint8_t>> BinarySerializer::SerializeValue(const TypeInfo& type, const void* value,
                                                                     const BinaryWriteOptions& options) {
    StringCounter counter(options.enumsAsStrings);
    type.count(counter, value);
    return WriteContainer(counter, [&](BodyWriter& w) { type.write(w, value); }, options);
}

// ---- Reader -----------------------------------------------------------------------------------

BodyReader::BodyReader(std::span<const uint8_t> body, const TypeResolver& resolver, const ErrorSink& onError)
    : p_(body.data()),
      end_(body.data() + body.size()),
      resolver_(resolver),
      onError_(onError),
      budget_(std::min<size_t>(kMaxReadMemory, kBaseReadMemory + kReadMemoryPerBodyByte * body.size())) {}

std::string_view BodyReader::LongString() {
    uint64_t length = 0;
    for (int i = 0, shift = 0;; ++i, shift += 7) {
        if (i == 5) Fail("invalid string length");
        uint8_t b = Tag();
        length |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (length > static_cast<uint64_t>(end_ - p_)) Fail("unexpected end of data");
    std::string_view text(reinterpret_cast<const char*>(p_), static_cast<size_t>(length));
    p_ += length;
    return text;
}

bool BodyReader::PoolIndexOutOfRange(uint32_t index) const {
    Report("string pool index " + std::to_string(index) + " out of range");
    return false;
}

size_t BodyReader::Count(size_t minBytesPerItem) {
    int32_t n = Int32();
    if (n < 0) Fail("invalid count " + std::to_string(n));
    if (static_cast<size_t>(n) > static_cast<size_t>(end_ - p_) / minBytesPerItem) Fail("unexpected end of data");
    return static_cast<size_t>(n);
}

void BodyReader::ReadTables(int32_t maxClasses) {
    int32_t classCount = Int32();
    if (classCount < 0) Fail("invalid count " + std::to_string(classCount));
    if (classCount > maxClasses) Fail("unimplemented extended types " + std::to_string(classCount) + " > 127\n");
    if (static_cast<size_t>(classCount) > static_cast<size_t>(end_ - p_) / 2) Fail("unexpected end of data");
    classes_.resize(static_cast<size_t>(classCount));
    for (ClassEntry& entry : classes_) {
        entry.name = std::string(String());
        uint8_t memberCount = Tag();
        entry.members.reserve(memberCount);
        for (uint8_t i = 0; i < memberCount; ++i) {
            entry.members.emplace_back(String());
            if (entry.members.back() == "id") entry.storesId = true;
        }
    }
    size_t poolCount = Count(1);
    pool_.reserve(poolCount);
    for (size_t i = 0; i < poolCount; ++i) pool_.push_back(String());
    poolWidth_ = PoolWidth(poolCount);
}

std::shared_ptr<Record> BodyReader::ReadRecord(uint8_t id) {
    Enter();
    ClassEntry& entry = classes_[id];
    if (!entry.lookedUp) {
        entry.registered = RecordRegistry::Find(entry.name);
        entry.lookedUp = true;
    }
    std::shared_ptr<Record> instance;
    Charge(entry.registered ? entry.registered->InstanceSize() + 32 : 64);
    if (entry.registered) {
        StoredIdFollows storedId(entry.storesId);
        instance = entry.registered->Create();
        if (!instance) Report("type not found: " + entry.name);
    } else if (resolver_) {
        StoredIdFollows storedId(entry.storesId);
        instance = resolver_(entry.name);
    } else {
        Report("type not found: " + entry.name);
    }
    const size_t memberCount = entry.members.size();
    if (!instance) {
        for (size_t i = 0; i < memberCount; ++i) SkipValue();
        Leave();
        return nullptr;
    }
    const RecordType& type = instance->Type();
    Record* base = instance.get();
    if (entry.planType != &type) {
        // Every instance of one type holds its members at the same offsets: find them once.
        entry.plan.clear();
        for (const std::string& name : entry.members) {
            ClassEntry::Step step;
            if (const MemberInfo* m = type.FindMember(name)) {
                step.read = m->type->read;
                step.offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(m->Get(*base)) -
                                                  reinterpret_cast<uintptr_t>(base));
                step.name = m->name;
            }
            entry.plan.push_back(step);
        }
        entry.planType = &type;
    }
    for (size_t i = 0; i < memberCount; ++i) {
        if (entry.planType == &type) {
            const ClassEntry::Step& step = entry.plan[i];
            void* dest = reinterpret_cast<char*>(base) + step.offset;
            if (!step.read) SkipValue();
            else step.read(*this, dest, Place{Place::Kind::Member, step.name, nullptr});
            continue;
        }
        // A nested record of this class resolved to another type took the plan: look up by name.
        const MemberInfo* m = type.FindMember(entry.members[i]);
        if (!m) SkipValue();
        else m->type->read(*this, m->Get(*base), Place{Place::Kind::Member, m->name, nullptr});
    }
    Leave();
    return instance;
}

void BodyReader::Skip(uint8_t tag) {
    switch (tag) {
        case kTagInt:
        case kTagFloat: Need(4); p_ += 4; return;
        case kTagString: String(); return;
        case kTagPooledString: {
            std::string_view text;
            Pooled(text);
            return;
        }
        case kTagList: {
            size_t n = Count(1);
            Enter();
            for (size_t i = 0; i < n; ++i) SkipValue();
            Leave();
            return;
        }
        case kTagDictionary: {
            size_t n = Count(2);
            Enter();
            for (size_t i = 0; i < 2 * n; ++i) SkipValue();
            Leave();
            return;
        }
        default:
            if (IsRecordTag(tag)) ReadRecord(tag);
            return;
    }
}

bool BodyReader::UnresolvedRecord(uint8_t tag, std::string_view targetShortName, const Place& place) {
    std::shared_ptr<Record> record = ReadRecord(tag);
    if (!record) return true;
    Refuse(record->Type().ShortName(), targetShortName, place);
    return false;
}

bool BodyReader::Mismatch(uint8_t tag, std::string_view targetShortName, const Place& place) {
    std::string_view valueShortName;
    std::shared_ptr<Record> record;
    switch (tag) {
        case kTagInt: Int32(); valueShortName = "Int32"; break;
        case kTagFloat: Float(); valueShortName = "Single"; break;
        case kTagString: String(); valueShortName = "String"; break;
        case kTagPooledString: {
            std::string_view text;
            if (Pooled(text)) valueShortName = "String";
            break;
        }
        case kTagList:
            Report("Array deserialisation failed: " + std::string(targetShortName) + " is not an array nor list");
            Skip(tag);
            return false;
        case kTagDictionary:
            Report("Dictionary deserialisation failed: " + std::string(targetShortName) + " is not a dictionary");
            Skip(tag);
            return false;
        default:
            if (IsRecordTag(tag)) {
                record = ReadRecord(tag);
                if (record) valueShortName = record->Type().ShortName();
            }
            break;
    }
    Refuse(valueShortName, targetShortName, place);
    return false;
}

void BodyReader::Refuse(std::string_view valueShortName, std::string_view targetShortName, const Place& place) {
    if (!onError_) return;
    std::string text = "Invalid cast: ";
    text += valueShortName;
    text += " to ";
    switch (place.kind) {
        case Place::Kind::Root: text += targetShortName; break;
        case Place::Kind::Member:
            text += targetShortName;
            text += " in ";
            text += place.member;
            break;
        case Place::Kind::List:
            text += targetShortName;
            text += " in list";
            break;
        case Place::Kind::Array:
            text += targetShortName;
            text += " in array";
            break;
        case Place::Kind::DictionaryKey:
        case Place::Kind::DictionaryValue:
            text += place.keyShortName ? place.keyShortName() : targetShortName;
            text += " in dictionary";
            break;
    }
    onError_(text);
}

// ---- Container --------------------------------------------------------------------------------

namespace {

// Checks the header and finds the uncompressed body: in `bytes` itself, or inflated into `buffer`.
std::optional<std::span<const uint8_t>> OpenBody(std::span<const uint8_t> bytes, const BinaryReadOptions& options,
                                                 std::vector<uint8_t>& buffer) {
    if (bytes.size() < 8 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
        Report(options, "unsupported format");
        return std::nullopt;
    }
    uint8_t version = bytes[4];
    if (version == 0 || version > 2) {
        Report(options, "unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    if (version == 1) return bytes.subspan(5);
    // A version 2 header is 14 bytes; a shorter file cannot hold one.
    if (bytes.size() < kHeaderV2) {
        Report(options, "unsupported format");
        return std::nullopt;
    }
    uint8_t compression = bytes[5];
    const int32_t rawLength = platform::ReadLeSigned32(bytes, 6);
    std::span<const uint8_t> packed = bytes.subspan(kHeaderV2);
    if (compression == 0) return packed;
    if (compression > 2) {
        Report(options, "unsupported compression " + std::to_string(compression));
        return std::nullopt;
    }
    // The declared length bounds the output (a plausible one; the checksum itself is not checked).
    size_t limit = rawLength >= 0 && static_cast<size_t>(rawLength) <= kMaxContainerBody ? static_cast<size_t>(rawLength)
                                                                                         : kMaxContainerBody;
    if (!platform::Zlib::InflateInto(
            packed, compression == 1 ? platform::ZlibFormat::Zlib : platform::ZlibFormat::RawDeflate, limit, buffer,
            limit)) {
        Report(options, "unable to decompress data");
        return std::nullopt;
    }
    return std::span<const uint8_t>(buffer);
}

// The buffer a read inflates into. Each thread keeps one between reads, so that loading one story
// file after another reuses memory that is already mapped instead of faulting in fresh pages (and
// making the allocator sweep its free lists) for every body. A read started while the thread's
// buffer is in use (from a type resolver) gets a buffer of its own; a buffer grown beyond
// kMaxKeptScratch is given back after the read.
class ScratchBody {
public:
    ScratchBody() {
        Shared& shared = TheShared();
        if (!shared.busy) {
            shared.busy = true;
            lent_ = &shared;
        }
    }
    ~ScratchBody() {
        if (!lent_) return;
        if (lent_->buffer.capacity() > kMaxKeptScratch) std::vector<uint8_t>().swap(lent_->buffer);
        lent_->busy = false;
    }
    ScratchBody(const ScratchBody&) = delete;
    ScratchBody& operator=(const ScratchBody&) = delete;

    std::vector<uint8_t>& Buffer() { return lent_ ? lent_->buffer : own_; }

private:
    static constexpr size_t kMaxKeptScratch = size_t{32} << 20;
    struct Shared {
        std::vector<uint8_t> buffer;
        bool busy = false;
    };
    static Shared& TheShared() {
        thread_local Shared shared;
        return shared;
    }
    Shared* lent_ = nullptr;
    std::vector<uint8_t> own_;
};

}  // namespace

std::optional<BinaryReadStream> BinarySerializer::CreateReadStream(std::span<const uint8_t> bytes,
                                                                   const BinaryReadOptions& options) {
    BinaryReadStream stream;
    auto body = OpenBody(bytes, options, stream.inflated);
    if (!body) return std::nullopt;
    stream.body = *body;
    return stream;
}

namespace {

// Runs one read, turning every failure into a report and `false`.
template <class F>
bool Guarded(const BinaryReadOptions& options, F&& read) {
    try {
        return read();
    } catch (const ReadFailure& failure) {
        Report(options, failure.message);
    } catch (const std::bad_alloc&) {
        Report(options, "out of memory");
    } catch (const std::exception& e) {
        Report(options, std::string("read failed: ") + e.what());
    } catch (...) {
        Report(options, "read failed");
    }
    return false;
}

}  // namespace

bool BinarySerializer::ReadRoot(std::span<const uint8_t> bytes, const BinaryReadOptions& options, const TypeInfo& type,
                                void* dest) {
    ScratchBody scratch;
    return Guarded(options, [&] {
        auto body = OpenBody(bytes, options, scratch.Buffer());
        if (!body) return false;
        BodyReader reader(*body, options.typeResolver, options.onError);
        reader.ReadTables(kMaxClasses);
        if (reader.IsAbsentTag(reader.PeekTag())) return false;
        return type.read(reader, dest, Place{});
    });
}

namespace {

BinaryValue ReadTree(BodyReader& r) {
    BinaryValue v;
    r.Charge(sizeof(BinaryValue));
    uint8_t tag = r.Tag();
    switch (tag) {
        case kTagInt: v.kind = BinaryValue::Kind::Int; v.intValue = r.Int32(); return v;
        case kTagFloat: v.kind = BinaryValue::Kind::Float; v.floatValue = r.Float(); return v;
        case kTagString: {
            v.kind = BinaryValue::Kind::Text;
            std::string_view text = r.String();
            r.Charge(text.size());
            v.text = std::string(text);
            return v;
        }
        case kTagPooledString: {
            std::string_view text;
            if (r.Pooled(text)) {
                r.Charge(text.size());
                v.kind = BinaryValue::Kind::Text;
                v.text = std::string(text);
            }
            return v;
        }
        case kTagList: {
            v.kind = BinaryValue::Kind::List;
            size_t n = r.Count(1);
            r.Charge(n * sizeof(BinaryValue));
            r.Enter();
            v.items.reserve(n);
            for (size_t i = 0; i < n; ++i) v.items.push_back(ReadTree(r));
            r.Leave();
            return v;
        }
        case kTagDictionary: {
            v.kind = BinaryValue::Kind::Dictionary;
            size_t n = r.Count(2);
            r.Enter();
            std::unordered_map<std::string, size_t> seen;  // a repeated key keeps its last value
            for (size_t i = 0; i < n; ++i) {
                BinaryValue key = ReadTree(r);
                BinaryValue value = ReadTree(r);
                std::string id;
                if (key.kind == BinaryValue::Kind::Text) id = "t" + key.text;
                else if (key.kind == BinaryValue::Kind::Int) id = "i" + std::to_string(key.intValue);
                if (!id.empty()) {
                    auto [it, added] = seen.try_emplace(id, v.items.size());
                    if (!added) {
                        v.items[it->second + 1] = std::move(value);
                        continue;
                    }
                }
                v.items.push_back(std::move(key));
                v.items.push_back(std::move(value));
            }
            r.Leave();
            return v;
        }
        default: break;
    }
    if (!r.IsRecordTag(tag)) return v;
    const ClassEntry& entry = r.Classes()[tag];
    v.kind = BinaryValue::Kind::Record;
    v.text = entry.name;
    r.Enter();
    for (const std::string& name : entry.members) {
        for (const std::string& earlier : v.names)
            if (earlier == name) BodyReader::Fail("repeated member name " + name + " in " + entry.name);
        v.names.push_back(name);
        v.items.push_back(ReadTree(r));
    }
    r.Leave();
    return v;
}

}  // namespace

std::optional<BinaryValue> BinarySerializer::Deserialize(std::span<const uint8_t> bytes,
                                                         const BinaryReadOptions& options) {
    std::optional<BinaryValue> result;
    ScratchBody scratch;
    Guarded(options, [&] {
        auto body = OpenBody(bytes, options, scratch.Buffer());
        if (!body) return false;
        TypeResolver noResolver;
        ErrorSink noSink;
        BodyReader reader(*body, noResolver, noSink);
        reader.ReadTables(std::numeric_limits<int32_t>::max());
        result = ReadTree(reader);
        return true;
    });
    return result;
}

std::optional<std::vector<BinaryClassInfo>> BinarySerializer::ReadClassTable(std::span<const uint8_t> bytes) {
    std::optional<std::vector<BinaryClassInfo>> result;
    BinaryReadOptions quiet;
    ScratchBody scratch;
    Guarded(quiet, [&] {
        auto body = OpenBody(bytes, quiet, scratch.Buffer());
        if (!body) return false;
        BodyReader reader(*body, quiet.typeResolver, quiet.onError);
        reader.ReadTables(std::numeric_limits<int32_t>::max());
        std::vector<BinaryClassInfo> classes;
        for (size_t i = 0; i < reader.Classes().size(); ++i) {
            const ClassEntry& e = reader.Classes()[i];
            classes.push_back(BinaryClassInfo{static_cast<uint8_t>(i), e.name, e.members});
        }
        result = std::move(classes);
        return true;
    });
    return result;
}

const BinaryValue* BinaryValue::Get(std::string_view name) const {
    if (kind == Kind::Record) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &items[i];
    } else if (kind == Kind::Dictionary) {
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i].kind == Kind::Text && items[i].text == name) return &items[i + 1];
    }
    return nullptr;
}

}  // namespace plotwave::storage
