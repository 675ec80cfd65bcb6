#include "storage/SaveDataJson.h"

#include <gtest/gtest.h>

using namespace plotwave::storage;

TEST(SaveDataJson, WritesTheSixMembersInOrderWithNulls) {
    SaveData save;
    save.nickName = "Mia";
    save.episodeId = "e1";
    save.variables = VariableMap{{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(SaveDataToJson(save),
              R"({"nickName":"Mia","episodeId":"e1","chapterId":null,"commandId":null,"variables":{"b":"2","a":"1"},)"
              R"("variablesInit":null})");
    auto back = SaveDataFromJson(SaveDataToJson(save));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nickName, "Mia");
    EXPECT_FALSE(back->chapterId);
    EXPECT_EQ(back->variables, save.variables);
    EXPECT_FALSE(back->variablesInit);
}

TEST(SaveDataJson, ToleratesOtherKindsAndRefusesNonObjects) {
    auto save = SaveDataFromJson(R"({"nickName": 5, "episodeId": "e", "variables": {"x": "1", "y": 2}})");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->nickName);
    EXPECT_EQ(save->episodeId, "e");
    EXPECT_EQ(save->variables, (VariableMap{{"x", "1"}}));
    for (std::string_view bad : {"", "[1]", "{\"a\":", "null", "\"text\""}) {
        EXPECT_FALSE(SaveDataFromJson(bad)) << bad;
        EXPECT_FALSE(LegacyVarsFromJson(bad)) << bad;
    }
}

TEST(SaveDataJson, LegacyVariables) {
    auto vars = LegacyVarsFromJson(R"({"svar": {"name": "Mia", "bad": 1}, "fvar": {"trust": 2.5, "bad": "x", "huge": 1e300}})");
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->svar, (OrderedMap<std::string, std::string>{{"name", "Mia"}}));
    EXPECT_EQ(vars->fvar, (OrderedMap<std::string, float>{{"trust", 2.5f}}));
}
