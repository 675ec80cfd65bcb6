#include "story/StoryRecords.h"

#include <mutex>
#include <random>

#include "storage/StoredRecords.h"
#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/DramaData.h"
#include "story/Scene2DData.h"

namespace plotwave::story {

void RegisterStoryRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        storage::RegisterStorageRecords();
        using namespace commands;
        storage::RecordRegistry::AddAll<Command, MetaCommand, InputCommand, UnknownCommand, Jump, Expression,
                                        Condition, Content>();
        storage::RecordRegistry::AddAll<ui::Text, ui::HideText, ui::WaitInput, ui::Choice, ui::PremiumChoice,
                                        ui::Popup, ui::PopupYesNo, ui::Banner, ui::ChapterEnd, ui::JumpToChapter,
                                        ui::EpisodeEnd, ui::TextArrow, ui::TextArrow::Kvp, ui::AIChat,
                                        ui::AIYesNoChat>();
        storage::RecordRegistry::AddAll<transition::TransitionCommand, transition::Fade, transition::Blend,
                                        transition::Mask, transition::PageCurl, transition::WaterDrop,
                                        transition::Zoom, transition::Shader>();
        storage::RecordRegistry::AddAll<scene::AddObject, scene::RemoveObject, scene::MoveObject, scene::MoveObjectXY,
                                        scene::MoveObjectID, scene::FollowObject, scene::AnimateObject,
                                        scene::SetObjectVars, scene::SetObjectColor, scene::FlipObject,
                                        scene::PushObjectFront, scene::ObjectTransition, scene::SetObjectClickable,
                                        scene::MoveCamera, scene::MoveCameraXY, scene::MoveCameraID,
                                        scene::MoveCameraIDS, scene::CameraFollow, scene::ShakeCamera,
                                        scene::CameraColor, scene::Particles, scene::Video>();
        storage::RecordRegistry::AddAll<qte::Count, qte::Rythm, qte::Rythm::Color, experimental::TextBoxLeftMargin>();
        storage::RecordRegistry::AddAll<audio::PlayCommand, audio::PlayAmbient, audio::StopAmbient, audio::PlayBGM,
                                        audio::StopBGM, audio::PlaySFX, audio::StopAllSFX, audio::PlayVoice,
                                        audio::StopAllVoices>();
        storage::RecordRegistry::AddAll<Chapter, Chapter::CommandState, DramaData, DramaData::Episode,
                                        DramaData::Chapter, data::DramaData, NodeDescription, LayerDescription,
                                        Scene2DData>();
    });
}

std::string Command::NewId() {
    // One generator for the process, seeded once: identifiers never repeat within a run.
    static std::mutex mutex;
    static std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    uint64_t hi, lo;
    {
        std::lock_guard lock(mutex);
        hi = generator();
        lo = generator();
    }
    hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(36, '-');
    int pos = 0;
    auto put = [&](uint64_t v, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            if (pos == 8 || pos == 13 || pos == 18 || pos == 23) ++pos;
            id[static_cast<size_t>(pos++)] = kHex[(v >> (4 * i)) & 0xF];
        }
    };
    put(hi, 16);
    put(lo, 16);
    return id;
}

namespace commands::scene {

Command& ObjectTransition::LegacyFix() {
    if (type == ObjectTransitionType::FadeOut) {
        type = ObjectTransitionType::Fade;
        outTransition = true;
    } else if (type == ObjectTransitionType::FadeIn) {
        type = ObjectTransitionType::Fade;
    }
    return *this;
}

}  // namespace commands::scene
}  // namespace plotwave::story
