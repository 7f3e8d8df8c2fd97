#include "sound/filter/SoundDataFiltered.h"

namespace zure {

ISoundData* CreateFilteredSoundData(ISoundData* data, IWaveFormat*, const std::string&)
{
    return data;
}

} // namespace zure
