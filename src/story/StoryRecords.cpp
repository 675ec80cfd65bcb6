#include "story/StoryRecords.h"

#include <mutex>

#include "platform/core/Guid.h"
#include "platform/core/Random.h"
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

std::string Command::NewId() { return platform::Guid::NewV4(platform::Random::ForThisThread()); }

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
