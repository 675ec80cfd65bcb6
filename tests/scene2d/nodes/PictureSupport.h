/*
 * Gives node tests a way to draw textures by name with no file loading behind them. A test puts
 * textures into the source, builds a description that names one, and the fixture passes both to
 * the handler found for the description's type, which creates the node under the rig.
 */
#pragma once
// Fixtures of the picture-drawing node tests:
//   PictureResources   a resource source serving textures by name, as the state's cache would
//   PictureFixture     SceneFixture with the image handler (the catalogue's image shader) enabled

#include <map>
#include <memory>
#include <string>

#include "platform/render/Shader.h"
#include "resources/TextureLoader.h"
#include "scene2d/SceneTestSupport.h"
#include "scene2d/nodes/ImageNode.h"

namespace plotwave::scene2d::test {

class PictureResources : public resources::IResourceSource {
public:
    // The loader gets its value directly, so nothing has to be loaded before a lookup. Putting a
    // name twice destroys its first loader, so a pointer from FindLoader must not be kept across
    // that.
    void Put(const std::string& name, resources::TextureRef texture) {
        auto loader = std::make_unique<resources::TextureLoader>();
        loader->value = std::move(texture);
        loaders_[resources::MakeKey(name, {})] = std::move(loader);
    }

protected:
    // The map keeps ownership of the loader; an unknown key gives null.
    resources::ResourceLoader* FindLoader(const std::string& key) override {
        auto it = loaders_.find(key);
        return it == loaders_.end() ? nullptr : it->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<resources::TextureLoader>> loaders_;
};

inline std::shared_ptr<ImageNode::Description> ImageDescription(std::string id, std::string path, float w, float h,
                                                                 std::string layer = "bg") {
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->layer = std::move(layer);
    d->w = w;
    d->h = h;
    return d;
}

class PictureFixture : public SceneFixture {
protected:
    PictureFixture() {
        platform::SceneObject* handlers = world->CreateObject("picture handlers");
        image = handlers->AddComponent<ImageNode>();
        image->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Image");
        // Taken last, so that the handler object created above belongs to the baseline.
        baseObjects = LiveObjects(*world);
    }
    NodeInstance* Make(const std::shared_ptr<NodeDescription>& description) {
        return Scene2D::FindNodeHandler(description->Type())->Create(pictures, description, *rig);
    }

    PictureResources pictures;
    ImageNode* image = nullptr;
};

}  // namespace plotwave::scene2d::test
