// The settings screen's parts: the switch, canvas fitting, screen-shape classes and their
// pictures, the how-to overlay, sharing and rating.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/device_services.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/settings/canvas_scaler_by_screen_size.h"
#include "game/settings/how_to_controller.h"
#include "game/settings/image_device_manager_ui.h"
#include "game/settings/rate_us_controller.h"
#include "game/settings/settings_global.h"
#include "game/settings/settings_init.h"
#include "game/settings/share_controller.h"
#include "game/settings/store_link.h"
#include "game/settings/ui_switch.h"
#include "sdk/api/api_connection.h"

namespace {

// Records what the game hands the device: opened links and clipboard texts.
class RecordingDevice final : public engine::DeviceServices {
 public:
  // Both lists only grow and keep call order, so a test compares its whole history: one expected
  // entry also proves there was no second call.
  std::vector<std::string> opened;
  std::vector<std::string> copied;
  std::string LaunchUrl() const override { return ""; }
  engine::LaunchQuery QueryLaunchable(const std::string&) override { return {}; }
  void OpenUrl(const std::string& url) override { opened.push_back(url); }
  bool CopyToClipboard(const std::string& text) override {
    copied.push_back(text);
    return true;
  }
  engine::NetworkReachability Reachability() override { return engine::NetworkReachability::ViaLocalArea; }
  void OpenSettings() override {}
  std::string PackageName() const override { return "switchback"; }
  void Quit() override {}
};

// Preferences, screen size, device services, store link and API connection are process-wide, so
// the constructor sets what the tests depend on and the destructor detaches the pointers into this
// fixture. Preferences start empty: a test that needs a saved value has to write it before the
// component under test reads it.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    engine::Screen::SetSize(540, 960);
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    // The members are all constructed by the time this body runs, so the pointers registered here
    // refer to live objects until the destructor clears them.
    engine::DeviceServices::Use(&device_);
    world_.Scenes().Register("Settings", [](engine::World&) {});
    world_.LoadSceneNow("Settings");
  }
  ~SettingsTest() override {
    // Both pointers lead to members of this fixture and must be cleared before those members are
    // destroyed, which happens right after this body.
    engine::DeviceServices::Use(nullptr);
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::Screen::SetSize(540, 960);
    StoreLink::Set("");
  }

  // A switch as the screens build it: a knob image under the switch's object.
  UISwitch& AddSwitch(const char* key, int* changes, bool onPause = false) {
    auto& object = world_.CreateObject("Switch");
    object.AddComponent<engine::RectTransform>();
    auto& knob = world_.CreateObject("Pin", &object.transform).AddComponent<engine::Image>();
    knob.Object().AddComponent<engine::RectTransform>();
    auto& toggle = object.AddComponent<UISwitch>();
    // The fields are filled in after AddComponent, so the tests run one frame before they look at
    // the loaded state.
    toggle.value = key;
    toggle.pin = knob;
    toggle.onPause = onPause;
    // A pause switch gets no pin animation, so pinAnimation may be read only on switches built
    // with onPause false.
    if (!onPause) {
      auto& animation = object.AddComponent<SwitchPinAnimation>();
      animation.target = knob;
      toggle.pinAnimation = animation;
    }
    // Attached before the first frame so that the event of the initial load is counted too. The
    // lambda keeps the caller's pointer, so the counter must live as long as the switch can raise
    // events.
    toggle.valueChanged.AddListener([changes] { ++*changes; });
    return toggle;
  }

  engine::HttpClient http_;
  // The clock is declared before the world that is built on it, and so is also destroyed after it.
  engine::VirtualClock clock_;
  engine::World world_;
  RecordingDevice device_;
};

