// Reading the token endpoint's answer: tokens, server errors and hostile or malformed answers.

#include "server/api/OAuthToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotwave::server {
namespace {

TEST(OAuthToken, ReadsEveryMemberInEitherNumberForm) {
    auto answer = ReadOAuthAnswer(
        R"({"is_init":"1","token_type":"bearer","expires_in":3600,"access_token":"abc","refresh_token":"def"})");
    ASSERT_TRUE(answer.token) << answer.readError;
    EXPECT_EQ(answer.token->is_init, 1);
    EXPECT_EQ(answer.token->token_type, "bearer");
    EXPECT_EQ(answer.token->expires_in, 3600);
    EXPECT_EQ(answer.token->access_token, "abc");
    EXPECT_EQ(answer.token->refresh_token, "def");

    auto minimal = ReadOAuthAnswer(R"({"expires_in":"-5","access_token":"x","token_type":7})");
    ASSERT_TRUE(minimal.token) << minimal.readError;
    EXPECT_EQ(minimal.token->is_init, 0);
    EXPECT_EQ(minimal.token->expires_in, -5);
    EXPECT_FALSE(minimal.token->token_type);  // not text: none
    EXPECT_FALSE(minimal.token->refresh_token);
}

TEST(OAuthToken, ServerErrorsAndUnreadableAnswers) {
    struct Case {
        std::string body;
        std::string serverError;  // expected "error" text, or empty
        std::string readError;    // expected read failure, or empty
    };
    const std::vector<Case> cases = {
        {R"({"error":"invalid_client","access_token":"x","expires_in":1})", "invalid_client", ""},
        {R"({"error":{"code":3}})", R"({"code":3})", ""},
        {R"({"error":null})", "null", ""},
        {"", "", "token answer is not JSON"},
        {R"({"access_token":"secret-token-in-a-broken-answer")", "", "token answer is not JSON"},
        {"\xFF\xFE{}", "", "token answer is not JSON"},
        {R"(["access_token"])", "", "token answer is not a JSON object"},
        {R"("text")", "", "token answer is not a JSON object"},
        {R"({"access_token":"x"})", "", "token answer has no expires_in"},
        {R"({"access_token":"x","expires_in":"soon"})", "", "token answer has an unreadable expires_in"},
        {R"({"access_token":"x","expires_in":"60 "})", "", "token answer has an unreadable expires_in"},
        {R"({"access_token":"x","expires_in":1.5})", "", "token answer has an unreadable expires_in"},
        {R"({"access_token":"x","expires_in":99999999999})", "", "token answer has an unreadable expires_in"},
        {R"({"access_token":"x","expires_in":true})", "", "token answer has an unreadable expires_in"},
        {R"({"access_token":"x","expires_in":1,"is_init":"yes"})", "", "token answer has an unreadable is_init"},
        {R"({"expires_in":1})", "", "token answer has no access_token"},
        {R"({"expires_in":1,"access_token":""})", "", "token answer has no access_token"},
        {R"({"expires_in":1,"access_token":5})", "", "token answer has no access_token"},
        {std::string(kMaxOAuthAnswerBytes + 1, ' '), "", "token answer too large"},
        {std::string(100000, '['), "", "token answer too large"},
        {std::string(30000, '[') + std::string(30000, ']'), "", "token answer is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 60));
        OAuthAnswer answer = ReadOAuthAnswer(c.body);
        EXPECT_FALSE(answer.token);
        EXPECT_EQ(answer.serverError.value_or(""), c.serverError);
        EXPECT_EQ(answer.readError, c.readError);
        EXPECT_EQ(answer.readError.find("secret-token"), std::string::npos);
    }
}

}  // namespace
}  // namespace plotwave::server
