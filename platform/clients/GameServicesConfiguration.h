// The game-services client's set-up, built before the client is initialised.
#pragma once

namespace vemo::clients {

// Carries one saved-games flag that has no setter: calls on the nested Builder chain by reference,
// Build passes the flag to the private constructor, and an untouched builder or
// default-constructed configuration leaves saved games off.
class GameServicesConfiguration {
public:
    class Builder {
    public:
        Builder& EnableSavedGames() {
            savedGames_ = true;
            return *this;
        }
        GameServicesConfiguration Build() const { return GameServicesConfiguration(savedGames_); }

    private:
        bool savedGames_ = false;
    };

    GameServicesConfiguration() = default;
    bool SavedGamesEnabled() const { return savedGames_; }

private:
    explicit GameServicesConfiguration(bool savedGames) : savedGames_(savedGames) {}
    bool savedGames_ = false;
};

}  // namespace vemo::clients
