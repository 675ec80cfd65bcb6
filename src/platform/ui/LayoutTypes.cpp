// The toolkit's component types as layouts name them, one table each; the registry; the pictures folder.
//
//   tables      one function per group of related types, each field once
//   registry    LayoutTypes::Add / Find
//   pictures    LayoutPictures::Find

#include <set>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/PngFile.h"
#include "platform/render/Shader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutFields.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"
#include "platform/ui/UiParticleEffect.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

using Fields = std::vector<LayoutField>;
using K = FieldKind;
using V = FieldValue;

// Takes `a` by value and grows that copy, so the shared fields come first and the type's own
// follow. It does not look for a name that stands in both lists; the callers have to keep them
// apart.
Fields Join(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- tables ---------------------------------------------------------------------------------------------------

template <class T>
Fields GraphicFields() {
    // The shared table is a template so that its setters are bound to the concrete type. T has to
    // offer SetColor and a raycastTarget member; the colour goes through the setter, the flag is
    // written directly.
    return {FieldOf<T>("color", K::Color, [](T& g, const V& v) { g.SetColor(v.color); }),
            FieldOf<T>("raycastTarget", K::Bool, [](T& g, const V& v) { g.raycastTarget = v.flag; })};
}

template <class T>
Fields SelectableFields() {
    // Shared by Button, Toggle, Slider, InputField, Dropdown and Scrollbar; a field added here
    // becomes a field of all six, so its name must not clash with one in their own lists.
    return {FieldOf<T>("interactable", K::Bool, [](T& s, const V& v) { s.interactable = v.flag; })};
}

template <class T>
Fields GroupFields() {
    // Padding borrows the rect value only to carry four numbers: x 10, y 20, width 4, height 6
    // become left 10, right 20, top 4, bottom 6, not a position and a size. For childAlignment the
    // choice is cast straight to TextAnchor, so the names have to stay in the order of the
    // enumerators; reordering either side alone would silently align children elsewhere.
    return {FieldOf<T>("spacing", K::Number, [](T& g, const V& v) { g.spacing = v.number; }),
            // left, right, top, bottom
            FieldOf<T>("padding", K::Rect,
                       [](T& g, const V& v) { g.padding = {v.rect.x, v.rect.y, v.rect.width, v.rect.height}; }),
            FieldOf<T>("childAlignment", K::Choice,
                       [](T& g, const V& v) { g.childAlignment = static_cast<TextAnchor>(v.choice); },
                       {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                        "LowerLeft", "LowerCenter", "LowerRight"}),
            FieldOf<T>("childControlWidth", K::Bool, [](T& g, const V& v) { g.childControlWidth = v.flag; }),
            FieldOf<T>("childControlHeight", K::Bool, [](T& g, const V& v) { g.childControlHeight = v.flag; }),
            FieldOf<T>("childForceExpandWidth", K::Bool, [](T& g, const V& v) { g.childForceExpandWidth = v.flag; }),
            FieldOf<T>("childForceExpandHeight", K::Bool,
                       [](T& g, const V& v) { g.childForceExpandHeight = v.flag; })};
}

void AddCanvasTypes(std::deque<ComponentType>& t) {
    // Layout numbers arrive as floating point, and the cast drops the fraction: a sortingOrder of
    // 5.9 becomes 5. The renderMode names must keep the order of the RenderMode enumerators,
    // because the choice is cast without a lookup.
    t.push_back({"Canvas", Adder<Canvas>(),
                 {FieldOf<Canvas>("sortingOrder", K::Number,
                                  [](Canvas& c, const V& v) { c.SetSortingOrder(static_cast<int>(v.number)); }),
                  // The camera of a camera-space canvas is set by code (it is not part of a layout).
                  FieldOf<Canvas>("renderMode", K::Choice,
                                  [](Canvas& c, const V& v) { c.SetRenderMode(static_cast<RenderMode>(v.choice)); },
                                  {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"}),
                  FieldOf<Canvas>("worldSpace", K::Bool, [](Canvas& c, const V& v) {
                      // Writes the same mode as renderMode, so if a layout gives both, the one
                      // applied later stands. False is a value of its own here: it sets
                      // ScreenSpaceOverlay and does not leave the mode as it was.
                      c.SetRenderMode(v.flag ? RenderMode::WorldSpace : RenderMode::ScreenSpaceOverlay);
                  })}});
    t.push_back({"CanvasScaler", Adder<CanvasScaler>(),
                 {FieldOf<CanvasScaler>("uiScaleMode", K::Choice,
                                        [](CanvasScaler& s, const V& v) {
                                            // Cast without a lookup: the three names below have to
                                            // follow the order of CanvasScaler::ScaleMode.
                                            s.uiScaleMode = static_cast<CanvasScaler::ScaleMode>(v.choice);
                                        },
                                        {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"}),
                  FieldOf<CanvasScaler>("scaleWithScreenSize", K::Bool,
                                        [](CanvasScaler& s, const V& v) {
                                            // Unlike worldSpace of the canvas, false changes
                                            // nothing here, so it does not undo a mode that
                                            // uiScaleMode has set.
                                            if (v.flag) s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
                                        }),
                  FieldOf<CanvasScaler>("scaleFactor", K::Number, [](CanvasScaler& s, const V& v) { s.scaleFactor = v.number; }),
                  FieldOf<CanvasScaler>("referenceResolution", K::Vector2,
                                        [](CanvasScaler& s, const V& v) { s.referenceResolution = v.vector; }),
                  FieldOf<CanvasScaler>("screenMatchMode", K::Choice,
                                        [](CanvasScaler& s, const V& v) {
                                            // The same rule as for uiScaleMode: the names below
                                            // and the ScreenMatchMode enumerators share one order.
                                            s.screenMatchMode = static_cast<CanvasScaler::ScreenMatchMode>(v.choice);
                                        },
                                        {"MatchWidthOrHeight", "Expand", "Shrink"}),
                  FieldOf<CanvasScaler>("matchWidthOrHeight", K::Number,
                                        [](CanvasScaler& s, const V& v) { s.matchWidthOrHeight = v.number; }),
                  FieldOf<CanvasScaler>("referencePixelsPerUnit", K::Number,
                                        [](CanvasScaler& s, const V& v) { s.referencePixelsPerUnit = v.number; })}});
    // An empty field list still lets a layout add the component; a field given for it is refused
    // as unknown.
    t.push_back({"GraphicRaycaster", Adder<GraphicRaycaster>(), {}});
    t.push_back({"EventSystem", Adder<EventSystem>(), {}});
}

void AddGraphicTypes(std::deque<ComponentType>& t) {
    // The sprite is the whole picture; its pivot and pixels per unit may come before or after it.
    t.push_back({"Image", Adder<Image>(),
                 Join(GraphicFields<Image>(),
                      {FieldOf<Image>("sprite", K::Picture,
                                      [](Image& i, const V& v) {
                                          // Changes a copy of the current sprite and puts it back
                                          // whole. Starting from the current one, not from a new
                                          // Sprite, is what keeps a pivot or pixels per unit
                                          // applied earlier.
                                          Sprite sprite = i.GetSprite();
                                          sprite.texture = v.picture;
                                          // The rect is in pixels of the picture: a 64 by 32
                                          // picture gives {0, 0, 64, 32}. The picture must not be
                                          // null here; the loader refuses one that cannot be read.
                                          sprite.rect = {0, 0, static_cast<float>(v.picture->Width()),
                                                         static_cast<float>(v.picture->Height())};
                                          i.SetSprite(std::move(sprite));
                                      }),
                       FieldOf<Image>("pixelsPerUnit", K::Number,
                                      [](Image& i, const V& v) {
                                          // Written as a negated comparison so that NaN is refused
                                          // along with zero and negative numbers; `v.number <= 0`
                                          // would let NaN through. Returning false tells the
                                          // caller that the value was not accepted, and the sprite
                                          // stays as it was.
                                          if (!(v.number > 0)) return false;
                                          Sprite sprite = i.GetSprite();
                                          sprite.pixelsPerUnit = v.number;
                                          i.SetSprite(std::move(sprite));
                                          return true;
                                      }),
                       FieldOf<Image>("spritePivot", K::Vector2,
                                      [](Image& i, const V& v) {
                                          // The same copy and put back as for the sprite field, so
                                          // only the pivot changes. The value is not limited to
                                          // 0..1; a pivot outside the picture is stored as given.
                                          Sprite sprite = i.GetSprite();
                                          sprite.pivot = v.vector;
                                          i.SetSprite(std::move(sprite));
                                      }),
                       FieldOf<Image>("preserveAspect", K::Bool, [](Image& i, const V& v) { i.SetPreserveAspect(v.flag); })})});
    t.push_back({"RawImage", Adder<RawImage>(),
                 Join(GraphicFields<RawImage>(),
                      {FieldOf<RawImage>("texture", K::Picture, [](RawImage& i, const V& v) { i.SetTexture(v.picture); }),
                       FieldOf<RawImage>("uvRect", K::Rect, [](RawImage& i, const V& v) {
                           // uvRect is a plain member, so the assignment alone tells the graphic
                           // nothing. The vertices are marked dirty afterwards so that the new
                           // coordinates are taken up.
                           i.uvRect = v.rect;
                           i.SetVerticesDirty();
                       })})});
    // Only colour and text go through setters; the other fields are plain writes to members, made
    // while the layout's tree is still inactive. The fontStyle and horizontalOverflow names have
    // to match the order of their enums. minSize and maxSize are stored as given and are not
    // compared with each other.
    t.push_back({"Text", Adder<Text>(),
                 Join(GraphicFields<Text>(),
                      {FieldOf<Text>("text", K::Text, [](Text& x, const V& v) { x.SetText(v.text); }),
                       // The localisation key; the app's text service fills the text from it.
                       FieldOf<Text>("key", K::Text, [](Text& x, const V& v) { x.localizationKey = v.text; }),
                       FieldOf<Text>("fontSize", K::Number, [](Text& x, const V& v) { x.fontSize = v.number; }),
                       FieldOf<Text>("fontStyle", K::Choice,
                                     [](Text& x, const V& v) { x.fontStyle = static_cast<FontStyle>(v.choice); },
                                     {"Normal", "Bold", "Italic", "BoldItalic"}),
                       FieldOf<Text>("lineSpacing", K::Number, [](Text& x, const V& v) { x.lineSpacing = v.number; }),
                       FieldOf<Text>("horizontalOverflow", K::Choice,
                                     [](Text& x, const V& v) { x.horizontalOverflow = static_cast<Text::Overflow>(v.choice); },
                                     {"Wrap", "Overflow"}),
                       FieldOf<Text>("richText", K::Bool, [](Text& x, const V& v) { x.richText = v.flag; }),
                       FieldOf<Text>("bestFit", K::Bool, [](Text& x, const V& v) { x.resizeTextForBestFit = v.flag; }),
                       FieldOf<Text>("minSize", K::Number, [](Text& x, const V& v) { x.resizeTextMinSize = v.number; }),
                       FieldOf<Text>("maxSize", K::Number, [](Text& x, const V& v) { x.resizeTextMaxSize = v.number; })})});
    t.push_back({"UiParticleEffect", Adder<UiParticleEffect>(),
                 Join(GraphicFields<UiParticleEffect>(),
                      {FieldOf<UiParticleEffect>("duration", K::Number, [](UiParticleEffect& e, const V& v) { e.duration = v.number; }),
                       FieldOf<UiParticleEffect>("destroyOnFinish", K::Bool,
                                                 [](UiParticleEffect& e, const V& v) { e.destroyOnFinish = v.flag; }),
                       FieldOf<UiParticleEffect>("playOnStart", K::Bool, [](UiParticleEffect& e, const V& v) { e.playOnStart = v.flag; }),
                       FieldOf<UiParticleEffect>("particleCount", K::Number,
                                                 [](UiParticleEffect& e, const V& v) {
                                                     // Zero, negative numbers and NaN all give 0, since
                                                     // the comparison fails for each; a fraction is cut
                                                     // off, so 12.7 gives 12 and 0.5 gives 0.
                                                     e.particleCount = v.number > 0 ? static_cast<int>(v.number) : 0;
                                                 }),
                       FieldOf<UiParticleEffect>("speed", K::Number, [](UiParticleEffect& e, const V& v) { e.speed = v.number; }),
                       FieldOf<UiParticleEffect>("particleSize", K::Number,
                                                 [](UiParticleEffect& e, const V& v) { e.particleSize = v.number; })})});
}

// A template clone's root, or null (the loader logged why).
SceneObject* CloneOf(const Ref<SceneObject>& templateObject, SceneObject* parent) {
    // The reference may have lost its object by the time a clone is wanted, as this runs long
    // after loading. Then nothing is built and the caller gets null, the same answer as for a
    // refused clone.
    SceneObject* source = templateObject.Get();
    return source ? InstantiateTemplate(*source, parent).root : nullptr;
}

// Path fields naming a template need one (a plain object is refused like a missing component).
bool IsTemplate(const SceneObject* object) { return object && object->GetComponent<LayoutTemplateSource>(); }

// Two kinds of setter meet here. Most store a value or a component pointer at once, while the
// layout is built; the template fields store a function that runs later and clones. Such a
// function must capture a Ref and not the bare target pointer, because the template may be gone
// when it is called.
void AddWidgetTypes(std::deque<ComponentType>& t) {
    t.push_back({"Button", Adder<Button>(), SelectableFields<Button>()});
    t.push_back({"ToggleGroup", Adder<ToggleGroup>(),
                 {FieldOf<ToggleGroup>("allowSwitchOff", K::Bool, [](ToggleGroup& g, const V& v) { g.allowSwitchOff = v.flag; })}});
    // isOn is set without notifying, so loading a layout does not look like a click to listeners.
    // The group goes through SetGroup, whereas the graphic is just a pointer.
    t.push_back({"Toggle", Adder<Toggle>(),
                 Join(SelectableFields<Toggle>(),
                      {FieldOf<Toggle>("isOn", K::Bool, [](Toggle& g, const V& v) { g.SetIsOnWithoutNotify(v.flag); }),
                       ReferenceTo<Toggle, ToggleGroup>("group", [](Toggle& toggle, ToggleGroup& g) { toggle.SetGroup(&g); }),
                       ReferenceTo<Toggle, Graphic>("graphic", [](Toggle& toggle, Graphic& g) { toggle.graphic = &g; })})});
    // The range has one setter for both ends, so each field passes the other end back unchanged.
    // Starting from 0..1, minValue -5 gives -5..1 and maxValue 5 then gives -5..5. The value is
    // set without notifying, and the direction names must keep the order of Slider::Direction.
    t.push_back({"Slider", Adder<Slider>(),
                 Join(SelectableFields<Slider>(),
                      {FieldOf<Slider>("minValue", K::Number, [](Slider& s, const V& v) { s.SetRange(v.number, s.MaxValue()); }),
                       FieldOf<Slider>("maxValue", K::Number, [](Slider& s, const V& v) { s.SetRange(s.MinValue(), v.number); }),
                       FieldOf<Slider>("wholeNumbers", K::Bool, [](Slider& s, const V& v) { s.SetWholeNumbers(v.flag); }),
                       FieldOf<Slider>("value", K::Number, [](Slider& s, const V& v) { s.SetValueWithoutNotify(v.number); }),
                       FieldOf<Slider>("direction", K::Choice,
                                       [](Slider& s, const V& v) { s.direction = static_cast<Slider::Direction>(v.choice); },
                                       {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}),
                       ReferenceTo<Slider, RectTransform>("fillRect", [](Slider& s, RectTransform& r) { s.fillRect = &r; }),
                       ReferenceTo<Slider, RectTransform>("handleRect", [](Slider& s, RectTransform& r) { s.handleRect = &r; })})});
    t.push_back({"InputField", Adder<InputField>(),
                 Join(SelectableFields<InputField>(),
                      {ReferenceTo<InputField, Text>("textComponent", [](InputField& f, Text& x) { f.textComponent = &x; }),
                       ReferenceTo<InputField, Graphic>("placeholder", [](InputField& f, Graphic& g) { f.placeholder = &g; }),
                       FieldOf<InputField>("characterLimit", K::Number,
                                           [](InputField& f, const V& v) {
                                               // The test comes before the cast because converting
                                               // a negative floating-point number to an unsigned
                                               // type is undefined in C++. Negative numbers and NaN
                                               // become 0, and 8.9 becomes 8.
                                               f.characterLimit = v.number > 0 ? static_cast<size_t>(v.number) : 0;
                                           }),
                       FieldOf<InputField>("text", K::Text, [](InputField& f, const V& v) { f.SetTextWithoutNotify(v.text); })})});
    // A dropdown opens by cloning its list template beside it (a plain "(list)" child without one) and an item
    // template per option, whose first text shows the option.
    t.push_back({"Dropdown", Adder<Dropdown>(),
                 Join(SelectableFields<Dropdown>(),
                      {FieldOf<Dropdown>("options", K::Texts, [](Dropdown& d, const V& v) { d.options = v.texts; }),
                       FieldOf<Dropdown>("value", K::Number,
                                         [](Dropdown& d, const V& v) { d.SetValueWithoutNotify(static_cast<int>(v.number)); }),
                       ReferenceTo<Dropdown, Text>("captionText", [](Dropdown& d, Text& x) { d.captionText = &x; }),
                       FieldOf<Dropdown>("listTemplate", K::Path,
                                         [](Dropdown& d, const V& v) {
                                             // A target that is null or has no
                                             // LayoutTemplateSource is refused before makeList is
                                             // touched, so an earlier makeList survives.
                                             if (!IsTemplate(v.target)) return false;
                                             // Runs each time a list is wanted, not now. The
                                             // Dropdown argument is not needed, because the place
                                             // for the list is read from the template.
                                             d.makeList = [source = Ref<SceneObject>(v.target)](Dropdown&) {
                                                 SceneObject* s = source.Get();
                                                 // The parent is looked up at the time of the call,
                                                 // so the list appears beside the template even if
                                                 // the template has been moved since loading.
                                                 return s ? CloneOf(source, s->Parent()) : nullptr;
                                             };
                                             return true;
                                         }),
                       FieldOf<Dropdown>("itemTemplate", K::Path, [](Dropdown& d, const V& v) {
                           // Checked first, so a refused item template leaves both makeList and
                           // makeItem as they were.
                           if (!IsTemplate(v.target)) return false;
                           // The plain list is only a fallback, and both field orders give the
                           // same result: if listTemplate came first, its makeList is kept; if it
                           // comes later, it overwrites this one. Without the test, an
                           // itemTemplate applied second would throw the list template away.
                           if (!d.makeList)
                               d.makeList = [](Dropdown& self) { return World::Current().CreateObject("(list)", &self.Owner()); };
                           // The unnamed int parameter is not used: an item depends only on the
                           // option's text. The template is held by Ref for the same reason as in
                           // makeList.
                           d.makeItem = [source = Ref<SceneObject>(v.target)](SceneObject& list, int, const std::string& option) {
                               SceneObject* item = CloneOf(source, &list);
                               // The clone can fail, and its texts are searched only if it exists;
                               // null is passed on to the caller.
                               if (item) {
                                   const std::vector<Text*> texts = FindTexts(*item);
                                   // Only the first text found takes the option. With a label
                                   // followed by a hint, the hint keeps its template text; an item
                                   // without texts is returned all the same, just without the
                                   // option shown.
                                   if (!texts.empty()) texts.front()->SetText(option);
                               }
                               return item;
                           };
                           return true;
                       })})});
    t.push_back({"ScrollRect", Adder<ScrollRect>(),
                 {ReferenceTo<ScrollRect, RectTransform>("content", [](ScrollRect& s, RectTransform& r) { s.content = &r; }),
                  ReferenceTo<ScrollRect, RectTransform>("viewport", [](ScrollRect& s, RectTransform& r) { s.viewport = &r; }),
                  ReferenceTo<ScrollRect, Scrollbar>("verticalScrollbar", [](ScrollRect& s, Scrollbar& b) { s.verticalScrollbar = &b; }),
                  FieldOf<ScrollRect>("horizontal", K::Bool, [](ScrollRect& s, const V& v) { s.horizontal = v.flag; }),
                  FieldOf<ScrollRect>("vertical", K::Bool, [](ScrollRect& s, const V& v) { s.vertical = v.flag; }),
                  FieldOf<ScrollRect>("scrollSensitivity", K::Number,
                                      [](ScrollRect& s, const V& v) { s.scrollSensitivity = v.number; })}});
    // As with Slider, the value is set without notifying, so nothing that listens to the bar
    // reacts while the layout is being built.
    t.push_back({"Scrollbar", Adder<Scrollbar>(),
                 Join(SelectableFields<Scrollbar>(),
                      {ReferenceTo<Scrollbar, RectTransform>("handleRect", [](Scrollbar& b, RectTransform& r) { b.handleRect = &r; }),
                       FieldOf<Scrollbar>("size", K::Number, [](Scrollbar& b, const V& v) { b.SetSize(v.number); }),
                       FieldOf<Scrollbar>("value", K::Number, [](Scrollbar& b, const V& v) { b.SetValueWithoutNotify(v.number); })})});
    // Lines are clones of the item template under the scroll content; code still binds them.
    t.push_back({"RecyclingList", Adder<RecyclingList>(),
                 {FieldOf<RecyclingList>("itemHeight", K::Number, [](RecyclingList& l, const V& v) { l.itemHeight = v.number; }),
                  FieldOf<RecyclingList>("spacing", K::Number, [](RecyclingList& l, const V& v) { l.spacing = v.number; }),
                  FieldOf<RecyclingList>("itemTemplate", K::Path, [](RecyclingList& l, const V& v) {
                      // Refused before makeItem is replaced, as for the dropdown's templates.
                      if (!IsTemplate(v.target)) return false;
                      // Called later with the content object that the new line goes under, so
                      // unlike the dropdown's list the clone does not depend on where the template
                      // sits. It returns null if the template is gone or the clone is refused.
                      l.makeItem = [source = Ref<SceneObject>(v.target)](SceneObject& content) {
                          return CloneOf(source, &content);
                      };
                      return true;
                  })}});
}

void AddLayoutTypes(std::deque<ComponentType>& t) {
    // Both groups take their whole table from GroupFields, so a field meant for only one direction
    // has to be joined on here, not added there.
    t.push_back({"HorizontalLayoutGroup", Adder<HorizontalLayoutGroup>(), GroupFields<HorizontalLayoutGroup>()});
    t.push_back({"VerticalLayoutGroup", Adder<VerticalLayoutGroup>(), GroupFields<VerticalLayoutGroup>()});
    t.push_back({"ContentSizeFitter", Adder<ContentSizeFitter>(),
                 {FieldOf<ContentSizeFitter>("fitWidth", K::Bool, [](ContentSizeFitter& f, const V& v) {
                      // A layout can choose between just two modes: true is PreferredSize and
                      // false is Unconstrained. False is written too, so it overrides a mode set
                      // before.
                      f.horizontalFit = v.flag ? ContentSizeFitter::FitMode::PreferredSize : ContentSizeFitter::FitMode::Unconstrained;
                  }),
                  FieldOf<ContentSizeFitter>("fitHeight", K::Bool, [](ContentSizeFitter& f, const V& v) {
                      f.verticalFit = v.flag ? ContentSizeFitter::FitMode::PreferredSize : ContentSizeFitter::FitMode::Unconstrained;
                  })}});
    // The six sizes are stored as given, with no check for negative numbers and no comparison of
    // minimum with preferred.
    t.push_back({"LayoutElement", Adder<LayoutElement>(),
                 {FieldOf<LayoutElement>("minWidth", K::Number, [](LayoutElement& e, const V& v) { e.minWidth = v.number; }),
                  FieldOf<LayoutElement>("minHeight", K::Number, [](LayoutElement& e, const V& v) { e.minHeight = v.number; }),
                  FieldOf<LayoutElement>("preferredWidth", K::Number, [](LayoutElement& e, const V& v) { e.preferredWidth = v.number; }),
                  FieldOf<LayoutElement>("preferredHeight", K::Number,
                                         [](LayoutElement& e, const V& v) { e.preferredHeight = v.number; }),
                  FieldOf<LayoutElement>("flexibleWidth", K::Number, [](LayoutElement& e, const V& v) { e.flexibleWidth = v.number; }),
                  FieldOf<LayoutElement>("flexibleHeight", K::Number, [](LayoutElement& e, const V& v) { e.flexibleHeight = v.number; }),
                  FieldOf<LayoutElement>("ignoreLayout", K::Bool, [](LayoutElement& e, const V& v) { e.ignoreLayout = v.flag; })}});
}

}  // namespace

// --- registry -------------------------------------------------------------------------------------------------

LayoutTypes::LayoutTypes() {
    // The built-in tables go straight into the deque and skip the checks in Add, so a repeated
    // name, a missing setter or an empty choice list in them is not reported. They are in place
    // before any Add, which is why a type added later cannot take a built-in name.
    AddCanvasTypes(types_);
    AddGraphicTypes(types_);
    AddWidgetTypes(types_);
    AddLayoutTypes(types_);
}

// All checks run before the type is stored, so a refusal leaves the registry unchanged. The type
// is taken by value, which lets the last step move it in.
bool LayoutTypes::Add(ComponentType type) {
    // Logs the reason and returns false, so each check can refuse in one statement. It reads
    // type.name by reference and therefore must not be called once the type has been moved away.
    const auto refuse = [&](const std::string& why) {
        Log::Error("UI: the layout type '" + type.name + "' was not registered: " + why);
        return false;
    };
    if (type.name.empty()) return refuse("it has no name");
    // Find stops at the first match, so a second type of the same name could never be reached.
    if (Find(type.name)) return refuse("the name is taken");
    if (!type.add) return refuse("it has no adder");
    // The views point into the names held by `type`, which stays in place until the loop is done;
    // this avoids copying each name.
    std::set<std::string_view> names;
    for (const LayoutField& field : type.fields) {
        // insert reports false for a name already seen: with fields "size", "value", "size" the
        // third one causes the refusal.
        if (!names.insert(field.name).second) return refuse("two fields are named '" + field.name + "'");
        if (!field.set) return refuse("the field '" + field.name + "' has no setter");
        // Without names to choose from, no value in a layout could ever match the field.
        if (field.kind == FieldKind::Choice && field.choices.empty())
            return refuse("the field '" + field.name + "' has no choices");
    }
    // Adding at the end of a deque does not move its elements, so pointers that Find handed out
    // earlier stay valid. A vector would break them when it grows.
    types_.push_back(std::move(type));
    return true;
}

// Compares names exactly, so "image" does not find "Image". The result points into the registry,
// which keeps ownership; null means the name is unknown.
const ComponentType* LayoutTypes::Find(std::string_view name) const {
    for (const ComponentType& type : types_)
        if (type.name == name) return &type;
    return nullptr;
}

// --- pictures -------------------------------------------------------------------------------------------------

std::shared_ptr<LayoutPictures> LayoutPictures::MakeCurrent() {
    // Every call makes a separate object, and textures are shared only among users of the same
    // one. Picture names are relative to the assets folder, so "ui/ok.png" is looked for in its ui
    // subfolder.
    return std::make_shared<LayoutPictures>(ShaderCatalogue::AssetsFolder());
}

// Returns the shared texture, or null with a reason in `error`. On success `error` is left as the
// caller passed it, so the pointer is what tells the outcome.
std::shared_ptr<Texture2D> LayoutPictures::Find(std::string_view name, std::string& error) {
    // A name that has loaded once is answered here without touching the disk, so a picture file
    // changed later is not seen by this object.
    if (auto found = loaded_.find(name); found != loaded_.end()) return found->second;
    const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    // Joining folder_ with an absolute path would drop folder_ altogether, hence the refusal. The
    // root name test covers forms such as "C:ok.png", which Windows does not count as absolute.
    // The search for ".." looks at the name as written, so "a/../ok.png" is refused although it
    // normalises to "ok.png", and so is a file called "a..b.png".
    if (name.empty() || relative.is_absolute() || relative.has_root_name() || name.find("..") != std::string_view::npos) {
        error = "must name a file in the pictures folder";
        return nullptr;
    }
    RgbaImage image;
    std::string why;
    // A failed read is not remembered: the next request for the same name tries the file again.
    if (!ReadPng(folder_ / relative, image, &why)) {
        error = "cannot be read: " + why;
        return nullptr;
    }
    std::shared_ptr<Texture2D> texture = Texture2D::Create(image.width, image.height, TextureFormat::RGBA32);
    // Creation and upload can each fail, and both end in the same message; a texture without its
    // pixels is never put in the cache.
    if (!texture || !texture->LoadRawTextureData(image.pixels)) {
        error = "cannot be read: not a picture the renderer takes";
        return nullptr;
    }
    // The stem drops folder and extension: "ui/ok.png" is named "ok". Pictures of the same file
    // name in different folders therefore share a texture name.
    texture->SetName(relative.stem().string());
    // The key is the name as written, not the normalised path, to match the lookup at the top.
    // "ui/ok.png" and "ui/./ok.png" thus load the same file into two textures.
    loaded_.emplace(std::string(name), texture);
    return texture;
}

}  // namespace plotwave::platform::ui
