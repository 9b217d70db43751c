/*
 * Builds the lookup that turns an object name into a press point, telling a missing object, one
 * without a control and a disabled control apart by status.
 */
#include "engine/ui/script_targets.h"

#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"

namespace engine {

ClickLocator UiClickLocator(World& world) {
  // The locator keeps a reference, so the world must outlive it.
  return [&world](std::string_view name) {
    ClickTarget target;
    const SceneObject* object = world.Find(name);
    if (!object) return target;
    const Selectable* control = object->GetComponent<Selectable>();
    if (!control) {
      target.status = ClickTarget::Status::NotClickable;
      return target;
    }
    if (!control->IsInteractable()) {
      target.status = ClickTarget::Status::NotInteractable;
      return target;
    }
    target.status = ClickTarget::Status::Ready;
    target.point = ScreenRectOf(ResolveFrame(*object)).Center();
    return target;
  };
}

}  // namespace engine
