/*
 * Turns a video description into a textured quad on a scene layer, in two stages split by the
 * player's load callback. Create fetches the data that RequestResources asked for under the same
 * path, builds a bare quad and material and starts the player; FinishLoad adds texture, mesh and
 * renderer once the video's size is known. Node and callback share one Picture, so depth, colour
 * and visibility set before the video has loaded are kept when it does.
 */
#include "scene2d/nodes/VideoNode.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "resources/ResourceProvider.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::scene2d {

using platform::Material;
using platform::MeshFilter;
using platform::MeshRenderer;

namespace {

// An unset text becomes an empty view, so callers treat unset and empty alike. The view points
// into the text and must not outlive it.
std::string_view TextOf(const storage::Text& text) { return text ? std::string_view(*text) : std::string_view(); }

// The ".5 texel" trim of an edge where the decoder pads the picture to a multiple of 16.
float PaddingTrim(int size) { return size % 16 != 0 ? 1.5f / static_cast<float>(size) : 0.0f; }

}  // namespace

// ---- loaders --------------------------------------------------------------------------------------------------

void VideoDataLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    if (keys.empty()) {
        onComplete();
        return;
    }
    // The callback writes a member through this, so it first checks the weak reference: an answer
    // that comes after the loader is gone stores nothing. onComplete runs either way, and without
    // bytes the value stays as it was.
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    resources::ResourceProvider::LoadData(keys[0], [this, self, onComplete = std::move(onComplete)](
                                                       std::optional<resources::ByteArray> bytes) {
        if (self.lock() && bytes) {
            auto data = std::make_shared<VideoData>();
            data->bytes = std::move(*bytes);
            value = std::move(data);
        }
        onComplete();
    });
}

void VideoFileLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    std::string path;
    // An empty path counts as no path, because VideoData takes an empty path to mean that the
    // bytes hold the video.
    if (!keys.empty() && resources::ResourceProvider::TryGetCurrentPath(keys[0], path) && !path.empty()) {
        auto data = std::make_shared<VideoData>();
        data->path = std::move(path);
        value = std::move(data);
        onComplete();
        return;
    }
    VideoDataLoader::Load(keys, std::move(onComplete));
}

// ---- handler --------------------------------------------------------------------------------------------------

std::optional<NodeList> VideoNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void VideoNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* videoDescription = dynamic_cast<const Description*>(&description);
    if (!videoDescription || TextOf(videoDescription->path).empty()) return;
    // Both loaders yield the same value type, so Create need not know which one ran; it looks at
    // PathEmpty instead.
    if (videoDescription->loop)
        requests.Add<VideoDataLoader>(TextOf(videoDescription->path), {});
    else
        requests.Add<VideoFileLoader>(TextOf(videoDescription->path), {});
}

NodeInstance* VideoNode::Create(resources::IResourceSource& resources,
                                const std::shared_ptr<NodeDescription>& description, TransformNodeInstance& parent) {
    auto* videoDescription = dynamic_cast<const Description*>(description.get());
    if (!videoDescription) return nullptr;
    platform::SceneObject* layer = parent.GetLayer(TextOf(videoDescription->layer));
    if (!layer) return nullptr;
    const auto data = resources.Get<std::shared_ptr<VideoData>>(TextOf(videoDescription->path), {});
    if (!data) return nullptr;

    // The checks that can fail without a player come before this line, so their early returns have
    // no object to clean up.
    platform::SceneObject* quad = layer->GetWorld().CreateObject(std::string(TextOf(videoDescription->id)));
    quad->SetParent(layer);
    quad->SetLayer(layer->Layer());

    auto material = std::make_shared<Material>(_shader);
    material->SetInt("_SrcBlend", 5);
    material->SetInt("_DstBlend", 10);
    material->SetInt("_BlendOp", 0);
    if (videoDescription->separateAlpha == SeparateAlpha::AlphaOnRight) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {0.5f, 1, 0.5f, 0});
    } else if (videoDescription->separateAlpha == SeparateAlpha::AlphaOnBottom) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {1, 0.5f, 0, 0.5f});
    }

    auto picture = std::make_shared<VideoNodeInstance::Picture>();
    picture->quad = quad;
    picture->material = material;
    picture->description = *videoDescription;

    auto player = std::make_unique<video::NativeVideoPlayer>();
    video::NativeVideoPlayer* raw = player.get();
    // The player keeps this callback, so it holds the picture weakly and does not prolong its
    // life. The picture is filled in before Load, so the callback finds it complete however early
    // it comes.
    std::weak_ptr<VideoNodeInstance::Picture> target = picture;
    auto onLoaded = [target, raw] {
        // The callback lives in the player, which the node owns: the player is alive while it runs.
        if (auto shown = target.lock()) VideoNodeInstance::FinishLoad(*shown, *raw);
    };
    const bool loading = data->PathEmpty() ? player->Load(data->bytes, videoDescription->loop, onLoaded)
                                           : player->Load(data->path, videoDescription->loop, onLoaded);
    // No node exists yet whose Destroy could do this, so the quad and the player are given up
    // here.
    if (!loading) {
        quad->Destroy();
        player->Release();
        return nullptr;
    }
    player->Play();
    return parent.NewChild<VideoNodeInstance>(videoDescription->id, std::move(player), std::move(picture));
}

