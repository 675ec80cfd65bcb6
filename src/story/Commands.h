#pragma once
// The concrete story commands, by the module that runs them:
//   commands::            Jump, Expression, Condition, Content            (general module)
//   commands::ui::        Text ... AIYesNoChat                            (Content module)
//   commands::transition:: TransitionCommand, Fade ... Shader             (scene transitions)
//   commands::scene::     AddObject ... Video                             (2D scene)
//   commands::qte::       Count, Rythm                                    (QTE module)
//   commands::experimental:: TextBoxLeftMargin
//   commands::audio::     PlayCommand ... StopAllVoices                   (Audio module)
// `easing` members hold an easing curve as its integer value (0 Linear ... 22 Spring).

#include <string>
#include <vector>

#include "story/Command.h"

namespace plotwave::story::commands {

using storage::Text;

struct Jump : Command {
    Text nextID;  // the state or command id to continue at
    PLOTWAVE_RECORD(Jump, Command, "Plotwave.Player.Commands.Jump", PLOTWAVE_FIELD(nextID))
};

struct Expression : Command {
    Text expression;  // an assignment
    PLOTWAVE_RECORD(Expression, Command, "Plotwave.Player.Commands.Expression", PLOTWAVE_FIELD(expression))
};

struct Condition : Command {
    Text condition;
    Text nextID;  // where to go when it holds
    Text elseID;  // where to go otherwise
    PLOTWAVE_RECORD(Condition, Command, "Plotwave.Player.Commands.Condition", PLOTWAVE_FIELD(condition),
                    PLOTWAVE_FIELD(nextID), PLOTWAVE_FIELD(elseID))
};

// One dialogue line, expanded into Text and WaitInput.
struct Content : MetaCommand {
    Text speaker;
    Text text;
    PLOTWAVE_RECORD(Content, MetaCommand, "Plotwave.Player.Commands.Content", PLOTWAVE_FIELD(speaker),
                    PLOTWAVE_FIELD(text))
};

}  // namespace plotwave::story::commands

