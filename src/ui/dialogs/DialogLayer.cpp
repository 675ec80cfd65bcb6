#include "ui/dialogs/DialogLayer.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/dialogs/MenuModalUI.h"

namespace plotwave::ui {
namespace {

using platform::Ref;
using platform::SceneObject;
namespace tk = platform::ui;

SceneObject* Part(SceneObject& widget, std::string_view path) {
    SceneObject* part = widget.Find(path);
    if (!part) platform::Log::Warning("Dialogs: '" + widget.Name() + "' has no '" + std::string(path) + "'");
    return part;
}

template <class T>
Ref<T> PartOf(SceneObject& widget, std::string_view path) {
    SceneObject* part = Part(widget, path);
    T* component = part ? part->GetComponent<T>() : nullptr;
    if (part && !component) platform::Log::Warning("Dialogs: '" + widget.Name() + "/" + std::string(path) + "' lacks its component");
    return component;
}

// A button's taps call `handler` on the widget while both exist.
template <class W>
Ref<tk::Button> Wire(SceneObject& widget, std::string_view path, W* owner, void (W::*handler)()) {
    Ref<tk::Button> button = PartOf<tk::Button>(widget, path);
    if (button) {
        button->onClick.AddListener([self = Ref<W>(owner), handler] {
            if (W* w = self.Get()) (w->*handler)();
        });
    }
    return button;
}

template <class W>
W* Widget(SceneObject& layer, std::string_view name) {
    SceneObject* object = layer.FindChild(name);
    if (!object) {
        platform::Log::Warning("Dialogs: the dialog layer has no '" + std::string(name) + "'");
        return nullptr;
    }
    return object->AddComponent<W>();
}

// The open list of a dropdown: one button per option, hanging below the dropdown and drawn over the rest of its
// dialog (the list is the dialog's last child).
void MakeDropdownList(tk::Dropdown& dropdown) {
    static constexpr float kItemHeight = 40;
    dropdown.makeList = [](tk::Dropdown& d) {
        SceneObject* panel = d.Owner().Parent();
        SceneObject* list = d.GetWorld().CreateObject("Options", panel ? panel : &d.Owner());
        const tk::RectTransform& box = tk::RectOf(d.Owner());
        tk::RectTransform& rect = tk::RectOf(*list);
        rect.SetAnchorMin(box.AnchorMin());
        rect.SetAnchorMax(box.AnchorMax());
        rect.SetPivot({0.5f, 1});
        rect.SetAnchoredPosition({box.AnchoredPosition().x, box.AnchoredPosition().y - box.GetRect().height * box.Pivot().y});
        rect.SetSizeDelta({box.GetRect().width, kItemHeight * static_cast<float>(d.options.size())});
        list->AddComponent<tk::Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.95f});
        return list;
    };
    dropdown.makeItem = [](SceneObject& list, int index, const std::string& option) {
        SceneObject* item = list.GetWorld().CreateObject("Option" + std::to_string(index), &list);
        tk::RectTransform& rect = tk::RectOf(*item);
        rect.SetAnchorMin({0, 1});
        rect.SetAnchorMax({1, 1});
        rect.SetPivot({0.5f, 1});
        rect.SetAnchoredPosition({0, -kItemHeight * static_cast<float>(index)});
        rect.SetSizeDelta({0, kItemHeight});
        item->AddComponent<tk::Image>()->SetColor({0.2f, 0.2f, 0.2f, 1});
        SceneObject* label = list.GetWorld().CreateObject("Text", item);
        tk::RectTransform& labelRect = tk::RectOf(*label);
        labelRect.SetAnchorMin({0, 0});
        labelRect.SetAnchorMax({1, 1});
        labelRect.SetSizeDelta({0, 0});
        tk::Text* text = label->AddComponent<tk::Text>();
        text->SetText(option);
        text->raycastTarget = false;
        return item;
    };
}

}  // namespace

