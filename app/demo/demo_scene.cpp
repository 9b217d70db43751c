/*
 * Builds a walled field in which balls bounce, with a small interface over it. BuildDemo creates
 * the objects and hands DemoDirector a ball template and references to the label and the dial.
 * After a countdown the director makes balls from the template and gives each Bouncer a heading
 * and a pointer to the shared contact counter. The Bouncers raise that counter, and the director
 * shows it every frame. The routine, the P key and the button all pause through SetPaused.
 */
#include "app/demo/demo_scene.h"

#include <cmath>
#include <string>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"

namespace app {
namespace {

using namespace engine;

// Half extents: the full field is 5.4 by 9.6 units, or 540 by 960 art pixels.
constexpr float kHalfWidth = 2.7f;  // the demo's field, in world units (100 art pixels each)
constexpr float kHalfHeight = 4.8f;

// Keeps a body moving at a steady speed and bounces it off whatever it touches.
class Bouncer : public Component {
 public:
  // Expected to have length 1, since the velocity is direction times speed.
  Vec2 direction{1, 0};
  float speed = 2;
  // Borrowed from the director, which must outlive its use here; null means that hits are not
  // counted.
  int* contacts = nullptr;

  // Setting the velocity anew at each step overrides what collisions did to it, so the speed stays
  // constant and only OnContact changes the heading.
  void EveryPhysicsStep() override {
    if (auto* body = Object().GetComponent<Rigidbody2D>()) body->SetVelocity(direction * speed);
  }
  void OnContact(const Contact& contact) override {
    float along = direction.x * contact.normal.x + direction.y * contact.normal.y;
    // Mirrors the heading only while it points along the normal, into the other body. Heading (1,
    // 0) with normal (1, 0) gives along = 1 and becomes (-1, 0). When the ball is already moving
    // away, along is not positive and the heading stays, so a repeated contact cannot turn it back
    // in.
    if (along > 0) direction = direction - contact.normal * (2 * along);
    // Walls have another tag, so only a ball meeting a ball counts, sounds and sparks.
    if (contact.other->CompareTag(game::tags::kEnemy) && Object().CompareTag(game::tags::kEnemy)) {
      if (contacts) ++*contacts;
      if (auto* sound = Object().GetComponent<AudioSource>()) sound->PlayClip("Smash1");
      if (auto* fx = Object().GetComponentInChildren<ParticleSystem>()) fx->Play();
    }
  }
};

// Runs the demo: a count-in in the log, a ball made every few seconds, a fill running down,
// a label of what happened, and P (or the pause button) stopping the time scale.
class DemoDirector : public Component {
 public:
  // BuildDemo sets ball, status and fill after adding the component, so they are still unset
  // during construction.
  Template ball;
  Ref<Text> status;
  Ref<Image> fill;
  int contacts = 0;
  int spawned = 0;
  bool paused = false;

  void OnFirstFrame() override { StartRoutine(Run()); }

  Routine Run() {
    for (int i = 3; i > 0; --i) {
      log::Info("demo: countdown {}", i);
      co_await Seconds(1);
    }
    log::Info("demo: go");
    // The first call has no delay, so the eighth ball comes 7 * 2.5 = 17.5 seconds after the
    // start.
    InvokeRepeating("Spawn", 0, 2.5, [this] { Spawn(); });
    for (;;) {
      co_await Seconds(5);
      SetPaused(true);
      // Real seconds are needed here: a wait on scaled time would not end while the time scale is
      // 0.
      co_await RealSeconds(1);
      SetPaused(false);
    }
  }

  void SetPaused(bool pause) {
    // Kept in step with the time scale, because the key and the button toggle by reading this
    // flag.
    paused = pause;
    Time::SetTimeScale(pause ? 0.0f : 1.0f);
    if (pause)
      log::Info("demo: paused (time scale 0), {} contacts so far", contacts);
    else
      log::Info("demo: resumed, {} contacts so far", contacts);
  }

