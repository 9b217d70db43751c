// The continue offer's panel on the game scene (the question with the price, the countdown, pay,
// watch an ad, no thanks) and the balances on the round's HUD.
#pragma once

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace game {
class GameController;
class PlayerController;
}  // namespace game

namespace app {

// Builds the panel (hidden) on its own canvas and hands its parts to the controller; returns the
// panel's root.
engine::SceneObject& BuildContinueOfferPanel(engine::World& world, game::GameController& controller);
// The Exp and backend coin balances at the HUD's top right.
void AddHudBalances(engine::SceneObject& hud, game::GameController& controller);

}  // namespace app
