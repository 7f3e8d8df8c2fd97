#pragma once

#include <string>

class ISoundData;
class IWaveFormat;

namespace zure {

// Wraps decoded data in the filter set of that name from the main EX data.
// Takes over the caller's reference to data and returns the data to use
// (the same when there is nothing to wrap).
ISoundData* CreateFilteredSoundData(ISoundData* data, IWaveFormat* format, const std::string& filterName);

} // namespace zure
