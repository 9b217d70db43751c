// The SDK's single-instance base: the same behaviour as the game's (see engine/core/singleton.h).
#pragma once

#include "engine/core/singleton.h"

namespace OrvikSDK {
template <class T>
using Singleton = engine::Singleton<T>;
}  // namespace OrvikSDK
