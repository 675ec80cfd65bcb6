#pragma once
// The quick-time events the QTE module runs: one frame at a time with the frame's press, until done.
//   CountEvent   press at least `count` times before the time runs out; decided only when it has run out
//   RhythmEvent  the rhythm bar: finishes at once as passed (the bar itself is not built), so the story goes on

namespace plotwave::story {

class IQteEvent {
public:
    virtual ~IQteEvent() = default;
    // One frame of `dt` seconds; `pressed`: the player pressed in this frame.
    virtual void Tick(float dt, bool pressed) = 0;
    virtual bool IsDone() const = 0;
    // The player succeeded (meaningful once done).
    virtual bool IsPassed() const = 0;
};

class CountEvent final : public IQteEvent {
public:
    CountEvent(int count, float time) : count_(count), timeLeft_(time) {}

    void Tick(float dt, bool pressed) override {
        if (pressed) ++presses_;
        timeLeft_ -= dt;
    }
    bool IsDone() const override { return timeLeft_ <= 0; }
    bool IsPassed() const override { return presses_ >= count_; }

    int Presses() const { return presses_; }
    float TimeLeft() const { return timeLeft_; }

private:
    int count_;        // presses needed
    float timeLeft_;   // seconds
    int presses_ = 0;
};

class RhythmEvent final : public IQteEvent {
public:
    void Tick(float, bool) override {}
    bool IsDone() const override { return true; }
    bool IsPassed() const override { return true; }
};

}  // namespace plotwave::story
