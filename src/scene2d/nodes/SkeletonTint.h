#pragma once
// The tint the skeleton nodes (Spine and DragonBones) give their materials: the colour's r, g, b over each
// material's own alpha and "_Saturation"; "SATURATION" is turned on the first time the saturation differs from 1
// by more than 0.001 and stays on (`saturationEnabled` remembers it).

#include <cmath>
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

inline void TintSkeletonMaterials(const std::vector<std::shared_ptr<platform::Material>>& materials, Color color,
                                  float saturation, bool& saturationEnabled) {
    if (std::fabs(saturation - 1) > 0.001f && !saturationEnabled) {
        for (const auto& m : materials) m->EnableKeyword("SATURATION");
        saturationEnabled = true;
    }
    for (const auto& m : materials) {
        const Color own = m->GetMainColor();
        m->SetMainColor({color.r, color.g, color.b, own.a});
        m->SetFloat("_Saturation", saturation);
    }
}

}  // namespace plotwave::scene2d
