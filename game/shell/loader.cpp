/*
 * The load callback only sets a flag, through a handle in case the loader is gone; AfterEveryFrame
 * opens the scene.
 */
#include "game/shell/loader.h"

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/data/data_manager.h"

void Loader::OnActivate() {
  engine::Ref<Loader> self(this);
  DataManager::Instance()->LoadData([self] {
    if (Loader* loader = self.Get()) loader->loadedDB = true;
  });
}

void Loader::AfterEveryFrame() {
  if (!loadedDB || loaded) return;
  loaded = true;
  GetWorld().LoadScene(MainScene);
}
