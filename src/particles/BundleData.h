#pragma once
// The particle bundle description (the bundle's JSON file): emitters and sequences, and everything a particle
// of an emitter does. Plain records, read once and then shared read-only by every effect spawned from the bundle.
//
// Each record lists its JSON members once (platform/codec/Json.h gives the reading rules: names without regard to
// case, undeclared members skipped, absent ones left at 0, false or empty). Members the runtime does not use are
// still read and kept, marked "unused". Angles are radians, times seconds, sizes atlas pixels; a Min/Max pair is a
// range drawn uniformly, ends included. Speeds, spins and gravity are per 1/60 s.
//
// Index: spawn records · sprite parameters · particle settings · emitters · sequences · the bundle · reading.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/Json.h"

namespace plotwave::particles {

using platform::JsonExtend;
using platform::JsonMember;
using platform::JsonRecord;

struct BundleData {
    // ---- spawn records ----------------------------------------------------------------------------

    // A request to start an emitter or a sequence.
    struct Spawn {
        int32_t type = 0;            // 0 emitter, 1 sequence; any other value spawns nothing
        int32_t id = 0;              // the `id` of that emitter or sequence
        float scale = 0;             // unused
        std::string containerId;     // unused
        bool adoptRotation = false;  // the spawned effect adds the spawner's rotation to its own, and keeps following it

        static constexpr auto Json() {
            return JsonRecord(JsonMember("type", &Spawn::type), JsonMember("id", &Spawn::id),
                              JsonMember("scale", &Spawn::scale), JsonMember("containerId", &Spawn::containerId),
                              JsonMember("adoptRotation", &Spawn::adoptRotation));
        }
    };

    // A particle's event spawns; fired only when the particle's settings have `useSpawns`.
    struct Spawns {
        std::vector<Spawn> onStart;     // when the particle starts
        std::vector<Spawn> onHalfway;   // once, when its age first exceeds 0.5 s (not half its lifetime)
        std::vector<Spawn> onBounce;    // at each bounce on the floor
        std::vector<Spawn> onComplete;  // when it dies

        static constexpr auto Json() {
            return JsonRecord(JsonMember("onStart", &Spawns::onStart), JsonMember("onHalfway", &Spawns::onHalfway),
                              JsonMember("onBounce", &Spawns::onBounce), JsonMember("onComplete", &Spawns::onComplete));
        }
    };

    // ---- sprite parameters ------------------------------------------------------------------------

    struct ComponentParams {
        float animationSpeedMin = 0;  // animated sprites: seconds per frame, drawn once per emitter; <= 0 holds frame 0
        float animationSpeedMax = 0;
        float anchorX = 0;            // shifts the sprite against the particle, in frame widths
        float anchorY = 0;            // ... and frame heights
        bool loop = false;            // animated sprites restart after the last frame instead of holding it

        static constexpr auto Json() {
            return JsonRecord(JsonMember("animationSpeedMin", &ComponentParams::animationSpeedMin),
                              JsonMember("animationSpeedMax", &ComponentParams::animationSpeedMax),
                              JsonMember("anchorX", &ComponentParams::anchorX),
                              JsonMember("anchorY", &ComponentParams::anchorY), JsonMember("loop", &ComponentParams::loop));
        }
    };

    // ---- particle settings ------------------------------------------------------------------------