DialogWidgets AttachDialogWidgets(SceneObject& layer) {
    DialogWidgets w;
    if (auto* m = Widget<ModalMessage>(layer, "Message")) {
        SceneObject& o = m->Owner();
        m->_caption = PartOf<tk::Text>(o, "Caption");
        m->_message = PartOf<tk::Text>(o, "Message");
        m->_buttonText = PartOf<tk::Text>(o, "Ok/Text");
        Wire(o, "Ok", m, &ModalMessage::OnOK);
        w.message = m;
    }
    if (auto* c = Widget<ModalConfirm>(layer, "Confirm")) {
        SceneObject& o = c->Owner();
        c->_caption = PartOf<tk::Text>(o, "Caption");
        c->_message = PartOf<tk::Text>(o, "Message");
        c->_confirmText = PartOf<tk::Text>(o, "Ok/Text");
        c->_cancelText = PartOf<tk::Text>(o, "Cancel/Text");
        Wire(o, "Ok", c, &ModalConfirm::OnOK);
        Wire(o, "Cancel", c, &ModalConfirm::OnCancel);
        w.confirm = c;
    }
    if (auto* i = Widget<ModalInput>(layer, "Input")) {
        SceneObject& o = i->Owner();
        i->_message = PartOf<tk::Text>(o, "Message");
        i->_inputField = PartOf<tk::InputField>(o, "Field");
        if (i->_inputField && !i->_inputField->textComponent) i->_inputField->textComponent = PartOf<tk::Text>(o, "Field/Text");
        i->_buttonText = PartOf<tk::Text>(o, "Ok/Text");
        Wire(o, "Ok", i, &ModalInput::OnOK);
        i->_closeBtn = Wire(o, "Close", i, &ModalInput::OnClose);
        i->_backBtn = Wire(o, "Back", i, &ModalInput::OnClose);
        w.input = i;
    }
    if (auto* l = Widget<ModalList>(layer, "List")) {
        SceneObject& o = l->Owner();
        l->_message = PartOf<tk::Text>(o, "Message");
        if (SceneObject* box = Part(o, "Dropdown")) {
            tk::Dropdown* dropdown = box->AddComponent<tk::Dropdown>();
            if (SceneObject* label = box->FindChild("Label")) dropdown->captionText = label->GetComponent<tk::Text>();
            MakeDropdownList(*dropdown);
            l->_dropDown = dropdown;
        }
        l->_buttonText = PartOf<tk::Text>(o, "Ok/Text");
        Wire(o, "Ok", l, &ModalList::OnOK);
        l->_closeBtn = Wire(o, "Close", l, &ModalList::OnClose);
        l->_backBtn = Wire(o, "Back", l, &ModalList::OnClose);
        w.list = l;
    }
    auto notEnough = [](ModalNotEnoughRuby& n) {
        SceneObject& o = n.Owner();
        n._message = PartOf<tk::Text>(o, "Message");
        n._buttonText = PartOf<tk::Text>(o, "Ok/Text");
        Wire(o, "Ok", &n, &ModalNotEnoughRuby::OnOK);
    };
    if (auto* r = Widget<ModalNotEnoughRuby>(layer, "NotEnoughRuby")) {
        notEnough(*r);
        w.notEnoughRuby = r;
    }
    if (auto* t = Widget<ModalNotEnoughTicket>(layer, "NotEnoughTicket")) {
        notEnough(*t);
        w.notEnoughTicket = t;
    }
    if (auto* p = Widget<ModalPrize>(layer, "Prize")) {
        SceneObject& o = p->Owner();
        p->_caption = PartOf<tk::Text>(o, "Caption");
        p->_message = PartOf<tk::Text>(o, "Message");
        p->_icon = PartOf<tk::Graphic>(o, "Icon");
        p->_customIcon = PartOf<tk::RawImage>(o, "CustomIcon");
        p->_buttonText = PartOf<tk::Text>(o, "Ok/Text");
        Wire(o, "Ok", p, &ModalPrize::OnOK);
        w.prize = p;
    }
    if (auto* r = Widget<ModalReview>(layer, "Review")) {
        SceneObject& o = r->Owner();
        r->_caption = PartOf<tk::Text>(o, "Caption");
        r->_message = PartOf<tk::Text>(o, "Message");
        r->_submitText = PartOf<tk::Text>(o, "Submit/Text");
        r->_cancelText = PartOf<tk::Text>(o, "Cancel/Text");
        if (SceneObject* stars = Part(o, "Stars")) {
            for (SceneObject* star : stars->Children()) {
                tk::Toggle* toggle = star->GetComponent<tk::Toggle>();
                if (!toggle) continue;
                // An included layout cannot name its own objects in references: the check mark is wired here.
                if (!toggle->graphic) {
                    if (SceneObject* check = star->FindChild("Check")) toggle->graphic = check->GetComponent<tk::Graphic>();
                }
                r->_stars.emplace_back(toggle);
            }
        }
        Wire(o, "Submit", r, &ModalReview::OnOK);
        Wire(o, "Cancel", r, &ModalReview::OnClose);
        w.review = r;
    }
    if (auto* a = Widget<ModalAd>(layer, "Ad")) {
        SceneObject& o = a->Owner();
        a->_rect = PartOf<tk::RectTransform>(o, "Rect");
        a->_image = PartOf<tk::RawImage>(o, "Rect/Image");
        Wire(o, "Rect/Image/Ok", a, &ModalAd::OnOK);
        Wire(o, "Close", a, &ModalAd::OnClose);
        w.ad = a;
    }
    return w;
}

MenuModalUI* AttachMenuModalUI(SceneObject& layer) {
    const DialogWidgets w = AttachDialogWidgets(layer);
    auto* menu = layer.AddComponent<MenuModalUI>();
    menu->_messagePrefab = w.message;
    menu->_list = w.list;
    menu->_input = w.input;
    menu->_prizeRuby = w.prize;
    menu->_notEnoughRuby = w.notEnoughRuby;
    menu->_notEnoughTicket = w.notEnoughTicket;
    menu->_review = w.review;
    menu->_confirm = w.confirm;
    menu->_ad = w.ad;
    return menu;
}

LoadingModalUI* AttachLoadingModalUI(SceneObject& layer) {
    const DialogWidgets w = AttachDialogWidgets(layer);
    auto* loading = layer.AddComponent<LoadingModalUI>();
    loading->_messagePrefab = w.message;
    loading->_list = w.list;
    loading->_announcement = w.prize;
    return loading;
}

}  // namespace plotwave::ui
