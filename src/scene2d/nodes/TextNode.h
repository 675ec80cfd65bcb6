#pragma once
// TextNode: one line of text on a scene layer (a sign, a name plate, a number), drawn as a text mesh. Its text is
// fixed, or taken whole from one variable of its scene object so the story can change what a sign says. The
// text keeps its size whatever scale its scene layer is fitted with. Text shows as it is, without markup.
//
// Index: TextAlignment · TextNode (handler, Description) · TextNodeInstance (text, colour, box hit test)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/text/TextMesh.h"
#include "scene2d/nodes/TransformNode.h"
#include "storage/RecordCodec.h"

namespace plotwave::scene2d {

// Stored as an integer.
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
PLOTWAVE_ENUM(TextAlignment, "TextAlignment", {"Left", 0}, {"Center", 1}, {"Right", 2})

class TextNode : public NodeHandler<TextNode> {
public:
    struct Description : NodeDescription {
        storage::Text text;        // initial text
        int32_t fontSize = 16;     // 0 or less: the node is not built
        float r = 0;               // text colour
        float g = 0;
        float b = 0;
        float a = 1;               // text alpha
        TextAlignment alignment = TextAlignment::Center;
        storage::Text layer;       // the scene layer it draws into
        storage::Text variable;    // scene-object variable whose value replaces the text; empty: fixed text

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.TextNode+Description",
                        PLOTWAVE_FIELD(text), PLOTWAVE_FIELD(fontSize), PLOTWAVE_FIELD(r), PLOTWAVE_FIELD(g),
                        PLOTWAVE_FIELD(b), PLOTWAVE_FIELD(a), PLOTWAVE_FIELD(alignment), PLOTWAVE_FIELD(layer),
                        PLOTWAVE_FIELD(variable))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // Requests nothing.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing for a font size of 0 or less, or without the layer object.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class TextNodeInstance : public NodeInstance {
public:
    TextNodeInstance(const storage::Text& id, TransformNodeInstance* parent, platform::TextMesh* mesh,
                     TextNode::Description description);

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For its own layer only: the text colour becomes the colour times the description's colour adjusted by the
    // saturation, alpha times alpha.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    // With a variable: its value, or empty text when the map has none.
    void SetVariables(const NodeVariables& variables) override;
    // The laid-out text's world box while its object is active in the hierarchy.
    bool TryGetBounds(Bounds& bounds) override;
    // Inside that box, whatever the glyph shapes.
    bool HitTest(Vector2 point) override;
    void Destroy() override;

    platform::TextMesh* Mesh() const { return mesh_.Get(); }

private:
    platform::Ref<platform::TextMesh> mesh_;
    TextNode::Description description_;
};

}  // namespace plotwave::scene2d