TEST_F(SettingsTest, ASwitchWithAMissingKeyStartsOffStoresFalseAndRaisesItsEventOnce) {
  int changes = 0;
  UISwitch& toggle = AddSwitch("music", &changes);
  world_.RunFrames(1);
  // With no stored key the first load settles on Off, writes 0 back and raises the event, so the
  // key exists from the first frame on.
  EXPECT_EQ(toggle.mode, UISwitch::Mode::Off);
  ASSERT_TRUE(engine::Prefs::HasKey("music"));
  EXPECT_EQ(engine::Prefs::GetInt("music"), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(toggle.positionPin, -23.17f);
  EXPECT_EQ(toggle.pinAnimation->clip, SwitchPinAnimation::kFadeOff);
  // Loading again with no change of mode applies nothing.
  toggle.LoadState();
  // The count staying at 1 shows that the event follows a change of mode, not each call of
  // LoadState.
  EXPECT_EQ(changes, 1);
}

TEST_F(SettingsTest, ASwitchWhoseKeyHoldsOneStartsOnWithTheKnobAt2317) {
  // Stored before the switch exists, so the first load finds it. The event is still raised once,
  // although the saved value does not change.
  engine::Prefs::SetInt("sound", 1);
  int changes = 0;
  UISwitch& toggle = AddSwitch("sound", &changes);
  world_.RunFrames(1);
  EXPECT_EQ(toggle.mode, UISwitch::Mode::On);
  EXPECT_FLOAT_EQ(toggle.PinX(), 23.17f);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(engine::Prefs::GetInt("sound"), 1);
}

TEST_F(SettingsTest, AClickFlipsTheStateAndTheKnobSlidesOnPhysicsStepsAtItsSpeed) {
  engine::Prefs::SetInt("music", 1);
  int changes = 0;
  UISwitch& toggle = AddSwitch("music", &changes);
  world_.RunFrames(1);
  // Set after the first frame, when the knob already rests at 23.17, so only the slide started by
  // the click runs at this speed.
  toggle.speed = 60;
  toggle.ChangeState();
  EXPECT_EQ(toggle.mode, UISwitch::Mode::Off);
  EXPECT_EQ(engine::Prefs::GetInt("music"), 0);
  // One event came from the initial load and the second from the click.
  EXPECT_EQ(changes, 2);
  world_.RunFor(0.25);  // 60 units/s: about 15 units of the 46.34
  // After about 15 units the knob is near 23.17 - 15 = 8.17. The bounds, 13.17 and -23.17, are
  // loose because movement comes in whole physics steps.
  EXPECT_LT(toggle.PinX(), 23.17f - 10);
  EXPECT_GT(toggle.PinX(), -23.17f);
  // The remaining 31 units or so take about half a second at 60 units/s. The exact end value shows
  // that the knob stops there and does not overshoot.
  world_.RunFor(1);
  EXPECT_FLOAT_EQ(toggle.PinX(), -23.17f);
}

TEST_F(SettingsTest, TheKnobStandsStillWhileTheTimeScaleIsZero) {
  engine::Prefs::SetInt("music", 1);
  int changes = 0;
  UISwitch& toggle = AddSwitch("music", &changes, true);
  world_.RunFrames(1);
  // At 200 units/s the full 46.34 units take about 0.23 s, so two seconds without movement can
  // only come from the zero time scale, and half a second is enough once time runs again.
  toggle.speed = 200;
  world_.SetTimeScale(0);
  toggle.ChangeState();
  world_.RunFor(2);
  EXPECT_FLOAT_EQ(toggle.PinX(), 23.17f);
  // The pause screen's switch shows the state by the knob's colour instead.
  EXPECT_NEAR(toggle.pin->color.a, 0.31373f, 1e-5);
  // The new state is stored at once, without waiting for the knob to arrive.
  EXPECT_EQ(engine::Prefs::GetInt("music"), 0);
  world_.SetTimeScale(1);
  world_.RunFor(0.5);
  EXPECT_FLOAT_EQ(toggle.PinX(), -23.17f);
}

TEST_F(SettingsTest, ScreenShapesFallIntoThreeDeviceTypes) {
  struct Case {
    int width, height;
    SettingsGlobal::DeviceType type;
  };
  const Case cases[] = {
      {1080, 1620, SettingsGlobal::DeviceType::iPad},           // r = 1.5
      {1080, 1920, SettingsGlobal::DeviceType::iPhoneClassic},  // r = 1.78
      {1125, 2436, SettingsGlobal::DeviceType::iPhoneModern},   // r = 2.17
      {1620, 1080, SettingsGlobal::DeviceType::iPad},           // landscape: the long side over the short
      {1000, 1000, SettingsGlobal::DeviceType::iPad},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsGlobal::RecogniseDeviceType(c.width, c.height), c.type) << c.width << "x" << c.height;
    // Recognising a shape also stores it under "_deviceType", and the current type is read back
    // from there, not worked out from the screen again.
    EXPECT_EQ(SettingsGlobal::GetCurrentDeviceType(), c.type);
    EXPECT_EQ(engine::Prefs::GetInt("_deviceType"), static_cast<int>(c.type));
  }
  // Clears what the last case stored, so the iPad answer below is the default for a missing key.
  engine::Prefs::DeleteAll();
  EXPECT_EQ(SettingsGlobal::GetCurrentDeviceType(), SettingsGlobal::DeviceType::iPad);
}

