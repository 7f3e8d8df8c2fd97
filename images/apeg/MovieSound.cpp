/*
 * Keeps one global pointer to the registered channels, null at first and never deleted here.
 */
#include "images/apeg/MovieSound.h"

namespace apeg {

namespace {
IMovieSoundChannels* g_channels = nullptr;
}

IMovieSoundChannels* GetMovieSoundChannels() { return g_channels; }
void SetMovieSoundChannels(IMovieSoundChannels* channels) { g_channels = channels; }

} // namespace apeg
