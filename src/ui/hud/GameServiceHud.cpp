/*
 * Forwards each HUD request unchanged to the game service and adds no checks, retries or error
 * handling, so results, failures and their timing are those of the service. The callbacks are
 * moved into the call and nothing is kept here, so a pending request does not need this object to
 * receive its answer. The only state is the service reference.
 */
#include "ui/hud/IHudGameService.h"

namespace plotwave::ui::hud {

void GameServiceHud::GetLocalProducts(std::function<void(Products)> onResult, Failure onFailure) {
    service_.GetLocalProducts(std::move(onResult), std::move(onFailure));
}
void GameServiceHud::RequestLocalPurchase(std::string productId, int count,
                                          std::function<void(Products, server::UserState)> onResult,
                                          Failure onFailure) {
    service_.RequestLocalPurchase(std::move(productId), count, std::move(onResult), std::move(onFailure));
}
void GameServiceHud::EndChapter(SavePtr save, std::function<void(server::ChapterReward, server::UserState)> onResult,
                                Failure onFailure) {
    service_.EndChapter(std::move(save), std::move(onResult), std::move(onFailure));
}
// The one operation that answers by return value: it takes no callbacks, so a caller has the price
// at once.
int GameServiceHud::GetChapterCost(const std::string& chapterId) const { return service_.GetChapterCost(chapterId); }
void GameServiceHud::RestartChapter(SavePtr save,
                                    std::function<void(SavePtr, std::optional<server::UserState>)> onResult,
                                    Failure onFailure) {
    // The user state in this answer is optional, unlike in NextChapter and JumpToChapter, so the
    // receiver must test it before use.
    service_.RestartChapter(std::move(save), std::move(onResult), std::move(onFailure));
}
void GameServiceHud::NextChapter(SavePtr save, std::function<void(SavePtr, server::UserState)> onResult,
                                 Failure onFailure) {
    service_.NextChapter(std::move(save), std::move(onResult), std::move(onFailure));
}
void GameServiceHud::ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onResult, Failure onFailure) {
    // The answer carries only a save and no user state, so the receiver learns nothing about the
    // user's balance or other state here.
    service_.ResetGameProgress(std::move(save), std::move(onResult), std::move(onFailure));
}
void GameServiceHud::JumpToChapter(std::string chapterId, SavePtr save,
                                   std::function<void(SavePtr, server::UserState)> onResult, Failure onFailure) {
    service_.JumpToChapter(std::move(chapterId), std::move(save), std::move(onResult), std::move(onFailure));
}
void GameServiceHud::RequestAIChat(std::string conversationId, std::string commandId, std::string profile,
                                   server::AiChatKind type, int affection, std::string message,
                                   std::function<void(server::AiChatReply)> onResult, Failure onFailure) {
    service_.RequestAIChat(std::move(conversationId), std::move(commandId), std::move(profile), type, affection,
                           std::move(message), std::move(onResult), std::move(onFailure));
}

}  // namespace plotwave::ui::hud
