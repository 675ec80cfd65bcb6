#pragma once
// The dialog layer of a screen, built from the layout "Dialogs.json" that the menu, loading and story layouts
// include: the layer object "Dialogs" (its backdrop, inactive while no dialog is open) with one object per dialog
// kind. Layouts hold only toolkit components, so the widget components are attached here and their buttons wired
// to their handlers, by object name:
//
//   Message   Caption Message Ok/Text                  Confirm  Caption Message Ok/Text Cancel/Text
//   Input     Message Field Ok/Text Close Back           List     Message Dropdown Ok/Text Close Back
//   NotEnoughRuby, NotEnoughTicket  Message Ok/Text      Prize    Caption Message Icon CustomIcon Ok/Text
//   Review    Caption Message Stars/* Submit/Text Cancel/Text      Ad  Rect/Image Rect/Image/Ok Close
//
// A missing object is logged as a warning and its part left out; a kind missing altogether has no widget.

#include "platform/core/Ref.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::ui {

class LoadingModalUI;
class MenuModalUI;

struct DialogWidgets {
    platform::Ref<ModalMessage> message;
    platform::Ref<ModalConfirm> confirm;
    platform::Ref<ModalInput> input;
    platform::Ref<ModalList> list;
    platform::Ref<ModalNotEnoughRuby> notEnoughRuby;
    platform::Ref<ModalNotEnoughTicket> notEnoughTicket;
    platform::Ref<ModalPrize> prize;
    platform::Ref<ModalReview> review;
    platform::Ref<ModalAd> ad;
};

// Attaches and wires the widgets of the dialog objects below `layer` (the "Dialogs" object).
DialogWidgets AttachDialogWidgets(platform::SceneObject& layer);
// The menu hub's stack on `layer`, its widgets attached.
MenuModalUI* AttachMenuModalUI(platform::SceneObject& layer);
// The loading scene's stack on `layer`; its picture announcements use the prize widget.
LoadingModalUI* AttachLoadingModalUI(platform::SceneObject& layer);

}  // namespace plotwave::ui