TEST_F(SettingsTest, SettingsInitRecognisesTheScreenAndSetsThePacing) {
  // 1170 / 540 is about 2.17, the same ratio as 1125 x 2436. No frame runs before the checks, so
  // SettingsInit has to do its work while it is being added.
  engine::Screen::SetSize(540, 1170);
  world_.CreateObject("Init").AddComponent<SettingsInit>();
  EXPECT_EQ(SettingsGlobal::GetCurrentDeviceType(), SettingsGlobal::DeviceType::iPhoneModern);
  EXPECT_EQ(engine::Application::TargetFrameRate(), 300);
  EXPECT_EQ(engine::Application::VSyncCount(), 1);
  // The frame rate target outlives the fixture, so it is set here to keep 300 from reaching later
  // tests.
  engine::Application::SetTargetFrameRate(60);
}

TEST_F(SettingsTest, TheDevicePictureFollowsTheStoredType) {
  for (auto [type, sprite] : {std::pair{SettingsGlobal::DeviceType::iPad, "tablet"},
                              std::pair{SettingsGlobal::DeviceType::iPhoneClassic, "classic"},
                              std::pair{SettingsGlobal::DeviceType::iPhoneModern, "modern"}}) {
    // Stored before the picture is created, because the picture takes its type from the
    // preferences. Each round builds a new object, so no sprite is left over from the round
    // before.
    engine::Prefs::SetInt("_deviceType", static_cast<int>(type));
    auto& object = world_.CreateObject("Picture");
    auto& image = object.AddComponent<engine::Image>();
    auto& pictures = object.AddComponent<ImageDeviceManagerUI>();
    pictures.spriteIPad = "tablet";
    pictures.spriteIPhoneClassic = "classic";
    pictures.spriteIPhoneModern = "modern";
    world_.RunFrames(1);
    EXPECT_EQ(image.sprite, sprite);
  }
}

TEST_F(SettingsTest, TheReferenceResolutionFollowsTheCameraWidthAndTheFixedHeight) {
  auto& canvas = world_.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
  auto& fit = canvas.AddComponent<CanvasScalerByScreenSize>();
  // No frame has run yet: the fit is applied as the component is added, with the 540 coming from
  // the fixture's screen size.
  EXPECT_EQ(fit.resolution, (engine::Vec2{540, 2436}));  // the defaults: camera width, 2436
  EXPECT_EQ(scaler.referenceResolution, fit.resolution);
  fit.fixedHeight = 960;
  engine::Screen::SetSize(640, 960);
  // One frame is enough for the scaler to pick up both the new screen width and the changed fixed
  // height.
  world_.RunFrames(1);
  // (Percentages are taken as value / 100 x percent, so whole numbers may land a hair off.)
  EXPECT_FLOAT_EQ(scaler.referenceResolution.x, 640);
  EXPECT_FLOAT_EQ(scaler.referenceResolution.y, 960);
  // A fixed width replaces the screen's 640 with 1125 as the base. Half of that is 562.5, and 200
  // percent of 960 is 1920.
  fit.isFixWidth = true;
  fit.percentWidthValue = 50;
  fit.percentHeightValue = 200;
  EXPECT_FLOAT_EQ(fit.ReferenceFor(640, 960).x, 1125 / 2.0f);
  EXPECT_FLOAT_EQ(fit.ReferenceFor(640, 960).y, 1920);
  // Divided by 100 first, then multiplied: a width of 401 at 100 percent comes out a hair wider.
  fit.isFixWidth = false;
  fit.percentWidthValue = 100;
  const float hundredth = 401.0f / 100;
  // Compared with EXPECT_EQ on purpose: EXPECT_FLOAT_EQ accepts a few units of rounding and could
  // not tell this result from a plain 401.
  EXPECT_EQ(fit.ReferenceFor(401, 960).x, hundredth * 100);
  EXPECT_NE(fit.ReferenceFor(401, 960).x, 401.0f);
  fit.isFixWidth = true;
  // With percentages off the bases come through unscaled: the fixed width 1125 and, as the height
  // is no longer fixed, the 960 passed in.
  fit.percentWidth = fit.percentHeight = false;
  fit.isFixHeight = false;
  EXPECT_EQ(fit.ReferenceFor(640, 960), (engine::Vec2{1125, 960}));
}

TEST_F(SettingsTest, TheShareTextUsesZeroWithoutAStoredHighScore) {
  auto& share = world_.CreateObject("Share").AddComponent<ShareController>();
  share.appLink = "https://store.example.net/switchback";
  world_.RunFrames(1);
  EXPECT_EQ(share.subject, engine::Application::ProductName());
  // The link follows the score directly, with no space or line break between them.
  EXPECT_EQ(share.ComposeShareText(), "Beat my  score: 0https://store.example.net/switchback");
  // The score is read on each call, so the new value shows without another frame.
  engine::Prefs::SetInt("highScore", 412);
  EXPECT_EQ(share.ComposeShareText(), "Beat my  score: 412https://store.example.net/switchback");
}

