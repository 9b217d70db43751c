// The device seam: the phone platform's calls the game and the SDK make, behind one small
// interface. The desktop implementation is DesktopDevice; a phone port writes another.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalArea };

// The answer to "can this app be launched": a failed query is not the same as "not installed".
struct LaunchQuery {
  bool queryFailed = false;
  std::string failure;  // why the query failed
  bool found = false;   // a launch target exists
};

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;

  // The current launch URL: the link the app was opened with, or the latest link handed over
  // while it runs ("" when none).
  virtual std::string LaunchUrl() const = 0;
  // Links that arrive while the app runs (a second start with a link hands it over). Delivered on
  // the main thread from Poll(), after the link has become the current launch URL.
  void SetDeepLinkHandler(std::function<void(const std::string& url)> handler) {
    deepLink_ = std::move(handler);
  }
  // Called once per frame: delivers pending deep links.
  virtual void Poll() {}

  virtual LaunchQuery QueryLaunchable(const std::string& packageId) = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  // Puts text on the system's clipboard (the desktop's stand-in for a phone's share sheet); false
  // when there is none to put it on.
  virtual bool CopyToClipboard(const std::string& /*text*/) { return false; }
  virtual NetworkReachability Reachability() = 0;
  // Opens the system's settings screen for this app (network settings on the desktop).
  virtual void OpenSettings() = 0;
  virtual std::string PackageName() const = 0;
  virtual void Quit() = 0;

  // The services the app installed (or a do-nothing fallback that records nothing).
  static DeviceServices& Current();
  static void Use(DeviceServices* device);

 protected:
  void DeliverDeepLink(const std::string& url) {
    if (deepLink_) deepLink_(url);
  }

 private:
  std::function<void(const std::string&)> deepLink_;
};

}  // namespace engine
