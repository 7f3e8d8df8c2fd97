#pragma once

#include "tools/flat/FlatPayloads.h"

#include <string>
#include <utility>
#include <vector>

namespace flattool {

// Seeds for the Flat fuzz targets, by target and file name: whole Flats of
// every header form and every entry kind for "FlatFile", a Flat that plays
// behind a run of actions for "FlatPlayback", and a version byte followed by
// each kind of payload for "FlatPayloads". Textures are PNG
// files, so that the fuzzer reaches the image decoder.
std::vector<std::pair<std::string, Bytes>> MakeFlatSeeds();

} // namespace flattool
