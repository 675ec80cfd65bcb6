#pragma once
// Registration of every story record type with the serializer's registry (commands, chapters,
// drama data, scene data and its base descriptions). Idempotent; the story file loader calls it.

namespace plotwave::story {

void RegisterStoryRecords();

}  // namespace plotwave::story