    // How each particle of an emitter behaves (Particle.h gives the formulas). Easing names are those of Easing.h;
    // an unknown or empty name is linear, except the fade-in and scale-in curves, whose empty name is "easeInSine".
    struct Settings {
        int32_t componentType = 0;  // 0 one atlas frame `componentID`; 1 the frames "mc_<componentID>_*" in name order;
                                    // other values: no sprite, and the emitter emits nothing
        std::string componentID;
        ComponentParams componentParams;
        float durationMin = 0, durationMax = 0;  // lifetime
        float distanceMin = 0, distanceMax = 0;  // without gravity: distance over the lifetime (scaled by 0.64)
        std::string distanceEase;
        float moveSpeedMin = 0, moveSpeedMax = 0;  // with gravity: initial speed
        float bounceFacMin = 0, bounceFacMax = 0;  // with gravity: share of vertical speed kept (reversed) at a bounce
        float frictionMin = 0, frictionMax = 0;    // with gravity: share of horizontal speed lost at a bounce
        bool useMotion = false;
        bool useRotation = false;
        bool useAlpha = false;
        bool useScale = false;  // otherwise the size is (1, 1)
        bool useTint = false;   // otherwise white
        bool useChilds = false;
        bool useSpawns = false;
        bool stopOnBounce = false;
        bool align = false;         // with gravity the rotation follows the motion; also no random start rotation
        int32_t blendMode = 0;      // 0 gives a blend factor of 1 (normal blending), anything else 0
        bool addOnTop = false;      // unused
        float rotationSpeedMin = 0, rotationSpeedMax = 0;
        bool randomRotationDirection = false;  // the spin is reversed with probability one half
        bool randomStartRotation = false;      // the particle starts at a random rotation in [-pi, pi]
        bool fadeIn = false;                   // opacity first rises from 0 to the start opacity
        float fadeInDurationFac = 0;           // share of the lifetime the fade-in takes
        std::string fadeInEase;
        float alphaStartMin = 0, alphaStartMax = 0;
        float alphaEndMin = 0, alphaEndMax = 0;
        std::string alphaEase;
        uint32_t tintStart = 0;  // 0xRRGGBB; the top byte is ignored
        uint32_t tintEnd = 0;
        std::string tintEase;
        bool scaleIn = false;  // size first grows from 0 to the start size
        float scaleInDurationFac = 0;
        std::string scaleInEase;
        bool uniformScale = false;  // one size from scaleStart*/scaleEnd*/scaleEase; otherwise scaleX* and scaleY*
        float scaleXStartMin = 0, scaleXStartMax = 0;
        float scaleXEndMin = 0, scaleXEndMax = 0;
        std::string scaleXEase;
        float scaleYStartMin = 0, scaleYStartMax = 0;
        float scaleYEndMin = 0, scaleYEndMax = 0;
        std::string scaleYEase;
        float scaleStartMin = 0, scaleStartMax = 0;
        float scaleEndMin = 0, scaleEndMax = 0;
        std::string scaleEase;
        std::vector<Spawn> childs;  // effects started with the particle that follow it and end with it
        Spawns spawn;               // event spawns

        static constexpr auto Json() {
            using S = Settings;
            return JsonRecord(
                JsonMember("componentType", &S::componentType), JsonMember("componentID", &S::componentID),
                JsonMember("componentParams", &S::componentParams), JsonMember("durationMin", &S::durationMin),
                JsonMember("durationMax", &S::durationMax), JsonMember("distanceMin", &S::distanceMin),
                JsonMember("distanceMax", &S::distanceMax), JsonMember("distanceEase", &S::distanceEase),
                JsonMember("moveSpeedMin", &S::moveSpeedMin), JsonMember("moveSpeedMax", &S::moveSpeedMax),
                JsonMember("bounceFacMin", &S::bounceFacMin), JsonMember("bounceFacMax", &S::bounceFacMax),
                JsonMember("frictionMin", &S::frictionMin), JsonMember("frictionMax", &S::frictionMax),
                JsonMember("useMotion", &S::useMotion), JsonMember("useRotation", &S::useRotation),
                JsonMember("useAlpha", &S::useAlpha), JsonMember("useScale", &S::useScale),
                JsonMember("useTint", &S::useTint), JsonMember("useChilds", &S::useChilds),
                JsonMember("useSpawns", &S::useSpawns), JsonMember("stopOnBounce", &S::stopOnBounce),
                JsonMember("align", &S::align), JsonMember("blendMode", &S::blendMode),
                JsonMember("addOnTop", &S::addOnTop), JsonMember("rotationSpeedMin", &S::rotationSpeedMin),
                JsonMember("rotationSpeedMax", &S::rotationSpeedMax),
                JsonMember("randomRotationDirection", &S::randomRotationDirection),
                JsonMember("randomStartRotation", &S::randomStartRotation), JsonMember("fadeIn", &S::fadeIn),
                JsonMember("fadeInDurationFac", &S::fadeInDurationFac), JsonMember("fadeInEase", &S::fadeInEase),
                JsonMember("alphaStartMin", &S::alphaStartMin), JsonMember("alphaStartMax", &S::alphaStartMax),
                JsonMember("alphaEndMin", &S::alphaEndMin), JsonMember("alphaEndMax", &S::alphaEndMax),
                JsonMember("alphaEase", &S::alphaEase), JsonMember("tintStart", &S::tintStart),
                JsonMember("tintEnd", &S::tintEnd), JsonMember("tintEase", &S::tintEase),
                JsonMember("scaleIn", &S::scaleIn), JsonMember("scaleInDurationFac", &S::scaleInDurationFac),
                JsonMember("scaleInEase", &S::scaleInEase), JsonMember("uniformScale", &S::uniformScale),
                JsonMember("scaleXStartMin", &S::scaleXStartMin), JsonMember("scaleXStartMax", &S::scaleXStartMax),
                JsonMember("scaleXEndMin", &S::scaleXEndMin), JsonMember("scaleXEndMax", &S::scaleXEndMax),
                JsonMember("scaleXEase", &S::scaleXEase), JsonMember("scaleYStartMin", &S::scaleYStartMin),
                JsonMember("scaleYStartMax", &S::scaleYStartMax), JsonMember("scaleYEndMin", &S::scaleYEndMin),
                JsonMember("scaleYEndMax", &S::scaleYEndMax), JsonMember("scaleYEase", &S::scaleYEase),
                JsonMember("scaleStartMin", &S::scaleStartMin), JsonMember("scaleStartMax", &S::scaleStartMax),
                JsonMember("scaleEndMin", &S::scaleEndMin), JsonMember("scaleEndMax", &S::scaleEndMax),
                JsonMember("scaleEase", &S::scaleEase), JsonMember("childs", &S::childs),
                JsonMember("spawn", &S::spawn));
        }
    };

