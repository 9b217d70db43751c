/*
 * Answers the game's questions to the desktop by asking external programs, SDL and the network
 * interface list, with options that can replace most of those answers. Each method looks at its
 * override first, so a run with the options set starts no program and needs no window. Links from
 * a second start come in through Poll, which updates the launch link and passes it on. The end of
 * the file holds the process-wide pointer through which the current device is reached, with a
 * fallback while none is set.
 */
#include "engine/device/desktop_device.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <SDL.h>

#include <fstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/device/process_spawn.h"

namespace engine {

// Failing to listen is only logged: the game still runs, and Poll then does nothing because the
// channel has no socket.
DesktopDevice::DesktopDevice(DesktopDeviceOptions options) : options_(std::move(options)) {
  if (!options_.deepLinkSocket.empty()) {
    std::string error;
    if (!channel_.Listen(options_.deepLinkSocket, error))
      log::Warning("deep links from a second start are off: {}", error);
  }
}

DesktopDevice::~DesktopDevice() = default;

void DesktopDevice::Poll() {
  // The launch link is replaced before the delivery, so whatever the delivery runs already reads
  // the new one from LaunchUrl().
  channel_.Poll([this](const std::string& url) {
    // The latest link handed over is the one the app now counts as opened with: the login that
    // runs again after a pause reads it.
    options_.launchUrl = url;
    DeliverDeepLink(url);
  });
}

// Keeps "not installed" apart from "could not find out": the latter sets queryFailed with a
// reason. A configured launcherInstalled wins even when no scheme is set.
LaunchQuery DesktopDevice::QueryLaunchable(const std::string& packageId) {
  LaunchQuery result;
  if (options_.launcherInstalled) {
    result.found = *options_.launcherInstalled;
    return result;
  }
  if (options_.launcherScheme.empty()) {
    result.queryFailed = true;
    result.failure = "no launcher scheme is configured for " + packageId;
    return result;
  }
  // The launcher counts as installed when a program is registered for its links.
  auto answer = RunAndRead({"xdg-mime", "query", "default", "x-scheme-handler/" + options_.launcherScheme});
  if (!answer) {
    result.queryFailed = true;
    result.failure = "xdg-mime could not be asked";
    return result;
  }
  // xdg-mime prints the name of the registered desktop entry, or nothing. "launcher.desktop\n"
  // therefore counts as found, a lone "\n" does not.
  result.found = answer->find_first_not_of(" \t\r\n") != std::string::npos;
  return result;
}

void DesktopDevice::Record(const std::string& line) {
  // Opened and closed for each line in append mode, so a reader sees every line once the call
  // returns and earlier lines stay.
  std::ofstream out(options_.recordOpenedUrlsTo, std::ios::app);
  out << line << '\n';
}

bool DesktopDevice::CopyToClipboard(const std::string& text) {
  if (!options_.recordOpenedUrlsTo.empty()) {
    Record("clipboard: " + text);
    return true;
  }
  // SDL's clipboard belongs to its video system, so a run without a window reports false here
  // instead of calling into it.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    log::Info("clipboard: no window system to copy to");
    return false;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    log::Warning("clipboard: {}", SDL_GetError());
    return false;
  }
  return true;
}

void DesktopDevice::OpenUrl(const std::string& url) {
  // Comes before the recording, so refused text is not written there either. As a scheme must
  // start with a letter, xdg-open cannot be given an argument that begins with '-' and reads as an
  // option.
  if (!LooksLikeUrl(url)) {
    log::Warning("open url: refused a text that is not a link");
    return;
  }
  if (!options_.recordOpenedUrlsTo.empty()) {
    Record(url);
    return;
  }
  if (!SpawnDetached({"xdg-open", url})) log::Warning("open url: xdg-open could not be started");
}

NetworkReachability DesktopDevice::Reachability() {
  // Read again at each call, so a test can change the network while the game runs. A missing file
  // or an unknown word counts as the local network.
  if (!options_.networkStateFile.empty()) {
    std::ifstream in(options_.networkStateFile);
    std::string state;
    in >> state;
    if (state == "none") return NetworkReachability::NotReachable;
    if (state == "carrier") return NetworkReachability::ViaCarrierData;
    return NetworkReachability::ViaLocalArea;
  }
  if (options_.backendOnThisMachine) return NetworkReachability::ViaLocalArea;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // The list has one entry per interface address, and ifa_addr can be null. Loopback is skipped
    // because it is up without any network.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    // UP means the interface is switched on, RUNNING that it has a working link; an unplugged
    // cable typically leaves only the first.
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    // Linux also lists link-level entries, which exist without an IP address, so only IPv4 and
    // IPv6 count.
    if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) up = true;
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}

void DesktopDevice::OpenSettings() {
  if (!options_.recordOpenedUrlsTo.empty()) {
    Record("settings:network");
    return;
  }
  for (const char* program : {"gnome-control-center", "systemsettings", "nm-connection-editor"}) {
    if (!OnPath(program)) continue;
    std::vector<std::string> argv{program};
    if (std::string(program) == "gnome-control-center") argv.push_back("network");
    // A program that is present but fails to start does not end the search; the next one is tried.
    if (SpawnDetached(argv)) return;
  }
  log::Warning("open settings: no network settings program was found");
}

void DesktopDevice::Quit() {
  Application::Quit();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Used until the app installs its device: reports a network, no launcher, and opens nothing.
class NullDevice final : public DeviceServices {
 public:
  std::string LaunchUrl() const override { return {}; }
  LaunchQuery QueryLaunchable(const std::string&) override { return {}; }
  void OpenUrl(const std::string&) override { log::Warning("open url: no device services installed"); }
  NetworkReachability Reachability() override { return NetworkReachability::ViaLocalArea; }
  void OpenSettings() override {}
  std::string PackageName() const override { return "switchback"; }
  void Quit() override { Application::Quit(); }
};

// Returns a reference to the pointer itself, so Use() can assign through it and Current() reads
// the same slot.
DeviceServices*& CurrentDevice() {
  static DeviceServices* device = nullptr;
  return device;
}

}  // namespace

DeviceServices& DeviceServices::Current() {
  static NullDevice fallback;
  DeviceServices* device = CurrentDevice();
  return device ? *device : fallback;
}

// Stores the pointer without taking ownership: the device must outlive its use, and nullptr brings
// back the fallback.
void DeviceServices::Use(DeviceServices* device) {
  CurrentDevice() = device;
}

}  // namespace engine