// ---- node -----------------------------------------------------------------------------------------------------

VideoNodeInstance::VideoNodeInstance(const storage::Text& id, TransformNodeInstance*,
                                     std::unique_ptr<video::NativeVideoPlayer> player,
                                     std::shared_ptr<Picture> picture)
    : NodeInstance(id), player_(std::move(player)), picture_(std::move(picture)) {}

VideoNodeInstance::~VideoNodeInstance() = default;

void VideoNodeInstance::FinishLoad(Picture& picture, const video::NativeVideoPlayer& player) {
    const std::shared_ptr<platform::Texture> texture = player.Texture();
    const int videoWidth = player.Width(), videoHeight = player.Height();
    platform::SceneObject* quad = picture.quad.Get();
    // A zero size would be a divisor below, and the quad is null once Destroy has reset it; in
    // these cases the picture stays without mesh and renderer.
    if (!texture || videoWidth <= 0 || videoHeight <= 0 || !quad) return;

    const VideoNode::Description& d = picture.description;
    float x = d.x, y = d.y, width = d.w, height = d.h;
    const auto vw = static_cast<float>(videoWidth), vh = static_cast<float>(videoHeight);
    // A width near zero follows from the height and the video's aspect: h = 9 with a 1920 × 1080
    // video gives 9 / 1080 × 1920 = 16, and x moves left by 8, so that the given x is the centre.
    if (std::fabs(d.w) < 0.01f) {
        width = d.h / vh * vw;
        x -= width / 2;
    }
    if (std::fabs(d.h) < 0.01f) {
        height = d.w / vw * vh;
        y -= height / 2;
    }
    picture.material->SetMainTexture(texture);
    // The trim takes a strip off the right and the bottom of the texture. The top stays at 1,
    // since the rectangle starts at bottom and is 1 - bottom high.
    const float right = 1 - PaddingTrim(videoWidth);
    const float bottom = PaddingTrim(videoHeight);
    quad->AddComponent<MeshFilter>()->mesh =
        platform::Mesh::Quad({0, 0, width, height}, {0, bottom, right, 1 - bottom});
    picture.material->SetMainColor({d.r, d.g, d.b, d.a});
    // SetColor has already put "_Saturation" on this same material; just the main colour,
    // overwritten above, has to be worked out again.
    if (picture.tint) {
        // A tint given while the video loaded is kept (it would otherwise be lost until the next one).
        const Color base = Scene2D::AdjustColor({d.r, d.g, d.b, 1}, picture.tint->second);
        const Color& c = picture.tint->first;
        picture.material->SetMainColor({c.r * base.r, c.g * base.g, c.b * base.b, d.a});
    }
    quad->AddComponent<MeshRenderer>()->SetMaterial(picture.material);
    platform::Transform& transform = quad->GetTransform();
    // The depth the scene gave the node while it loaded stays.
    transform.SetLocalPosition({x, y, transform.LocalPosition().z});
}

void VideoNodeInstance::SetDepth(float z) {
    if (!player_) return;
    if (platform::SceneObject* quad = picture_->quad.Get()) {
        platform::Transform& transform = quad->GetTransform();
        platform::Vector3 p = transform.LocalPosition();
        p.z = z;
        transform.SetLocalPosition(p);
    }
}

void VideoNodeInstance::SetVisible(bool visible) {
    if (platform::SceneObject* quad = picture_->quad.Get()) quad->SetActive(visible);
    if (!player_) return;
    if (visible)
        player_->Play();
    else
        player_->Pause();
}

void VideoNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    const VideoNode::Description& d = picture_->description;
    if (layer != TextOf(d.layer)) return;
    // Stored on each accepted call, because FinishLoad sets the main colour anew and needs the
    // tint to restore it.
    picture_->tint = std::make_pair(color, saturation);
    const Color c = Scene2D::AdjustColor({d.r, d.g, d.b, 1}, saturation);
    Material& material = *picture_->material;
    material.SetMainColor({color.r * c.r, color.g * c.g, color.b * c.b, material.GetMainColor().a});
    material.SetFloat("_Saturation", saturation);
}

bool VideoNodeInstance::TryGetBounds(Bounds& bounds) {
    bounds = {};
    platform::SceneObject* quad = picture_->quad.Get();
    if (!quad || !quad->ActiveInHierarchy()) return false;
    // FinishLoad adds the renderer as one of its last steps, so a quad still waiting for its video
    // has none and reports no bounds.
    auto* renderer = quad->GetComponent<MeshRenderer>();
    if (!renderer) return false;
    bounds = renderer->WorldBounds();
    return true;
}

bool VideoNodeInstance::HitTest(Vector2 point) {
    Bounds bounds;
    if (!TryGetBounds(bounds)) return false;
    // The point takes the box's own centre depth, so x and y alone decide the hit.
    return bounds.Contains({point.x, point.y, bounds.center.z});
}

void VideoNodeInstance::Destroy() {
    if (platform::SceneObject* quad = picture_->quad.Get()) quad->Destroy();
    // With the reference cleared, the other methods skip the quad and a late FinishLoad returns
    // before touching anything.
    picture_->quad.Reset();
    if (player_) player_->Release();
}

}  // namespace plotwave::scene2d