namespace plotwave::story::commands::ui {

struct Text : Command {
    storage::Text speaker;
    storage::Text text;
    bool disableTyping = false;
    PLOTWAVE_RECORD(Text, Command, "Plotwave.Player.Commands.UI.Text", PLOTWAVE_FIELD(speaker), PLOTWAVE_FIELD(text),
                    PLOTWAVE_FIELD(disableTyping))
};

struct HideText : Command {
    PLOTWAVE_RECORD(HideText, Command, "Plotwave.Player.Commands.UI.HideText")
};

struct WaitInput : InputCommand {
    storage::Text nextID;  // where a tap continues
    PLOTWAVE_RECORD(WaitInput, InputCommand, "Plotwave.Player.Commands.UI.WaitInput", PLOTWAVE_FIELD(nextID))
};

struct Choice : InputCommand {
    storage::Text condition;
    storage::Text nextID;
    storage::Text label;
    // Stored as properties (after the fields, in their own sorted group).
    storage::Text text;        // the caption
    storage::Text purchaseID;  // the id the choice is priced and bought under; filled by the engine when empty
    PLOTWAVE_RECORD(Choice, InputCommand, "Plotwave.Player.Commands.UI.Choice", PLOTWAVE_FIELD(condition),
                    PLOTWAVE_FIELD(nextID), PLOTWAVE_FIELD(label), PLOTWAVE_PROPERTY(text),
                    PLOTWAVE_PROPERTY(purchaseID))
};

struct PremiumChoice : Choice {
    PLOTWAVE_RECORD(PremiumChoice, Choice, "Plotwave.Player.Commands.UI.PremiumChoice")
};

struct Popup : InputCommand {
    storage::Text title;
    storage::Text text;
    PLOTWAVE_RECORD(Popup, InputCommand, "Plotwave.Player.Commands.UI.Popup", PLOTWAVE_FIELD(title),
                    PLOTWAVE_FIELD(text))
};

struct PopupYesNo : InputCommand {
    storage::Text title;
    storage::Text text;
    storage::Text nextYesID;
    storage::Text nextNoID;
    PLOTWAVE_RECORD(PopupYesNo, InputCommand, "Plotwave.Player.Commands.UI.PopupYesNo", PLOTWAVE_FIELD(title),
                    PLOTWAVE_FIELD(text), PLOTWAVE_FIELD(nextYesID), PLOTWAVE_FIELD(nextNoID))
};

struct Banner : InputCommand {
    storage::Text image;
    storage::Text url;
    PLOTWAVE_RECORD(Banner, InputCommand, "Plotwave.Player.Commands.UI.Banner", PLOTWAVE_FIELD(image),
                    PLOTWAVE_FIELD(url))
};

struct ChapterEnd : InputCommand {
    PLOTWAVE_RECORD(ChapterEnd, InputCommand, "Plotwave.Player.Commands.UI.ChapterEnd")
};

struct JumpToChapter : InputCommand {
    storage::Text chapterId;
    PLOTWAVE_RECORD(JumpToChapter, InputCommand, "Plotwave.Player.Commands.UI.JumpToChapter",
                    PLOTWAVE_FIELD(chapterId))
};

struct EpisodeEnd : InputCommand {
    PLOTWAVE_RECORD(EpisodeEnd, InputCommand, "Plotwave.Player.Commands.UI.EpisodeEnd")
};

struct TextArrow : InputCommand {
    struct Kvp : storage::Record {
        storage::Text Key;
        storage::Text Value;
        PLOTWAVE_RECORD(Kvp, storage::Record, "Plotwave.Player.Commands.UI.TextArrow+kvp", PLOTWAVE_FIELD(Key),
                        PLOTWAVE_FIELD(Value))
    };
    storage::List<std::shared_ptr<Kvp>> characters;
    PLOTWAVE_RECORD(TextArrow, InputCommand, "Plotwave.Player.Commands.UI.TextArrow", PLOTWAVE_FIELD(characters))
};

struct AIChat : InputCommand {
    storage::Text text;
    storage::Text profile;
    storage::Text affection;
    storage::Text name;
    storage::Text objectID;
    PLOTWAVE_RECORD(AIChat, InputCommand, "Plotwave.Player.Commands.UI.AIChat", PLOTWAVE_FIELD(text),
                    PLOTWAVE_FIELD(profile), PLOTWAVE_FIELD(affection), PLOTWAVE_FIELD(name),
                    PLOTWAVE_FIELD(objectID))
};

struct AIYesNoChat : AIChat {
    storage::Text response;
    PLOTWAVE_RECORD(AIYesNoChat, AIChat, "Plotwave.Player.Commands.UI.AIYesNoChat", PLOTWAVE_FIELD(response))
};

}  // namespace plotwave::story::commands::ui

namespace plotwave::story::commands::transition {

using storage::Text;

struct TransitionCommand : Command {
    float time = 0;  // seconds
    int32_t easing = 0;
    PLOTWAVE_RECORD(TransitionCommand, Command, "Plotwave.Player.Commands.SceneTransition.TransitionCommand",
                    PLOTWAVE_FIELD(time), PLOTWAVE_FIELD(easing))
};

struct Fade : TransitionCommand {
    float r = 0, g = 0, b = 0;
    PLOTWAVE_RECORD(Fade, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.Fade", PLOTWAVE_FIELD(r),
                    PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b))
};

