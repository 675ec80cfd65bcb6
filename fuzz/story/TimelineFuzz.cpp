// Random schedules and operation sequences, with callbacks that seek, skip and clear while the timeline fires.
// Times and durations come from story files, so they may be anything (NaN, infinities, huge values).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "story/Timeline.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool Done() const { return pos >= size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    float Float() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = (bits << 8) | Byte();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        // Mostly ordinary story times, sometimes raw bit patterns.
        return (bits & 1u) ? value : static_cast<float>(bits % 4000u) * 0.01f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    plotwave::story::Timeline timeline([](std::string_view c) { return c.size() % 2 == 0; });
    int depth = 0;
    while (!in.Done()) {
        const uint8_t op = in.Byte();
        const std::string id = "id" + std::to_string(in.Byte() % 8);
        const uint8_t effect = in.Byte() % 6;
        auto action = [&timeline, &depth, effect, id](float) {
            if (depth > 4) return;
            ++depth;
            switch (effect) {
                case 1: timeline.Seek(id, true); break;
                case 2: timeline.Seek(id, false); break;
                case 3: timeline.SkipToStop(); break;
                case 4: timeline.Clear(); break;
                case 5: timeline.AddEvent(id, 0.5f, [](float) {}); break;
                default: break;
            }
            --depth;
        };
        switch (op % 12) {
            case 0: timeline.AddEvent(id, in.Float(), action); break;
            case 1: timeline.AddLerp(id, in.Float(), in.Float(), action, in.Byte() % 3); break;
            case 2:
                timeline.AddEasedLerp(id, in.Float(), in.Float(), static_cast<plotwave::story::EaseType>(in.Byte()),
                                      action, in.Byte() % 3);
                break;
            case 3: timeline.AddConditionalEvent(id, std::string(in.Byte() % 3, 'c'), in.Float(), action); break;
            case 4: timeline.AddStop(); break;
            case 5: timeline.Advance(in.Float()); break;
            case 6: timeline.SkipToStop(); break;
            case 7: timeline.Seek(id, in.Byte() & 1); break;
            case 8: timeline.SetTime(in.Float()); break;
            case 9: timeline.SetSpan(in.Float(), in.Float(), in.Byte() & 1); break;
            case 10: timeline.SetSpeed(in.Float()); break;
            default: timeline.FinishAll(); break;
        }
        (void)timeline.GetRemaining();
    }
    return 0;
}
