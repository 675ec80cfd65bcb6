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
#include "ui/LayoutParts.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/dialogs/MenuModalUI.h"

namespace plotwave::ui {
namespace {

using platform::Ref;
using platform::SceneObject;
namespace tk = platform::ui;

constexpr LayoutParts kParts("Dialogs");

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
        m->_caption = kParts.Of<tk::Text>(o, "Caption");
        m->_message = kParts.Of<tk::Text>(o, "Message");
        m->_buttonText = kParts.Of<tk::Text>(o, "Ok/Text");
        kParts.Wire(o, "Ok", m, &ModalMessage::OnOK);
        w.message = m;
    }
    if (auto* c = Widget<ModalConfirm>(layer, "Confirm")) {
        SceneObject& o = c->Owner();
        c->_caption = kParts.Of<tk::Text>(o, "Caption");
        c->_message = kParts.Of<tk::Text>(o, "Message");
        c->_confirmText = kParts.Of<tk::Text>(o, "Ok/Text");
        c->_cancelText = kParts.Of<tk::Text>(o, "Cancel/Text");
        kParts.Wire(o, "Ok", c, &ModalConfirm::OnOK);
        kParts.Wire(o, "Cancel", c, &ModalConfirm::OnCancel);
        w.confirm = c;
    }
    if (auto* i = Widget<ModalInput>(layer, "Input")) {
        SceneObject& o = i->Owner();
        i->_message = kParts.Of<tk::Text>(o, "Message");
        i->_inputField = kParts.Of<tk::InputField>(o, "Field");
        if (i->_inputField && !i->_inputField->textComponent) i->_inputField->textComponent = kParts.Of<tk::Text>(o, "Field/Text");
        i->_buttonText = kParts.Of<tk::Text>(o, "Ok/Text");
        kParts.Wire(o, "Ok", i, &ModalInput::OnOK);
        i->_closeBtn = kParts.Wire(o, "Close", i, &ModalInput::OnClose);
        i->_backBtn = kParts.Wire(o, "Back", i, &ModalInput::OnClose);
        w.input = i;
    }
    if (auto* l = Widget<ModalList>(layer, "List")) {
        SceneObject& o = l->Owner();
        l->_message = kParts.Of<tk::Text>(o, "Message");
        if (SceneObject* box = kParts.Find(o, "Dropdown")) {
            tk::Dropdown* dropdown = box->AddComponent<tk::Dropdown>();
            if (SceneObject* label = box->FindChild("Label")) dropdown->captionText = label->GetComponent<tk::Text>();
            MakeDropdownList(*dropdown);
            l->_dropDown = dropdown;
        }
        l->_buttonText = kParts.Of<tk::Text>(o, "Ok/Text");
        kParts.Wire(o, "Ok", l, &ModalList::OnOK);
        l->_closeBtn = kParts.Wire(o, "Close", l, &ModalList::OnClose);
        l->_backBtn = kParts.Wire(o, "Back", l, &ModalList::OnClose);
        w.list = l;
    }
    auto notEnough = [](ModalNotEnoughRuby& n) {
        SceneObject& o = n.Owner();
        n._message = kParts.Of<tk::Text>(o, "Message");
        n._buttonText = kParts.Of<tk::Text>(o, "Ok/Text");
        kParts.Wire(o, "Ok", &n, &ModalNotEnoughRuby::OnOK);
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
        p->_caption = kParts.Of<tk::Text>(o, "Caption");
        p->_message = kParts.Of<tk::Text>(o, "Message");
        p->_icon = kParts.Of<tk::Graphic>(o, "Icon");
        p->_customIcon = kParts.Of<tk::RawImage>(o, "CustomIcon");
        p->_buttonText = kParts.Of<tk::Text>(o, "Ok/Text");
        kParts.Wire(o, "Ok", p, &ModalPrize::OnOK);
        w.prize = p;
    }
    if (auto* r = Widget<ModalReview>(layer, "Review")) {
        SceneObject& o = r->Owner();
        r->_caption = kParts.Of<tk::Text>(o, "Caption");
        r->_message = kParts.Of<tk::Text>(o, "Message");
        r->_submitText = kParts.Of<tk::Text>(o, "Submit/Text");
        r->_cancelText = kParts.Of<tk::Text>(o, "Cancel/Text");
        if (SceneObject* stars = kParts.Find(o, "Stars")) {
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
        kParts.Wire(o, "Submit", r, &ModalReview::OnOK);
        kParts.Wire(o, "Cancel", r, &ModalReview::OnClose);
        w.review = r;
    }
    if (auto* a = Widget<ModalAd>(layer, "Ad")) {
        SceneObject& o = a->Owner();
        a->_rect = kParts.Of<tk::RectTransform>(o, "Rect");
        a->_image = kParts.Of<tk::RawImage>(o, "Rect/Image");
        kParts.Wire(o, "Rect/Image/Ok", a, &ModalAd::OnOK);
        kParts.Wire(o, "Close", a, &ModalAd::OnClose);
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