struct Blend : TransitionCommand {
    PLOTWAVE_RECORD(Blend, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.Blend")
};

struct Mask : TransitionCommand {
    Text maskTexture;
    float soft = 0;
    PLOTWAVE_RECORD(Mask, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.Mask",
                    PLOTWAVE_FIELD(maskTexture), PLOTWAVE_FIELD(soft))
};

struct PageCurl : TransitionCommand {
    PLOTWAVE_RECORD(PageCurl, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.PageCurl")
};

struct WaterDrop : TransitionCommand {
    PLOTWAVE_RECORD(WaterDrop, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.WaterDrop")
};

struct Zoom : TransitionCommand {
    PLOTWAVE_RECORD(Zoom, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.Zoom")
};

struct Shader : TransitionCommand {
    Text name;
    PLOTWAVE_RECORD(Shader, TransitionCommand, "Plotwave.Player.Commands.SceneTransition.Shader", PLOTWAVE_FIELD(name))
};

}  // namespace plotwave::story::commands::transition

namespace plotwave::story::commands::scene {

using storage::Text;

struct AddObject : Command {
    Text objectID;
    Text descriptionID;
    Text condition;
    PLOTWAVE_RECORD(AddObject, Command, "Plotwave.Player.Commands.Scene2D.AddObject", PLOTWAVE_FIELD(objectID),
                    PLOTWAVE_FIELD(descriptionID), PLOTWAVE_FIELD(condition))
};

struct RemoveObject : Command {
    Text objectID;
    PLOTWAVE_RECORD(RemoveObject, Command, "Plotwave.Player.Commands.Scene2D.RemoveObject", PLOTWAVE_FIELD(objectID))
};

struct MoveObject : Command {
    Text objectID;
    float time = 0;
    int32_t easing = 0;
    PLOTWAVE_ABSTRACT_RECORD(MoveObject, Command, "Plotwave.Player.Commands.Scene2D.MoveObject",
                             PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(time), PLOTWAVE_FIELD(easing))
};

struct MoveObjectXY : MoveObject {
    float x = 0, y = 0, scale = 1;
    PLOTWAVE_RECORD(MoveObjectXY, MoveObject, "Plotwave.Player.Commands.Scene2D.MoveObjectXY", PLOTWAVE_FIELD(x),
                    PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale))
};

struct MoveObjectID : MoveObject {
    Text targetID;
    Text anchor;
    PLOTWAVE_RECORD(MoveObjectID, MoveObject, "Plotwave.Player.Commands.Scene2D.MoveObjectID",
                    PLOTWAVE_FIELD(targetID), PLOTWAVE_FIELD(anchor))
};

struct FollowObject : Command {
    Text objectID;
    Text targetID;
    Text anchor;
    float time = 0;
    PLOTWAVE_RECORD(FollowObject, Command, "Plotwave.Player.Commands.Scene2D.FollowObject", PLOTWAVE_FIELD(objectID),
                    PLOTWAVE_FIELD(targetID), PLOTWAVE_FIELD(anchor), PLOTWAVE_FIELD(time))
};

struct AnimateObject : Command {
    Text objectID;
    Text animation;
    float weight = 1;
    int32_t track = 0;
    float time = 0;
    PLOTWAVE_RECORD(AnimateObject, Command, "Plotwave.Player.Commands.Scene2D.AnimateObject",
                    PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(animation), PLOTWAVE_FIELD(weight), PLOTWAVE_FIELD(track),
                    PLOTWAVE_FIELD(time))
};

struct SetObjectVars : Command {
    Text objectID;
    storage::Map<std::string, std::string> variables = storage::Map<std::string, std::string>::Empty();
    PLOTWAVE_RECORD(SetObjectVars, Command, "Plotwave.Player.Commands.Scene2D.SetObjectVars",
                    PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(variables))
};

struct SetObjectColor : Command {
    Text objectID;
    float r = 1, g = 1, b = 1, saturation = 1;
    float time = 0;
    PLOTWAVE_RECORD(SetObjectColor, Command, "Plotwave.Player.Commands.Scene2D.SetObjectColor",
                    PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(r), PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b),
                    PLOTWAVE_FIELD(saturation), PLOTWAVE_FIELD(time))
};

struct FlipObject : Command {
    Text objectID;
    PLOTWAVE_RECORD(FlipObject, Command, "Plotwave.Player.Commands.Scene2D.FlipObject", PLOTWAVE_FIELD(objectID))
};

struct PushObjectFront : Command {
    Text objectID;
    PLOTWAVE_RECORD(PushObjectFront, Command, "Plotwave.Player.Commands.Scene2D.PushObjectFront",
                    PLOTWAVE_FIELD(objectID))
};

enum class ObjectTransitionType : int32_t {
    FadeIn = 0,
    FadeOut = 1,
    Fade = 2,
    Blur = 3,
    Flip = 4,
    PopBottom = 5,
    PopLeft = 6,
    PopRight = 7,
    WipeBottom = 8,
    WipeLeft = 9,
    WipeRight = 10,
};
PLOTWAVE_ENUM(ObjectTransitionType, "Type", {"FadeIn", 0}, {"FadeOut", 1}, {"Fade", 2}, {"Blur", 3}, {"Flip", 4},
              {"PopBottom", 5}, {"PopLeft", 6}, {"PopRight", 7}, {"WipeBottom", 8}, {"WipeLeft", 9},
              {"WipeRight", 10})

struct ObjectTransition : Command, LegacyCommand {
    Text objectID;
    float time = 0;
    ObjectTransitionType type = ObjectTransitionType::Fade;  // the stored enumeration ObjectTransition+Type
    bool outTransition = false;

