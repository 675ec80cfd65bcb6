#pragma once
// VideoNode: a video on a rectangle of a scene layer. The handler brings the video in through VideoDataLoader (a
// looping video, held as bytes) or VideoFileLoader (a one-shot video, played from a local file when the provider
// has one) and builds a VideoNodeInstance: a quad object under the layer object whose material draws the frames
// of the node's own NativeVideoPlayer, tinted, with the alpha channel optionally packed beside or below the
// picture. The quad gets its mesh once the player has loaded; before that the node has no picture and no bounds.
//
// Index: SeparateAlpha · VideoData with its two loaders · VideoNode (handler, Description) · VideoNodeInstance
//
// Ownership: the node owns its quad object, its material and its player; Destroy releases the player.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "resources/ResourceLoader.h"
#include "scene2d/nodes/TransformNode.h"
#include "storage/RecordCodec.h"

namespace plotwave::video {
class NativeVideoPlayer;
}  // namespace plotwave::video

namespace plotwave::scene2d {

// How the alpha channel is packed; stored as an integer.
enum class SeparateAlpha : int32_t {
    Interleaved = 0,  // no separate alpha picture
    AlphaOnRight = 1,
    AlphaOnBottom = 2,
};
PLOTWAVE_ENUM(SeparateAlpha, "SeparateAlpha", {"Interleaved", 0}, {"AlphaOnRight", 1}, {"AlphaOnBottom", 2})

// A loaded video: the whole file, or a local path to it (the path when it is not empty).
struct VideoData {
    std::vector<uint8_t> bytes;
    std::string path;
    bool PathEmpty() const { return path.empty(); }
};

// The bytes of keys[0] from the current resource provider; completes in every case.
class VideoDataLoader : public resources::TypedResourceLoader<std::shared_ptr<VideoData>> {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    void Unload() override {}
};

// A local path for keys[0] when the provider has one (completing at once), else the bytes.
class VideoFileLoader : public VideoDataLoader {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
};

class VideoNode : public NodeHandler<VideoNode> {
public:
    struct Description : NodeDescription {
        storage::Text path;   // resource name of the video
        storage::Text layer;  // the scene layer it draws on
        bool loop = false;    // loops; also loads it as bytes (VideoDataLoader) rather than by file
        float x = 0;          // local x of the bottom-left corner (the centre when the width is derived)
        float y = 0;          // local y of the bottom-left corner (the centre when the height is derived)
        float w = 0;          // size in scene units; below 0.01 in magnitude it follows from the other one
        float h = 0;
        float r = 1;  // tint colour
        float g = 1;
        float b = 1;
        float a = 1;
        SeparateAlpha separateAlpha = SeparateAlpha::Interleaved;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.VideoNode+Description",
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(loop), PLOTWAVE_FIELD(x),
                        PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(w), PLOTWAVE_FIELD(h), PLOTWAVE_FIELD(r),
                        PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b), PLOTWAVE_FIELD(a), PLOTWAVE_FIELD(separateAlpha))
    };

    // The shader of the video material.
    std::shared_ptr<platform::Shader> _shader;

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // A VideoDataLoader for a looping video, a VideoFileLoader otherwise; nothing for an empty path.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing (and no object left behind) without the layer object, the video data or a player that takes it.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class VideoNodeInstance : public NodeInstance {
public:
    // What the player's load callback finishes; shared with it so a callback never outlives what it touches.
    struct Picture {
        platform::Ref<platform::SceneObject> quad;
        std::shared_ptr<platform::Material> material;
        VideoNode::Description description;
        // The last tint of the node's layer, applied again once the video has loaded.
        std::optional<std::pair<Color, float>> tint;
    };

    VideoNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                      std::unique_ptr<video::NativeVideoPlayer> player, std::shared_ptr<Picture> picture);
    ~VideoNodeInstance() override;

    void SetDepth(float z) override;
    // Shows or hides the quad; plays when shown and pauses when hidden.
    void SetVisible(bool visible) override;
    // For its own layer only: the material colour becomes colour × the adjusted (r, g, b), keeping its alpha, and
    // "_Saturation" the saturation.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    // The quad's world box while it is active in the hierarchy and has its mesh.
    bool TryGetBounds(Bounds& bounds) override;
    bool HitTest(Vector2 point) override;
    void Destroy() override;

    platform::SceneObject* QuadObject() const { return picture_->quad.Get(); }
    const std::shared_ptr<platform::Material>& GetMaterial() const { return picture_->material; }
    video::NativeVideoPlayer* Player() const { return player_.get(); }

    // The load callback's work: sizes the quad to the video and gives it its mesh and texture.
    static void FinishLoad(Picture& picture, const video::NativeVideoPlayer& player);

private:
    std::unique_ptr<video::NativeVideoPlayer> player_;
    std::shared_ptr<Picture> picture_;
};

}  // namespace plotwave::scene2d
