/*
 * Makes the scene's node descriptions known to the record registry, so that stored scene data can
 * be turned into them. The whole registration runs inside one call_once, with the story records
 * first and the node kinds after them in groups. A new node kind needs its include and its entry
 * in these lists.
 */
#include "scene2d/SceneRecords.h"

#include <mutex>

#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/AnimationNode.h"
#include "scene2d/nodes/BreathNode.h"
#include "scene2d/nodes/CameraAlphaNode.h"
#include "scene2d/nodes/DragonbonesAnchorNode.h"
#include "scene2d/nodes/DragonbonesNode.h"
#include "scene2d/nodes/DragonbonesSkinNode.h"
#include "scene2d/nodes/DragonbonesTagsNode.h"
#include "scene2d/nodes/DragonbonesVariantsNode.h"
#include "scene2d/nodes/ImageNode.h"
#include "scene2d/nodes/ImageScrollNode.h"
#include "scene2d/nodes/ParticlesNode.h"
#include "scene2d/nodes/SequenceNode.h"
#include "scene2d/nodes/SpineNode.h"
#include "scene2d/nodes/SpineSkinNode.h"
#include "scene2d/nodes/TextNode.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"
#include "scene2d/nodes/VideoNode.h"
#include "storage/RecordCodec.h"
#include "story/StoryRecords.h"

namespace plotwave::scene2d {

void RegisterSceneRecords() {
    // Later calls return at once, and a call made while another thread is registering waits until
    // that one has finished. If the registration throws, the flag stays unset and the next call
    // starts again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        story::RegisterStoryRecords();
        // Records nested in a description, such as SequenceNode::Frame here, are listed as types
        // of their own beside the description that they belong to.
        storage::RecordRegistry::AddAll<TransformNode::Description, VariantsNode::Description,
                                        AnchorNode::Description, SequenceNode::Description, SequenceNode::Frame>();
        storage::RecordRegistry::AddAll<SpineNode::Description, SpineSkinNode::Description, AnimationNode::Description>();
        storage::RecordRegistry::AddAll<ParticlesNode::Description>();
        storage::RecordRegistry::AddAll<DragonbonesNode::Description, DragonbonesInteraction, DragonbonesInteraction::Area,
                                        DragonbonesAnchorNode::Description, DragonbonesSkinNode::Description>();
        // Conditions and Condition are two distinct records, and both are listed.
        storage::RecordRegistry::AddAll<DragonbonesVariantsNode::Description, DragonbonesVariantsNode::Conditions,
                                        DragonbonesVariantsNode::Condition>();
        storage::RecordRegistry::AddAll<DragonbonesTagsNode::Description, BreathNode::Description,
                                        CameraAlphaNode::Description>();
        storage::RecordRegistry::AddAll<ImageNode::Description, ImageScrollNode::Description, TextNode::Description>();
        storage::RecordRegistry::AddAll<VideoNode::Description>();
    });
}

}  // namespace plotwave::scene2d
