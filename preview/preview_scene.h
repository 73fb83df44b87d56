// The preview's scene: a dark ground with a grid, seen at three-quarter view, and a row of
// game marker records of every kind the plug-in draws.
#pragma once

#include <cstdint>

#include "standin/game_device.h"

void SetPreviewCamera(GameDevice* game);

// Draws one frame at the plug-in clock `tickMilliseconds`. Returns how many marker records the
// game's routines handed back undrawn (0 when the plug-in drew every one); the scene draws those
// as the game would, plain.
int DrawPreviewFrame(GameDevice* game, uint32_t tickMilliseconds);

// While a colour is being picked (before it is saved), the markers that take the override colour
// are handed to the plug-in in that colour, so that they show it; picking false ends that.
void ShowPickedColour(bool picking, uint8_t red, uint8_t green, uint8_t blue);
