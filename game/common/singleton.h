// The game's single-instance base (see engine/core/singleton.h for how Instance() finds or makes one).
#pragma once

#include "engine/core/singleton.h"

template <class T>
using Singleton = engine::Singleton<T>;
