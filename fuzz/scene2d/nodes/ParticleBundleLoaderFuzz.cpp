// A particle bundle loaded from any bytes: the input is the bundle text, the atlas text and the atlas image, in
// that order, split at each line "----8<----"; a piece that is not there is a missing file. The loader must
// complete exactly once, and a bundle it delivers must hold its texture and spawn and step every emitter it names
// without trouble.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/render/RecordingDevice.h"
#include "resources/ResourceProvider.h"
#include "scene2d/nodes/ParticlesNode.h"

using namespace plotwave;

namespace {

constexpr std::string_view kCut = "\n----8<----\n";
constexpr const char* kBundle = "fx/bundle.json";
constexpr const char* kAtlas = "fx/atlas.json";

void Check(bool condition) {
    if (!condition) std::abort();
}

// The bundle and the atlas by name; the image for any other name the atlas leads to.
class PiecesProvider : public resources::ResourceProvider {
public:
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::string> image;
    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override {
        const std::string* text = nullptr;
        if (auto it = files.find(name); it != files.end()) text = &it->second;
        else if (image) text = &*image;
        if (!text) return onLoaded(std::nullopt);
        onLoaded(resources::ByteArray(text->begin(), text->end()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string pieces[3];
    int count = 0;
    while (count < 3) {
        const size_t cut = count < 2 ? rest.find(kCut) : std::string_view::npos;
        pieces[count++] = std::string(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + kCut.size());
    }

    platform::RecordingDevice device;
    platform::ScopedDevice scope{device};
    platform::ScopedWorld world;
    auto provider = std::make_shared<PiecesProvider>();
    provider->files[kBundle] = pieces[0];
    if (count > 1) provider->files[kAtlas] = pieces[1];
    if (count > 2) provider->image = pieces[2];
    resources::ResourceProvider::Scoped current{provider};

    auto loader = std::make_shared<scene2d::ParticleBundleLoader>();
    int completions = 0;
    loader->Load({kBundle, kAtlas}, [&] { ++completions; });
    Check(completions == 1);
    if (const std::shared_ptr<particles::ParticleBundle>& bundle = loader->value) {
        Check(bundle->Texture() != nullptr);
        platform::SceneObject* parent = world->CreateObject("layer");
        for (const auto& emitter : bundle->Bundle().emitters) {
            std::unique_ptr<particles::ParticleEffect> effect = bundle->Spawn(emitter.name, *parent);
            Check(effect != nullptr);
            effect->Update(1.0f / 30);
            effect->Update(1.0f / 30);
            effect->Release();
        }
    }
    loader->Unload();
    Check(loader->value == nullptr);
    platform::Graphics::EndFrame();
    return 0;
}