    // FadeOut becomes Fade with outTransition set; FadeIn becomes Fade; others stay. Returns itself.
    Command& LegacyFix() override;

    PLOTWAVE_RECORD(ObjectTransition, Command, "Plotwave.Player.Commands.Scene2D.ObjectTransition",
                    PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(time), PLOTWAVE_FIELD(type), PLOTWAVE_FIELD(outTransition))
};

struct SetObjectClickable : Command {
    Text objectID;
    Text nextID;
    PLOTWAVE_RECORD(SetObjectClickable, Command, "Plotwave.Player.Commands.Scene2D.SetObjectClickable",
                    PLOTWAVE_FIELD(objectID), PLOTWAVE_FIELD(nextID))
};

struct MoveCamera : Command {
    float time = 0;
    int32_t easing = 0;
    PLOTWAVE_ABSTRACT_RECORD(MoveCamera, Command, "Plotwave.Player.Commands.Scene2D.MoveCamera", PLOTWAVE_FIELD(time),
                             PLOTWAVE_FIELD(easing))
};

struct MoveCameraXY : MoveCamera {
    float x = 0, y = 0, scale = 1;
    PLOTWAVE_RECORD(MoveCameraXY, MoveCamera, "Plotwave.Player.Commands.Scene2D.MoveCameraXY", PLOTWAVE_FIELD(x),
                    PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale))
};

struct MoveCameraID : MoveCamera {
    Text targetID;
    Text anchor;
    PLOTWAVE_RECORD(MoveCameraID, MoveCamera, "Plotwave.Player.Commands.Scene2D.MoveCameraID",
                    PLOTWAVE_FIELD(targetID), PLOTWAVE_FIELD(anchor))
};

struct MoveCameraIDS : MoveCameraID {
    float scale = 1;
    PLOTWAVE_RECORD(MoveCameraIDS, MoveCameraID, "Plotwave.Player.Commands.Scene2D.MoveCameraIDS",
                    PLOTWAVE_FIELD(scale))
};

struct CameraFollow : Command {
    Text targetID;
    Text anchor;
    float time = 0;
    PLOTWAVE_RECORD(CameraFollow, Command, "Plotwave.Player.Commands.Scene2D.CameraFollow", PLOTWAVE_FIELD(targetID),
                    PLOTWAVE_FIELD(anchor), PLOTWAVE_FIELD(time))
};

struct ShakeCamera : Command {
    storage::List<std::string> layers;
    float amountX = 0, amountY = 0;
    float time = 0;
    PLOTWAVE_RECORD(ShakeCamera, Command, "Plotwave.Player.Commands.Scene2D.ShakeCamera", PLOTWAVE_FIELD(layers),
                    PLOTWAVE_FIELD(amountX), PLOTWAVE_FIELD(amountY), PLOTWAVE_FIELD(time))
};

struct CameraColor : Command {
    storage::List<std::string> layers;
    float r = 1, g = 1, b = 1, saturation = 1;
    float time = 0;
    PLOTWAVE_RECORD(CameraColor, Command, "Plotwave.Player.Commands.Scene2D.CameraColor", PLOTWAVE_FIELD(layers),
                    PLOTWAVE_FIELD(r), PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b), PLOTWAVE_FIELD(saturation),
                    PLOTWAVE_FIELD(time))
};

struct Particles : Command {
    Text path;
    Text atlasPath;
    Text emitter;
    Text layer;
    float x = 0, y = 0, scale = 1, rotation = 0;
    PLOTWAVE_RECORD(Particles, Command, "Plotwave.Player.Commands.Scene2D.Particles", PLOTWAVE_FIELD(path),
                    PLOTWAVE_FIELD(atlasPath), PLOTWAVE_FIELD(emitter), PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(x),
                    PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale), PLOTWAVE_FIELD(rotation))
};

struct Video : Command {
    Text path;
    Text layer;
    PLOTWAVE_RECORD(Video, Command, "Plotwave.Player.Commands.Scene2D.Video", PLOTWAVE_FIELD(path),
                    PLOTWAVE_FIELD(layer))
};

}  // namespace plotwave::story::commands::scene

