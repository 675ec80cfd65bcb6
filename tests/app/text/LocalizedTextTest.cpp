/*
 * Checks how text keys turn into shown wording, first by direct lookup and then through Text
 * components bound to the table. SetI18N replaces the whole table and rewrites the bound texts at
 * once, so the binding tests read a component straight after it. The table and the list of
 * bindings are shared state, which the fixture scopes to one test; the expected binding counts
 * rely on starting from zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/text/LocalizedText.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace plotwave::app {
namespace {

using platform::SceneObject;
using platform::World;
using platform::ui::Text;

// The world is declared first, so the scoped texts are torn down while the bound components still
// exist.
struct TextsFixture : ::testing::Test {
    platform::ScopedWorld world;
    LocalizedText::Scoped texts;

    // The world owns the returned component. Its initial text serves as the key once it is bound.
    Text* AddText(const char* name, std::string text, SceneObject* parent = nullptr) {
        Text* t = World::Current().CreateObject(name, parent)->AddComponent<Text>();
        t->SetText(std::move(text));
        return t;
    }
};

TEST_F(TextsFixture, ResolveFollowsTheTableAndFallsBackToTheKey) {
    // nullKey is built without a key, which differs from a key that the table lacks.
    const LocalizedText present("BUTTON_OK"), nullValue("NULL_VALUE"), missing("NO_AD_ERROR"), nullKey;
    EXPECT_EQ(LocalizedText::Resolve(present), "BUTTON_OK") << "no table yet: the key";
    EXPECT_FALSE(LocalizedText::Has("BUTTON_OK"));

    LocalizedText::SetI18N({{"BUTTON_OK", "OK"}, {"NULL_VALUE", std::nullopt}});
    struct Case {
        const LocalizedText* ref;
        const char* shown;
    };
    // A held null value and a missing key both show the key itself; with no key to show, or no
    // reference at all, the result is empty.
    const Case cases[] = {{&present, "OK"}, {&nullValue, "NULL_VALUE"}, {&missing, "NO_AD_ERROR"},
                          {&nullKey, ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(LocalizedText::Resolve(c.ref), c.shown) << (c.ref && c.ref->Key() ? *c.ref->Key() : "(null)");
    }
    EXPECT_TRUE(LocalizedText::Has("BUTTON_OK"));
    EXPECT_TRUE(LocalizedText::Has("NULL_VALUE")) << "a null value is still a held key";
    EXPECT_FALSE(LocalizedText::Has("button_ok")) << "keys are case-sensitive";
    EXPECT_FALSE(LocalizedText::Has(std::nullopt));
}

TEST_F(TextsFixture, ResolveReturnsTheTablesOwnTextWithoutACopy) {
    LocalizedText::SetI18N({{"A", "alpha"}});
    const LocalizedText a("A"), b("B");
    // Compares addresses, not wording: two lookups must return the same string object. For a
    // missing key that object lives inside the reference, so the result is valid only as long as
    // the reference is.
    EXPECT_EQ(&LocalizedText::Resolve(a), &LocalizedText::Resolve(a));
    EXPECT_EQ(&LocalizedText::Resolve(b), &*b.Key()) << "a missing key is the reference's own key";
}

TEST_F(TextsFixture, BackslashNBecomesALineBreakAndTheSourceIsKept) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Only a backslash directly followed by n is replaced. In the row with two backslashes and an
    // n, the second backslash and the n become the break and the first stays, so a doubled
    // backslash does not escape anything. Braces pass through untouched.
    const Case cases[] = {{"one\\ntwo", "one\ntwo"},  {"already\nbroken", "already\nbroken"},
                          {"\\n\\n", "\n\n"},         {"trailing\\", "trailing\\"},
                          {"\\\\n", "\\\n"},          {"{0} and {", "{0} and {"},
                          {"back\\slash", "back\\slash"}};
    for (const Case& c : cases) {
        TextTable source{{"K", c.stored}};
        LocalizedText::SetI18N(source);
        EXPECT_EQ(LocalizedText::Resolve(LocalizedText("K")), c.shown) << c.stored;
        EXPECT_EQ(*source.at("K"), c.stored) << "the source is not changed";
    }
}

TEST_F(TextsFixture, ABoundTextFollowsEveryTable) {
    LocalizedText::SetI18N({{"BUTTON_OK", "OK"}});
    Text* ok = AddText("Ok", "BUTTON_OK");
    LocalizedText::Bind(ok);
    EXPECT_EQ(ok->GetText(), "OK");
    LocalizedText::SetI18N({{"BUTTON_OK", "D'accord"}});
    EXPECT_EQ(ok->GetText(), "D'accord");
    // The binding remembers the key it read at Bind, as the component itself held "D'accord" by
    // now.
    LocalizedText::SetI18N({});
    EXPECT_EQ(ok->GetText(), "BUTTON_OK") << "a table without the key shows the key again";
    // Binding null adds no entry, so the count below is still that of the one real text.
    LocalizedText::Bind(nullptr);
    EXPECT_EQ(LocalizedText::BindingCount(), 1u);
}

TEST_F(TextsFixture, BindingTwiceKeysTheSecondByTheFirstsWording) {
    // The first Bind reads the key "BUTTON_OK" and writes "OK"; the second reads that "OK" as its
    // key and writes "second". Both bindings stay registered.
    LocalizedText::SetI18N({{"BUTTON_OK", "OK"}, {"OK", "second"}});
    Text* ok = AddText("Ok", "BUTTON_OK");
    LocalizedText::Bind(ok);
    LocalizedText::Bind(ok);
    EXPECT_EQ(ok->GetText(), "second");
    EXPECT_EQ(LocalizedText::BindingCount(), 2u);
    LocalizedText::SetI18N({{"BUTTON_OK", "OK"}});
    EXPECT_EQ(ok->GetText(), "OK") << "the second binding (key \"OK\", missing) is applied last";
}

TEST_F(TextsFixture, UnregisterStopsASubtreeFollowingTheTable) {
    SceneObject* panel = World::Current().CreateObject("Panel");
    // The text sits two levels below the panel, so binding and unregistering must both reach past
    // direct children.
    Text* inside = AddText("Title", "TITLE", World::Current().CreateObject("Inner", panel));
    Text* outside = AddText("Other", "TITLE");
    LocalizedText::BindSubtree(panel);
    LocalizedText::Bind(outside);
    LocalizedText::Unregister(panel);
    LocalizedText::Unregister(nullptr);
    LocalizedText::SetI18N({{"TITLE", "Title"}});
    EXPECT_EQ(inside->GetText(), "TITLE");
    EXPECT_EQ(outside->GetText(), "Title");
    EXPECT_EQ(LocalizedText::BindingCount(), 1u);
}

// The text is gone before the next table: the binding is skipped and dropped, never written through.
TEST_F(TextsFixture, ADestroyedTextIsDroppedAtTheNextTable) {
    Text* doomed = AddText("Doomed", "TITLE");
    Text* kept = AddText("Kept", "TITLE");
    LocalizedText::Bind(doomed);
    LocalizedText::Bind(kept);
    World::Current().Destroy(&doomed->Owner());
    // The step lets the world carry out the destruction before the next table arrives.
    platform::FrameLoop(World::Current()).Step(1.0 / 30);
    LocalizedText::SetI18N({{"TITLE", "Title"}});
    EXPECT_EQ(kept->GetText(), "Title");
    // Setting the table is what removes the dead entry, leaving the one for the kept text.
    EXPECT_EQ(LocalizedText::BindingCount(), 1u);
}

}  // namespace
}  // namespace plotwave::app
