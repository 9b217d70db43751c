/*
 * Distributes loaded settings to the process-wide holders that the API connection, ads, rooms,
 * skins and store link read.
 */
#include "app/config/ad_settings.h"
#include "app/config/deployment_settings.h"
#include "app/config/room_settings.h"
#include "app/config/skin_settings.h"

#include "game/settings/store_link.h"
#include "sdk/api/api_connection.h"

namespace app {

void ApplyDeploymentSettings(const DeploymentSettings& settings) {
  OrvikSDK::ApiConnection::BaseURL = settings.BaseURL;
  OrvikSDK::ApiConnection::SetSecret(settings.SigningKey);
  ApplyAdSettings(settings);
  ApplyRoomSettings(settings);
  ApplySkinSettings(settings);
  const auto link = settings.others.find("StoreLink");
  // A missing member sets an empty link, replacing one set by an earlier call.
  StoreLink::Set(link != settings.others.end() ? link->second : "");
}

}  // namespace app