namespace plotwave::story::commands::qte {

using storage::Text;

struct Count : InputCommand {
    int32_t count = 0;
    float time = 0;
    Text nextID;
    Text failID;
    PLOTWAVE_RECORD(Count, InputCommand, "Plotwave.Player.Commands.QTE.Count", PLOTWAVE_FIELD(count),
                    PLOTWAVE_FIELD(time), PLOTWAVE_FIELD(nextID), PLOTWAVE_FIELD(failID))
};

struct Rythm : InputCommand {
    struct Color : storage::Record {
        float r = 1, g = 1, b = 1, a = 1;
        PLOTWAVE_RECORD(Color, storage::Record, "Plotwave.Player.Commands.QTE.Rythm+Color", PLOTWAVE_FIELD(r),
                        PLOTWAVE_FIELD(g), PLOTWAVE_FIELD(b), PLOTWAVE_FIELD(a))
    };
    float speed = 0;
    float width = 0;
    float height = 0;
    Text bkgImg;
    float markX = 0;
    Text markImg;
    storage::List<std::string> frames;
    // Three separate records, so changing one leaves the others alone.
    std::shared_ptr<Color> frameColor = std::make_shared<Color>();
    std::shared_ptr<Color> framePassColor = std::make_shared<Color>();
    std::shared_ptr<Color> frameFailColor = std::make_shared<Color>();
    Text nextID;
    Text failID;
    PLOTWAVE_RECORD(Rythm, InputCommand, "Plotwave.Player.Commands.QTE.Rythm", PLOTWAVE_FIELD(speed),
                    PLOTWAVE_FIELD(width), PLOTWAVE_FIELD(height), PLOTWAVE_FIELD(bkgImg), PLOTWAVE_FIELD(markX),
                    PLOTWAVE_FIELD(markImg), PLOTWAVE_FIELD(frames), PLOTWAVE_FIELD(frameColor),
                    PLOTWAVE_FIELD(framePassColor), PLOTWAVE_FIELD(frameFailColor), PLOTWAVE_FIELD(nextID),
                    PLOTWAVE_FIELD(failID))
};

}  // namespace plotwave::story::commands::qte

namespace plotwave::story::commands::experimental {

struct TextBoxLeftMargin : Command {
    float value = 0;
    PLOTWAVE_RECORD(TextBoxLeftMargin, Command, "Plotwave.Player.Commands.Experimental.TextBoxLeftMargin",
                    PLOTWAVE_FIELD(value))
};

}  // namespace plotwave::story::commands::experimental

namespace plotwave::story::commands::audio {

using storage::Text;

struct PlayCommand : Command {
    Text name;  // the sound resource
    PLOTWAVE_ABSTRACT_RECORD(PlayCommand, Command, "Plotwave.Player.Commands.Audio.PlayCommand", PLOTWAVE_FIELD(name))
};

struct PlayAmbient : PlayCommand {
    float fadeTime = 0;
    PLOTWAVE_RECORD(PlayAmbient, PlayCommand, "Plotwave.Player.Commands.Audio.PlayAmbient", PLOTWAVE_FIELD(fadeTime))
};

struct StopAmbient : Command {
    float fadeTime = 0;
    PLOTWAVE_RECORD(StopAmbient, Command, "Plotwave.Player.Commands.Audio.StopAmbient", PLOTWAVE_FIELD(fadeTime))
};

struct PlayBGM : PlayCommand {
    float fadeTime = 0;
    PLOTWAVE_RECORD(PlayBGM, PlayCommand, "Plotwave.Player.Commands.Audio.PlayBGM", PLOTWAVE_FIELD(fadeTime))
};

struct StopBGM : Command {
    float fadeTime = 0;
    PLOTWAVE_RECORD(StopBGM, Command, "Plotwave.Player.Commands.Audio.StopBGM", PLOTWAVE_FIELD(fadeTime))
};

struct PlaySFX : PlayCommand {
    PLOTWAVE_RECORD(PlaySFX, PlayCommand, "Plotwave.Player.Commands.Audio.PlaySFX")
};

struct StopAllSFX : PlayCommand {
    PLOTWAVE_RECORD(StopAllSFX, PlayCommand, "Plotwave.Player.Commands.Audio.StopAllSFX")
};

struct PlayVoice : PlayCommand {
    PLOTWAVE_RECORD(PlayVoice, PlayCommand, "Plotwave.Player.Commands.Audio.PlayVoice")
};

struct StopAllVoices : PlayCommand {
    PLOTWAVE_RECORD(StopAllVoices, PlayCommand, "Plotwave.Player.Commands.Audio.StopAllVoices")
};

}  // namespace plotwave::story::commands::audio
