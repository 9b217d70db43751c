// Feeds the frame's SDL events to the input facility. Mouse positions are taken as SDL reports
// them (logical pixels once the renderer has a logical size); finger positions, which SDL gives
// as fractions of the window, are scaled by Screen's size. Mouse events that SDL synthesises from
// touches are dropped, since the fingers already arrive on their own.
#pragma once

#include <SDL.h>

#include <span>

namespace engine {

void FeedSdlEvent(const SDL_Event& event);
void FeedSdlEvents(std::span<const SDL_Event> events);

}  // namespace engine
