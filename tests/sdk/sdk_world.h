// A world on a virtual clock with the first scene's SDK manager (canvas and popup templates) in an
// otherwise empty scene: what the SDK's popup tests run against.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/scenes/start_scene.h"
#include "engine/audio/scene/audio_clips.h"
#include "game/content/sound/sounds.h"
#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace sdk_test {

class SdkWorld : public ::testing::Test {
 protected:
  SdkWorld() {
    engine::Resources::ClearCache();
    game::sound::LoadGameSounds();  // on a silent device following the world's clock
    world.Scenes().Register("Empty", [](engine::World&) {});
    world.LoadSceneNow("Empty");
    manager = &app::AddSdkManager(world);
    world.RunFrames(1);
  }
  ~SdkWorld() override {
    engine::Resources::ClearCache();
    engine::Audio::Reset();
  }

  // Every live component T under the SDK canvas.
  template <class T>
  std::vector<T*> OnCanvas() {
    std::vector<T*> found;
    manager->OrvikCanvas->GetComponentsInChildren<T>(found, true);
    std::erase_if(found, [](T* c) { return c->Object().IsPendingDestroy(); });
    return found;
  }

  engine::VirtualClock clock;
  engine::World world{clock};
  OrvikSDK::OrvikSDKManager* manager = nullptr;
};

}  // namespace sdk_test