    // ---- emitters ---------------------------------------------------------------------------------

    // Members shared by emitters and sequences.
    struct BaseEffect {
        int32_t id = 0;            // spawn records refer to it; the first element with a matching id wins
        std::string name;          // the app spawns an emitter by it: exact, case-sensitive, first match wins
        int32_t type = 0;          // unused
        std::string containerId;   // unused

        static constexpr auto Json() {
            return JsonRecord(JsonMember("id", &BaseEffect::id), JsonMember("name", &BaseEffect::name),
                              JsonMember("type", &BaseEffect::type), JsonMember("containerId", &BaseEffect::containerId));
        }
    };

    // The emission shape's parameters; each shape reads only its own.
    struct Params {
        float radius = 0;     // circle: largest distance from the emitter; ring: every particle's distance
        bool radial = false;  // a particle's direction points away from the emitter's centre
        float angle = 0;      // circle and ring: arc width around the emitter's rotation; circle: near 0 is full
        bool uniform = false; // ring: one emission spread evenly along the arc
        float width = 0;      // box
        float height = 0;     // box

        static constexpr auto Json() {
            return JsonRecord(JsonMember("radius", &Params::radius), JsonMember("radial", &Params::radial),
                              JsonMember("angle", &Params::angle), JsonMember("uniform", &Params::uniform),
                              JsonMember("width", &Params::width), JsonMember("height", &Params::height));
        }
    };

    struct Core {
        std::string type;  // "box", "circle" or "ring", exact; anything else has no shape
        Params params;

        static constexpr auto Json() {
            return JsonRecord(JsonMember("type", &Core::type), JsonMember("params", &Core::params));
        }
    };

    struct Emitter : BaseEffect {
        Core core;
        float spawnFrequencyMin = 0, spawnFrequencyMax = 0;  // seconds between emissions, drawn after each
        int32_t maxParticles = 0;                            // unused (no limit in the format)
        int32_t spawnCountMin = 0, spawnCountMax = 0;        // particles per emission, from Min up to but not Max
        float duration = 0;     // seconds of emission; below 0.001 one burst
        bool infinite = false;  // never ends; `duration` ignored
        bool useGravity = false;
        float gravity = 0;      // added to the vertical velocity
        bool useFloor = false;
        float floorY = 0;       // only a value above 0 is a floor
        float rotation = 0;     // initial rotation: the emission direction
        float autoRotation = 0; // rotation added per 1/60 s
        Settings particleSettings;
        std::vector<Spawn> childs;  // effects started with the emitter that follow it

