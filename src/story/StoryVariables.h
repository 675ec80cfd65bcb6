#pragma once
// Story variables: name → value text. Numbers are stored as decimal text and true as "1". A value may be absent
// (a stored map can hold one); lookups treat an absent value like a missing name. Ordered by name, and looked up
// by string_view without building a key.

#include <map>
#include <optional>
#include <string>

namespace plotwave::story {

using StoryVariables = std::map<std::string, std::optional<std::string>, std::less<>>;

}  // namespace plotwave::story
