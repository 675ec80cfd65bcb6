#pragma once
// The game service operations the story HUD runs: in-story products and their purchase, the chapter-end and
// replay requests, chapter prices and the character chat. GameServiceHud is this interface over the real
// server::GameService; tests give the HUD a scripted one. Every operation answers through exactly one of its two
// callbacks, on the main thread, at once or frames later.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/api/GameService.h"

namespace plotwave::ui::hud {

class IHudGameService {
public:
    using Failure = server::GameService::Failure;
    using SavePtr = server::SavePtr;
    using Products = std::vector<server::LocalProduct>;

    virtual ~IHudGameService() = default;
    virtual void GetLocalProducts(std::function<void(Products)> onResult, Failure onFailure) = 0;
    virtual void RequestLocalPurchase(std::string productId, int count,
                                      std::function<void(Products, server::UserState)> onResult,
                                      Failure onFailure) = 0;
    virtual void EndChapter(SavePtr save, std::function<void(server::ChapterReward, server::UserState)> onResult,
                            Failure onFailure) = 0;
    // The ticket price of a chapter (an empty id: the price of no chapter, 1).
    virtual int GetChapterCost(const std::string& chapterId) const = 0;
    virtual void RestartChapter(SavePtr save, std::function<void(SavePtr, std::optional<server::UserState>)> onResult,
                                Failure onFailure) = 0;
    virtual void NextChapter(SavePtr save, std::function<void(SavePtr, server::UserState)> onResult,
                             Failure onFailure) = 0;
    virtual void ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onResult, Failure onFailure) = 0;
    virtual void JumpToChapter(std::string chapterId, SavePtr save,
                               std::function<void(SavePtr, server::UserState)> onResult, Failure onFailure) = 0;
    virtual void RequestAIChat(std::string conversationId, std::string commandId, std::string profile,
                               server::AiChatKind type, int affection, std::string message,
                               std::function<void(server::AiChatReply)> onResult, Failure onFailure) = 0;
};

// IHudGameService over the game service, which must outlive it.
class GameServiceHud final : public IHudGameService {
public:
    explicit GameServiceHud(server::GameService& service) : service_(service) {}
    // None for a null service.
    static std::shared_ptr<IHudGameService> Over(server::GameService* service) {
        return service ? std::make_shared<GameServiceHud>(*service) : nullptr;
    }

    void GetLocalProducts(std::function<void(Products)> onResult, Failure onFailure) override;
    void RequestLocalPurchase(std::string productId, int count,
                              std::function<void(Products, server::UserState)> onResult, Failure onFailure) override;
    void EndChapter(SavePtr save, std::function<void(server::ChapterReward, server::UserState)> onResult,
                    Failure onFailure) override;
    int GetChapterCost(const std::string& chapterId) const override;
    void RestartChapter(SavePtr save, std::function<void(SavePtr, std::optional<server::UserState>)> onResult,
                        Failure onFailure) override;
    void NextChapter(SavePtr save, std::function<void(SavePtr, server::UserState)> onResult,
                     Failure onFailure) override;
    void ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onResult, Failure onFailure) override;
    void JumpToChapter(std::string chapterId, SavePtr save, std::function<void(SavePtr, server::UserState)> onResult,
                       Failure onFailure) override;
    void RequestAIChat(std::string conversationId, std::string commandId, std::string profile, server::AiChatKind type,
                       int affection, std::string message, std::function<void(server::AiChatReply)> onResult,
                       Failure onFailure) override;

private:
    server::GameService& service_;
};

}  // namespace plotwave::ui::hud