TEST_F(SettingsTest, SharingCopiesTheTextAndShowsTheNoteForABrieflyWhile) {
  auto& note = world_.CreateObject("Copied");
  auto& share = world_.CreateObject("Share").AddComponent<ShareController>();
  share.copiedNote = &note;
  world_.RunFrames(1);
  // The note was created active; the first frame hides it until something is shared.
  EXPECT_FALSE(note.ActiveSelf());
  share.Share();
  EXPECT_EQ(device_.copied, (std::vector<std::string>{"Beat my  score: 0"}));
  EXPECT_TRUE(note.ActiveSelf());
  // The extra 0.1 s carries the run past the moment the note is hidden, so the check does not
  // depend on the exact frame.
  world_.RunFor(ShareController::kNoteSeconds + 0.1);
  EXPECT_FALSE(note.ActiveSelf());
}

TEST_F(SettingsTest, RatingOpensTheStoreLinkAndNothingWithoutOne) {
  auto& rate = world_.CreateObject("Rate").AddComponent<RateUsController>();
  // Without a link the call must not reach the device at all, not even with an empty address.
  rate.Open();
  EXPECT_TRUE(device_.opened.empty());
  rate.link = "https://store.example.net/switchback";
  rate.Open();
  EXPECT_EQ(device_.opened, (std::vector<std::string>{"https://store.example.net/switchback"}));
}

TEST_F(SettingsTest, TheStoreLinkKeepsOnlyAnHttpsLink) {
  EXPECT_TRUE(StoreLink::Get().empty());
  StoreLink::Set("https://store.example.net/app?id=1");
  EXPECT_EQ(StoreLink::Get(), "https://store.example.net/app?id=1");
  for (const char* bad : {"http://store.example.net", "javascript:alert(1)", "https://a b", "https://"}) {
    // A rejected link also clears the stored one: the first bad value replaces the good link set
    // above, and Get then returns nothing instead of the old link.
    StoreLink::Set(bad);
    EXPECT_TRUE(StoreLink::Get().empty()) << bad;
  }
}

// The overlay's templates: the background layer holds "ArrowFirst", the front one "ArrowLast".
engine::Template Layer(const char* name, const char* arrow) {
  // The lambda keeps the bare pointer `arrow`, so pass a string literal or something else that
  // outlives the template.
  return engine::Template(name, [arrow](engine::SceneObject& root) {
    root.AddComponent<engine::RectTransform>();
    auto& button = root.GetWorld().CreateObject(arrow, &root.transform);
    button.AddComponent<engine::RectTransform>();
    button.AddComponent<engine::Button>();
  });
}

TEST_F(SettingsTest, TheHowToOverlayShowsOnceAndItsLastArrowEndsItForGood) {
  // Builds a new controller per call, so the same setup can stand for a first and a later visit.
  auto make = [this] {
    auto& howTo = world_.CreateObject("HowTo").AddComponent<HowToController>();
    howTo.howToCanvas = engine::Template(
        "HowToCanvas", [](engine::SceneObject& root) { root.AddComponent<engine::Canvas>(); });
    howTo.backgroundSprite = Layer("Back", "ArrowFirst");
    howTo.frontSprite = Layer("Front", "ArrowLast");
    return &howTo;
  };
  auto& home = world_.CreateObject("HomePanel4");
  HowToController* howTo = make();
  world_.RunFor(0.15);
  // Only 0.15 s have passed here; the next 0.1 s bring the total to 0.25 s, past the delay.
  EXPECT_EQ(howTo->howToCanvasCopy, nullptr);  // 0.2 s after activation
  world_.RunFor(0.1);
  ASSERT_NE(howTo->howToCanvasCopy, nullptr);
  EXPECT_FALSE(home.ActiveSelf());
  // The front layer is already created but inactive; pressing the first arrow only activates it.
  EXPECT_FALSE(howTo->frontCopy->ActiveSelf());
  world_.Find("ArrowFirst")->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(howTo->frontCopy->ActiveSelf());
  world_.Find("ArrowLast")->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(GameDataManager::Instance()->GetGameConfig<bool>(GameConfigKeys::FirstEntry)->ToBool());
  // Removal is not immediate, so time has to pass first. The controller's own object goes too,
  // which leaves `howTo` dangling: do not use it below.
  world_.RunFor(0.6);
  EXPECT_EQ(world_.Find("HowTo"), nullptr);
  EXPECT_EQ(world_.Find("ArrowLast"), nullptr);
  EXPECT_EQ(world_.Find("ArrowFirst"), nullptr);
  // The next visit shows nothing.
  HowToController* again = make();
  // One second is well past the 0.2 s delay, so a missing canvas means the stored FirstEntry value
  // held it back.
  world_.RunFor(1);
  EXPECT_EQ(again->howToCanvasCopy, nullptr);
}

}  // namespace
