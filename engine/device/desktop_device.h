// The desktop's device services: the launch link from the command line, links from a second start
// over a local socket, xdg-open for links, xdg-mime for "is the launcher installed", the network
// interfaces for reachability, and the desktop's network settings program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/device/deep_link_channel.h"
#include "engine/device/device_services.h"

namespace engine {

struct DesktopDeviceOptions {
  std::string launchUrl;
  std::filesystem::path deepLinkSocket;      // listen here for links from a second start
  std::string launcherScheme;                // URL scheme the launcher handles
  std::optional<bool> launcherInstalled;     // a setting that overrides the xdg-mime answer
  bool backendOnThisMachine = false;         // a loopback backend is reachable without a network
  std::filesystem::path networkStateFile;    // tests: "none" / "carrier" / "local" read at each check
  std::filesystem::path recordOpenedUrlsTo;  // tests: write opened links here instead of opening them
  std::string packageName = "switchback";
};

class DesktopDevice final : public DeviceServices {
 public:
  explicit DesktopDevice(DesktopDeviceOptions options);
  ~DesktopDevice() override;

  std::string LaunchUrl() const override { return options_.launchUrl; }
  void Poll() override;
  LaunchQuery QueryLaunchable(const std::string& packageId) override;
  void OpenUrl(const std::string& url) override;
  // SDL's clipboard (needs the window's video system); with recordOpenedUrlsTo set, the line
  // "clipboard: <text>" goes to that file instead.
  bool CopyToClipboard(const std::string& text) override;
  NetworkReachability Reachability() override;
  void OpenSettings() override;
  std::string PackageName() const override { return options_.packageName; }
  void Quit() override;

  bool ListeningForLinks() const { return channel_.IsListening(); }

 private:
  void Record(const std::string& line);

  DesktopDeviceOptions options_;
  DeepLinkChannel channel_;
};

}  // namespace engine
