#pragma once
// The season panel: the drama's seasons with a title and a thumbnail each, the one being played marked. Up to three
// sit in the fixed area `_content`; from four on they sit in the scroll view, scrolled to its top at the end of the
// frame (once the new items are laid out). The current season survives rebuilds; tapping it does nothing, tapping
// another runs its action (a rebuild from that action is safe: destruction waits for the end of the frame).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Tree.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::platform::ui {
class Image;
class ScrollRect;
}  // namespace plotwave::platform::ui

namespace plotwave::ui {

struct SeasonInfo {
    std::string id;
    std::string title;  // may be empty
    Picture thumbnail;  // may be none
    std::function<void()> action;
};

class SeasonItemUI : public platform::Component {
public:
    platform::Ref<platform::SceneObject> _titleRect, _selectionRect;
    TextRef _title;
    platform::Ref<platform::ui::Image> _image;
    std::function<void()> selectAction;

    // Attaches an item to a built "SeasonItem.json": "TitleRect/Title", "Selection", "Image", its own button.
    static SeasonItemUI* Attach(platform::SceneObject& item);
    void SetTitle(std::string_view title);
    // The whole picture (black without one) centred, one unit per pixel; the aspect is kept only for a picture.
    void SetThumbnail(const Picture& picture);
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    void OnClick();

private:
    bool selected_ = false;
};

class SeasonSelectionUI : public platform::Component {
public:
    TextRef _title;
    platform::Ref<platform::SceneObject> _content;
    platform::Ref<platform::ui::ScrollRect> _scroll;
    platform::Ref<SeasonItemUI> _item;
    std::optional<platform::ui::LayoutTemplate> _itemLayout;  // what the copies are built from
    platform::Ref<platform::SceneObject> _backBtn, _closeBtn;

    void SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons);
    void SetCurrent(std::optional<std::string> id);
    void SetClosable(bool closable);
    void SetBackVisible(bool visible);
    void SetVisible(bool visible);
    void ScrollTo();
    void EnsurePrototype();

    bool IsVisible() const { return visible_ && Owner().ActiveSelf(); }
    bool IsClosable() const { return closable_; }
    // The items in list order with their season ids.
    std::vector<std::pair<std::string, SeasonItemUI*>> Items() const;

protected:
    void OnEnable() override { ScrollTo(); }
    void Start() override;

private:
    platform::Routine ScrollToTopAtEndOfFrame();
    platform::Ref<platform::SceneObject> prototypeRoot_;
    std::vector<std::pair<std::string, platform::Ref<SeasonItemUI>>> items_;
    std::optional<std::string> current_;
    bool visible_ = false, closable_ = false;
};

}  // namespace plotwave::ui