        static constexpr auto Json() {
            using E = Emitter;
            return JsonExtend(
                BaseEffect::Json(), JsonMember("core", &E::core), JsonMember("spawnFrequencyMin", &E::spawnFrequencyMin),
                JsonMember("spawnFrequencyMax", &E::spawnFrequencyMax), JsonMember("maxParticles", &E::maxParticles),
                JsonMember("spawnCountMin", &E::spawnCountMin), JsonMember("spawnCountMax", &E::spawnCountMax),
                JsonMember("duration", &E::duration), JsonMember("infinite", &E::infinite),
                JsonMember("useGravity", &E::useGravity), JsonMember("gravity", &E::gravity),
                JsonMember("useFloor", &E::useFloor), JsonMember("floorY", &E::floorY),
                JsonMember("rotation", &E::rotation), JsonMember("autoRotation", &E::autoRotation),
                JsonMember("particleSettings", &E::particleSettings), JsonMember("childs", &E::childs));
        }
    };

    // ---- sequences --------------------------------------------------------------------------------

    // One entry of a sequence.
    struct EffectSettings {
        std::string componentId;    // componentType 2: the emitter id as decimal text
        int32_t componentType = 0;  // 2 spawns that emitter; any other value fires nothing (but takes its turn)
        float delay = 0;            // seconds from the sequence's start (plus the sequence's delay)
        ComponentParams componentParams;  // unused
        float scaleMin = 0, scaleMax = 0; // drawn for the spawn, otherwise unused
        float alphaMin = 0, alphaMax = 0; // unused
        float rotationMin = 0, rotationMax = 0;  // added to the sequence's rotation for the spawned emitter
        int32_t blendMode = 0;      // unused
        int32_t tint = 0;           // unused
        float duration = 0;         // unused
        std::string containerId;    // unused
        std::string triggerValue;   // unused

        static constexpr auto Json() {
            using F = EffectSettings;
            return JsonRecord(
                JsonMember("componentId", &F::componentId), JsonMember("componentType", &F::componentType),
                JsonMember("delay", &F::delay), JsonMember("componentParams", &F::componentParams),
                JsonMember("scaleMin", &F::scaleMin), JsonMember("scaleMax", &F::scaleMax),
                JsonMember("alphaMin", &F::alphaMin), JsonMember("alphaMax", &F::alphaMax),
                JsonMember("rotationMin", &F::rotationMin), JsonMember("rotationMax", &F::rotationMax),
                JsonMember("blendMode", &F::blendMode), JsonMember("tint", &F::tint),
                JsonMember("duration", &F::duration), JsonMember("containerId", &F::containerId),
                JsonMember("triggerValue", &F::triggerValue));
        }
    };

    struct Sequence : BaseEffect {
        float delay = 0;                   // added to every entry's delay
        float scaleMin = 0, scaleMax = 0;  // unused
        std::vector<EffectSettings> effects;  // fired in array order

        static constexpr auto Json() {
            return JsonExtend(BaseEffect::Json(), JsonMember("delay", &Sequence::delay),
                              JsonMember("scaleMin", &Sequence::scaleMin), JsonMember("scaleMax", &Sequence::scaleMax),
                              JsonMember("effects", &Sequence::effects));
        }
    };

    // ---- the bundle -------------------------------------------------------------------------------

    std::string name;               // unused
    std::string spritesheetFilter;  // unused
    int32_t maxParticles = 0;       // unused: the format sets no particle limit
    bool useBlendModes = false;     // unused
    std::vector<Emitter> emitters;
    std::vector<Sequence> sequences;

    static constexpr auto Json() {
        return JsonRecord(JsonMember("name", &BundleData::name),
                          JsonMember("spritesheetFilter", &BundleData::spritesheetFilter),
                          JsonMember("maxParticles", &BundleData::maxParticles),
                          JsonMember("useBlendModes", &BundleData::useBlendModes),
                          JsonMember("emitters", &BundleData::emitters), JsonMember("sequences", &BundleData::sequences));
    }

    // The first emitter named exactly `name`, or null.
    const Emitter* FindEmitter(std::string_view emitterName) const;
    // The first emitter, or sequence, with that id; null when none has it.
    const Emitter* FindEmitter(int32_t emitterId) const;
    const Sequence* FindSequence(int32_t sequenceId) const;
};

// ---- reading ------------------------------------------------------------------------------------

// Reads a bundle file. Unreadable text (a syntax error, a cap of JsonLimits, a top level that is not an object)
// fails the whole read; a member of the wrong kind keeps its default and is logged once as
// "Particles: <file> member <path>: expected ..., found ...". `file` only names the text in those lines.
platform::JsonRead<BundleData> ReadBundleData(std::string_view text, std::string_view file = "bundle");

}  // namespace plotwave::particles