  void Spawn() {
    // The repeating call is not cancelled; from the ninth call on it simply returns here.
    if (spawned >= 8) return;
    // With a collider radius of 0.45, a new ball reaches at most 1.95 units sideways and 2.95 up
    // or down, so it starts clear of the walls.
    Vec3 at{Random::Range(-1.5f, 1.5f), Random::Range(-2.5f, 2.5f), 0};
    SceneObject& copy = GetWorld().Instantiate(ball, at, Quat::Identity());
    float angle = Random::Range(0.0f, 6.2831853f);
    // Used without a null test because the template's builder adds a Bouncer; a template lacking
    // one would crash here.
    auto* bouncer = copy.GetComponent<Bouncer>();
    // Cosine and sine of one angle give a vector of length 1, so every ball keeps the speed set in
    // the template.
    bouncer->direction = {std::cos(angle), std::sin(angle)};
    bouncer->contacts = &contacts;
    ++spawned;
    log::Info("demo: {} #{} made", copy.Name(), spawned);
  }

  void EveryFrame() override {
    if (Input::GetKeyDown("P")) SetPaused(!paused);
    // Runs from 1 down towards 0 every five seconds, then jumps back: at 6.25 s the remainder is
    // 1.25, which gives 0.75.
    if (Image* image = fill.Get())
      image->fillAmount = 1.0f - static_cast<float>(std::fmod(Time::Now(), 5.0) / 5.0);
    if (Text* text = status.Get()) {
      std::string line = "balls " + std::to_string(spawned) + "   hits " + std::to_string(contacts) +
                         (paused ? "   paused" : "");
      // The label is written only when a count or the pause state has changed the line.
      if (text->text != line) text->text = line;
    }
  }

