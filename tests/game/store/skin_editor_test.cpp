// The skin pictures by index for the opponent's character.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/content/art/art_keys.h"
#include "game/store/skin_editor.h"

namespace {

TEST(SkinEditorTest, PicksThePictureByIndexAndWrapsAnyIndexIntoTheList) {
  game::SkinEditor editor;
  editor.skins = {"a", "b", "c"};
  const struct {
    int index;
    // Negative indices count from the end: -4 + 2 x 3 = 2 gives "c". A bare % would leave -1 in
    // C++, outside the list.
    const char* picture;
  } cases[] = {{0, "a"}, {2, "c"}, {3, "a"}, {7, "b"}, {-1, "c"}, {-4, "c"}};
  for (const auto& c : cases)
    EXPECT_EQ(editor.PictureFor(c.index), c.picture) << c.index;
}

TEST(SkinEditorTest, AnEmptyListGivesNoPicture) {
  game::SkinEditor editor;
  // An empty list has no length to wrap by, so it has to be handled before any modulo.
  EXPECT_TRUE(editor.PictureFor(0).empty());
}

TEST(SkinEditorTest, DefaultPicturesAreTheFiveLocalSkinsInIdOrder) {
  const auto pictures = game::SkinEditor::DefaultPictures();
  ASSERT_EQ(pictures.size(), 5u);
  for (int id = 0; id < 5; ++id)
    EXPECT_EQ(pictures[static_cast<std::size_t>(id)], game::art::keys::Character(id, 0));
}

TEST(SkinEditorTest, TheFirstInstanceWinsAndASecondRemovesItsOwnObject) {
  engine::VirtualClock clock;
  engine::World world(clock);
  world.Scenes().Register("One", [](engine::World&) {});
  world.LoadSceneNow("One");
  auto& first = world.CreateObject("SkinEditor").AddComponent<game::SkinEditor>();
  world.RunFrames(1);
  engine::SceneObject& second = world.CreateObject("SkinEditor");
  // The Ref tests false once its component is destroyed, so it can be checked after the frame that
  // removes the duplicate, where a plain pointer would dangle.
  const engine::Ref<game::SkinEditor> duplicate(&second.AddComponent<game::SkinEditor>());
  world.RunFrames(1);
  EXPECT_EQ(game::SkinEditor::Instance, &first);
  EXPECT_FALSE(duplicate);
  // Destroying the holder must also clear Instance, or it would point at a dead component.
  world.Destroy(&first.Object());
  world.RunFrames(1);
  EXPECT_EQ(game::SkinEditor::Instance, nullptr);
}

}  // namespace
