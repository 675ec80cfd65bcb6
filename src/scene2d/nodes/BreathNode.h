#pragma once
// BreathNode (legacy): makes an image node of the same scene object breathe. When first shown it puts the image
// on the breathing shader (ReplaceShader keeps the blend settings), gives every material the height map as
// "_HeightTex", and from then on feeds it four sine waves each frame: "_OffsetRG" and "_OffsetBA" pair the waves
// R, G, B, A with the four weights of each vector. Later showings change nothing while those materials live;
// hiding or destroying the node does not give the image its former shader back.

#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "resources/TextureLoader.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class BreathNode : public NodeHandler<BreathNode> {
public:
    struct Description : NodeDescription {
        storage::Text target;     // the image node's id
        storage::Text heightmap;  // the height-map picture
        float weightRX = 0, weightRY = 0, speedR = 1;
        float weightGX = 0, weightGY = 0, speedG = 1;
        float weightBX = 0, weightBY = 0, speedB = 1;
        float weightAX = 0, weightAY = 0, speedA = 1;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.Legacy.BreathNode+Description",
                        PLOTWAVE_FIELD(target), PLOTWAVE_FIELD(heightmap), PLOTWAVE_FIELD(weightRX),
                        PLOTWAVE_FIELD(weightRY), PLOTWAVE_FIELD(speedR), PLOTWAVE_FIELD(weightGX),
                        PLOTWAVE_FIELD(weightGY), PLOTWAVE_FIELD(speedG), PLOTWAVE_FIELD(weightBX),
                        PLOTWAVE_FIELD(weightBY), PLOTWAVE_FIELD(speedB), PLOTWAVE_FIELD(weightAX),
                        PLOTWAVE_FIELD(weightAY), PLOTWAVE_FIELD(speedA))
    };

    // The breathing shader ("_HeightTex", "_OffsetRG", "_OffsetBA"), from the app's engine setup.
    std::shared_ptr<platform::Shader> _shader;

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // The height map, when named.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing without the loaded height map (its wrap becomes clamp); else a node, shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class BreathNodeInstance : public NodeInstance {
public:
    // The four phases are drawn from `random` (0 to 10 each).
    BreathNodeInstance(const storage::Text& id, TransformNodeInstance* parent, BreathNode::Description description,
                       resources::TextureRef heightMap, std::shared_ptr<platform::Shader> shader,
                       platform::Random& random = platform::Random::Shared());

    // Shown, without live materials: the target image goes on the breathing shader and takes the height map.
    void SetVisible(bool visible) override;
    // Advances the waves and sets both offsets on every material.
    void Update(float dt) override;

    // The image's materials this node feeds; empty before it applied or once they are gone.
    std::vector<std::shared_ptr<platform::Material>> Materials() const;
    platform::Vector4 Phases() const { return phases_; }

private:
    BreathNode::Description description_;
    TransformNodeInstance* root_;
    std::vector<std::weak_ptr<platform::Material>> materials_;
    resources::TextureRef heightMap_;
    std::shared_ptr<platform::Shader> shader_;
    platform::Vector4 weightsRG_, weightsBA_, phases_, speeds_;
    int offsetRG_, offsetBA_;
    float time_ = 0;
};

}  // namespace plotwave::scene2d
