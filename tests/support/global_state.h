// The process-wide settings a test points somewhere, put back to their start-up state when the
// scope ends, whatever the test did meanwhile. Declare a scope after the things it points at
// (clients, stores, devices, the world): it ends first, so nothing points at them when they go.
#pragma once

#include <string>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/assets.h"
#include "engine/device/device_services.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "sdk/api/api_connection.h"

namespace test_support {

// The API client's statics: HTTP client, base URL, signing key, network check and clock.
class ApiConnectionScope {
 public:
  ApiConnectionScope() { Reset(); }
  ~ApiConnectionScope() { Reset(); }
  ApiConnectionScope(const ApiConnectionScope&) = delete;
  ApiConnectionScope& operator=(const ApiConnectionScope&) = delete;

  void Point(engine::HttpClient* client, std::string baseUrl, std::string secret) const {
    OrvikSDK::ApiConnection::SetHttpClient(client);
    OrvikSDK::ApiConnection::BaseURL = std::move(baseUrl);
    OrvikSDK::ApiConnection::SetSecret(std::move(secret));
  }

  static void Reset() {
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::SetNetworkCheck({});
    OrvikSDK::ApiConnection::SetClock({});
    OrvikSDK::ApiConnection::SetSecret("");
    OrvikSDK::ApiConnection::BaseURL.clear();
  }
};

// The engine's statics a scene test touches: the preferences store in use, the device services,
// the quit request and the settings-asset cache.
class EngineStateScope {
 public:
  EngineStateScope() { Reset(); }
  ~EngineStateScope() { Reset(); }
  EngineStateScope(const EngineStateScope&) = delete;
  EngineStateScope& operator=(const EngineStateScope&) = delete;

  static void Reset() {
    engine::DeviceServices::Use(nullptr);
    engine::Prefs::Use(nullptr);
    engine::Application::ResetQuit();
    engine::Resources::ClearCache();
  }
};

}  // namespace test_support
