/*
 * Builds the season items, marks the current one and places the list in the fixed area or the
 * scroll view. SetSeasons removes the old items, instantiates the layout template once per season
 * and ends with SetCurrent, which applies the remembered id to the new items. A tap reaches
 * SeasonItemUI::OnClick, which runs the season's action unless that item is selected. Items are
 * held through Ref, because their objects can be destroyed while the list still names them.
 */
#include "ui/menu/SeasonSelectionUI.h"

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {

SeasonItemUI* SeasonItemUI::Attach(platform::SceneObject& item) {
    auto* ui = item.AddComponent<SeasonItemUI>();
    ui->_titleRect = item.FindChild("TitleRect");
    ui->_selectionRect = item.FindChild("Selection");
    if (platform::SceneObject* title = item.Find("TitleRect/Title")) ui->_title = title->GetComponent<platform::ui::Text>();
    if (platform::SceneObject* image = item.FindChild("Image")) ui->_image = image->GetComponent<platform::ui::Image>();
    if (auto* button = item.GetComponent<platform::ui::Button>()) {
        // Captures a Ref and not the raw pointer, so a click that arrives after the item is gone
        // does nothing.
        button->onClick.AddListener([self = platform::Ref<SeasonItemUI>(ui)] {
            if (SeasonItemUI* live = self.Get()) live->OnClick();
        });
    }
    return ui;
}

// An empty title hides the whole title part and leaves the old text in place, since nobody sees
// it.
void SeasonItemUI::SetTitle(std::string_view title) {
    if (platform::SceneObject* part = _titleRect.Get()) part->SetActive(!title.empty());
    if (title.empty()) return;
    if (platform::ui::Text* text = _title.Get()) text->SetText(TextSpacing::ReplaceSpacesWithNoBreak(title));
}

void SeasonItemUI::SetThumbnail(const Picture& picture) {
    platform::ui::Image* image = _image.Get();
    if (!image) return;
    image->SetSprite(platform::Sprite::Whole(picture ? picture : platform::ui::Graphic::Black(), {0.5f, 0.5f}, 1));
    image->SetPreserveAspect(picture != nullptr);
}

void SeasonItemUI::SetSelected(bool selected) {
    selected_ = selected;
    if (platform::SceneObject* frame = _selectionRect.Get()) frame->SetActive(selected);
}

void SeasonItemUI::OnClick() {
    if (!selectAction || selected_) return;
    std::function<void()> action = selectAction;  // the action may rebuild the list
    action();
}

// Nullopt and an empty list differ: both remove the old items, but nullopt returns before the
// scroll view is touched, while an empty list switches it off.
void SeasonSelectionUI::SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons) {
    items_.clear();
    // Moves _item under its own root before children are destroyed, so an item placed in one of
    // the two areas survives.
    EnsurePrototype();
    platform::ui::ScrollRect* scroll = _scroll.Get();
    platform::SceneObject* scrollContent = scroll && scroll->content ? &scroll->content->Owner() : nullptr;
    for (platform::SceneObject* parent : {_content.Get(), scrollContent}) {
        if (!parent) continue;
        for (platform::SceneObject* child : parent->Children()) {
            // Destruction waits for the end of the frame, so without this the old items would stay
            // active beside the new ones until then.
            child->SetActive(false);
            child->Destroy();
        }
    }
    if (!seasons) return;
    platform::SceneObject* parent = _content.Get();
    if (seasons->size() > 3) {
        // Four seasons without a scroll view leave parent null, and no items are built; three
        // would still go into _content.
        parent = scrollContent;
        if (scroll) scroll->Owner().SetActive(true);
        // Called before the items exist, which works because the routine waits for the end of the
        // frame.
        ScrollTo();
    } else if (scroll) {
        scroll->Owner().SetActive(false);
    }
    if (!parent || !_itemLayout) return;
    for (const SeasonInfo& season : *seasons) {
        const platform::ui::LayoutLoadResult made = _itemLayout->Instantiate(parent);
        if (!made.root) continue;  // the loader logged why
        SeasonItemUI* item = SeasonItemUI::Attach(*made.root);
        item->SetTitle(season.title);
        item->SetThumbnail(season.thumbnail);
        item->selectAction = season.action;
        items_.emplace_back(season.id, item);
    }
    // New items start unselected, so the remembered id is applied again. The argument is a copy,
    // so moving it back into current_ is harmless.
    SetCurrent(current_);
}

// Nullopt unmarks every item. An id that matches none also marks none, but it is kept and applied
// when a later list contains it.
void SeasonSelectionUI::SetCurrent(std::optional<std::string> id) {
    current_ = std::move(id);
    for (const auto& [season, item] : items_) {
        if (SeasonItemUI* live = item.Get()) live->SetSelected(current_ && season == *current_);
    }
}

void SeasonSelectionUI::SetClosable(bool closable) {
    closable_ = closable;
    if (platform::SceneObject* close = _closeBtn.Get()) close->SetActive(closable);
}

void SeasonSelectionUI::SetBackVisible(bool visible) {
    if (platform::SceneObject* back = _backBtn.Get()) back->SetActive(visible);
}

void SeasonSelectionUI::SetVisible(bool visible) {
    visible_ = visible;
    Owner().SetActive(visible);
}

void SeasonSelectionUI::ScrollTo() {
    // No routine is started on an inactive panel; OnEnable calls this again when the panel is
    // switched on.
    if (!Owner().ActiveInHierarchy()) return;
    StartRoutine(ScrollToTopAtEndOfFrame());
}

platform::Routine SeasonSelectionUI::ScrollToTopAtEndOfFrame() {
    co_await platform::EndOfFrame{};
    if (platform::ui::ScrollRect* scroll = _scroll.Get()) scroll->SetVerticalNormalizedPosition(1);
}

// Called from both Start and SetSeasons, as either may come first; the stored root makes later
// calls do nothing.
void SeasonSelectionUI::EnsurePrototype() {
    if (prototypeRoot_) return;
    platform::SceneObject* root = GetWorld().CreateObject("prototype root", Owner().Parent());
    root->SetActive(false);
    prototypeRoot_ = root;
    if (SeasonItemUI* item = _item.Get()) {
        item->Owner().SetParent(root);
        // The item's own switch can be on because its parent is inactive, which keeps it off the
        // screen.
        item->Owner().SetActive(true);
    }
}

void SeasonSelectionUI::Start() {
    EnsurePrototype();
    app::LocalizedText::Bind(_title.Get());
}

// Leaves out items that are gone or waiting for destruction. The pointers are raw, so use them
// before the list is rebuilt.
std::vector<std::pair<std::string, SeasonItemUI*>> SeasonSelectionUI::Items() const {
    std::vector<std::pair<std::string, SeasonItemUI*>> live;
    for (const auto& [season, item] : items_)
        if (SeasonItemUI* i = item.Get(); i && !i->Owner().IsDestroyPending()) live.emplace_back(season, i);
    return live;
}

}  // namespace plotwave::ui