  void OnDestroy() override { log::Info("demo: {} balls, {} contacts in all", spawned, contacts); }
};

void MakeWall(World& world, Vec3 at, Vec2 size) {
  SceneObject& wall = world.CreateObject("Wall");
  wall.SetTag(game::tags::kWall);
  wall.transform.SetPosition(at);
  wall.AddComponent<BoxCollider2D>(size);
}

// Both anchors are one point, so sizeDelta is the element's full size. The pivot matches the
// anchor, so the position is the gap between matching corners: the pause button's (-30, -40) at
// anchor (1, 1) moves it inwards from that corner.
RectTransform& Place(SceneObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto& rect = o.AddComponent<RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

void BuildDemo(World& world) {
  SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.SetTag(engine::Camera::kMainCameraTag);
  cameraObject.transform.SetPosition({0, 0, -10});
  cameraObject.AddComponent<Camera>().orthographicSize = kHalfHeight;

  SceneObject& background = world.CreateObject("Background");
  background.AddComponent<SpriteRenderer>().sprite = game::art::keys::kBackgroundFar;
  SceneObject& near = world.CreateObject("BackgroundNear");
  auto& nearSprite = near.AddComponent<SpriteRenderer>();
  nearSprite.sprite = game::art::keys::kBackgroundNear;
  // Above the far background, which keeps the default order, and below the balls at 5.
  nearSprite.sortingOrder = 1;

  // The centre lies half a thickness outside the field, which puts the inner face at x = -2.7. The
  // 2 extra units of length let the walls overlap at the corners.
  MakeWall(world, {-kHalfWidth - 0.5f, 0}, {1, 2 * kHalfHeight + 2});
  MakeWall(world, {kHalfWidth + 0.5f, 0}, {1, 2 * kHalfHeight + 2});
  MakeWall(world, {0, kHalfHeight + 0.5f}, {2 * kHalfWidth + 2, 1});
  MakeWall(world, {0, -kHalfHeight + 0.5f}, {2 * kHalfWidth + 2, 1});

  SceneObject& directorObject = world.CreateObject("Director");
  auto& director = directorObject.AddComponent<DemoDirector>();
  director.ball = Template("Ball", [](SceneObject& root) {
    // Bouncer tests for this tag on both bodies before it counts a hit.
    root.SetTag(game::tags::kEnemy);
    // One choice sets both the picture and the spark colour, so the two match.
    bool spiky = Random::Range(0, 2) == 0;
    auto& sprite = root.AddComponent<SpriteRenderer>();
    sprite.sprite = spiky ? game::art::keys::kEnemySpiky : game::art::keys::kEnemyHorned;
    sprite.sortingOrder = 5;
    auto& body = root.AddComponent<Rigidbody2D>();
    // Without gravity or turning, Bouncer alone decides how the ball moves.
    body.SetGravityScale(0);
    body.SetFixedRotation(true);
    root.AddComponent<CircleCollider2D>(0.45f);
    root.AddComponent<Bouncer>().speed = 2.2f;
    root.AddComponent<AudioSource>();
    // Made as a child of the ball, because Bouncer looks for the particle system among its
    // children.
    SceneObject& burst = root.GetWorld().CreateObject("Burst", &root.transform);
    auto& fx = burst.AddComponent<ParticleSystem>();
    fx.settings.sprite = game::art::keys::kParticleSpark;
    fx.settings.burst = 14;
    fx.settings.colorStart = spiky ? Color{1, 0.5f, 0.6f, 1} : Color{1, 0.75f, 0.3f, 1};
  });

  // The interface: a title, a status line, a fill running down and a button.
  SceneObject& canvasObject = world.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  canvasObject.AddComponent<CanvasScaler>();
  Place(canvasObject, {0, 0}, {0, 0}, {0, 0}).StretchToParent();

  SceneObject& title = world.CreateObject("Title", &canvasObject.transform);
  Place(title, {0.5f, 0}, {0, 40}, {500, 60});
  auto& titleText = title.AddComponent<Text>();
  titleText.text = "Switchback engine demo";
  titleText.fontSize = 34;
  titleText.bold = true;
  titleText.alignment = TextAnchor::MiddleCenter;

  SceneObject& statusObject = world.CreateObject("Status", &canvasObject.transform);
  Place(statusObject, {0.5f, 0}, {0, 100}, {500, 40});
  auto& statusText = statusObject.AddComponent<Text>();
  statusText.fontSize = 22;
  statusText.alignment = TextAnchor::MiddleCenter;
  // The director already exists by now; its EveryFrame skips the label and the dial while their
  // references are empty.
  director.status = statusText;

  SceneObject& dial = world.CreateObject("Timer", &canvasObject.transform);
  Place(dial, {0, 1}, {30, -30}, {120, 120});
  auto& back = dial.AddComponent<Image>();
  back.sprite = game::art::keys::kBoosterBack;
  back.type = Image::Type::Filled;
  director.fill = back;
  SceneObject& icon = world.CreateObject("Icon", &dial.transform);
  Place(icon, {0.5f, 0.5f}, {0, 0}, {80, 80}).pivot = {0.5f, 0.5f};
  icon.AddComponent<Image>().sprite = game::art::keys::kIconClone;

  SceneObject& buttonObject = world.CreateObject("PauseButton", &canvasObject.transform);
  Place(buttonObject, {1, 1}, {-30, -40}, {200, 90});
  auto& buttonImage = buttonObject.AddComponent<Image>();
  buttonImage.sprite = game::art::keys::kButton;
  buttonImage.type = Image::Type::Sliced;
  auto& button = buttonObject.AddComponent<Button>();
  button.targetGraphic = &buttonImage;
  DemoDirector* d = &director;
  // The flag is read at the click, so the button toggles correctly after the key or the routine
  // has changed it. The raw pointer requires that the director still exists then.
  button.onClick.AddListener([d] { d->SetPaused(!d->paused); });
  SceneObject& label = world.CreateObject("Label", &buttonObject.transform);
  Place(label, {0, 0}, {0, 0}, {0, 0}).StretchToParent();
  auto& labelText = label.AddComponent<Text>();
  labelText.text = "Pause";
  labelText.fontSize = 28;
  labelText.bold = true;
  labelText.alignment = TextAnchor::MiddleCenter;
}

}  // namespace

// Must run before the scene is loaded by this name.
void RegisterDemoScene(World& world) {
  world.Scenes().Register(kDemoSceneName, BuildDemo);
}

}  // namespace app
