/*
 * Maps the current variables to slot displays and an animation on a DragonBones node. SetVariables
 * does all the work: it finds the target, tests the stored conditions in order and takes the first
 * entry that holds. Creation applies nothing, and a call that finds no target has no effect, so
 * the choice then waits for the next SetVariables.
 */
#include "scene2d/nodes/DragonbonesVariantsNode.h"

#include <algorithm>

namespace plotwave::scene2d {

// An unset name or a missing variable counts as no match, so a negative condition holds for it.
// With values [a, b] and negative set, "a" fails while "c" holds.
bool DragonbonesVariantsNode::Condition::Holds(const NodeVariables& variables) const {
    auto it = name ? variables.find(*name) : variables.end();
    const bool matches = it != variables.end() && std::find(values.begin(), values.end(), it->second) != values.end();
    return matches != negative;
}

bool DragonbonesVariantsNode::Conditions::Holds(const NodeVariables& variables) const {
    // A null entry in the list is passed over as if it held.
    return std::all_of(conditions.begin(), conditions.end(),
                       [&](const std::shared_ptr<Condition>& c) { return !c || c->Holds(variables); });
}

std::optional<NodeList> DragonbonesVariantsNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void DragonbonesVariantsNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* DragonbonesVariantsNode::Create(resources::IResourceSource&,
                                              const std::shared_ptr<NodeDescription>& description,
                                              TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    return parent.NewChild<DragonbonesVariantsNodeInstance>(d->id, *d);
}

DragonbonesVariantsNodeInstance::DragonbonesVariantsNodeInstance(const storage::Text& id,
                                                                 TransformNodeInstance* parent,
                                                                 DragonbonesVariantsNode::Description description)
    : NodeInstance(id), description_(std::move(description)), root_(parent ? parent->Root() : nullptr) {}

void DragonbonesVariantsNodeInstance::SetVariables(const NodeVariables& variables) {
    DragonbonesNodeInstance* target = target_.Find(root_, IdText(description_.dragonbonesID));
    if (!target) return;
    // An entry without conditions holds in every case, so placed last it serves as the fallback,
    // and placed first it hides the rest.
    auto holds = [&](const DragonbonesVariantsNode::ConditionsRef& c) { return !c || c->Holds(variables); };
    for (const auto& [slot, displays] : description_.slots) {
        std::optional<std::string> chosen;
        for (const auto& [display, conditions] : displays) {
            if (holds(conditions)) {
                chosen = display;
                break;
            }
        }
        target->SetSlotVariant(slot, std::move(chosen));
    }
    for (const auto& [animation, conditions] : description_.animations) {
        if (holds(conditions)) {
            // The negative time selects playing as the animation's data says, not showing a fixed
            // fraction.
            target->Animate(animation, -1);
            break;
        }
    }
}

}  // namespace plotwave::scene2d
