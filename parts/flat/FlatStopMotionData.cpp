/*
 * Reads one picture sequence in file order: padded name, frames per picture, play mode; the first
 * field that fails ends it.
 */
#include "parts/flat/FlatStopMotionData.h"

#include "parts/flat/FlatFields.h"

namespace partsengine {

bool CFlatStopMotionData::Read(fileimage::CFileImageAnalyser& reader)
{
    m_cgName.clear();
    m_framesPerPicture = 0;
    m_playMode = kHoldLast;
    return flatfields::ReadPaddedString(reader, m_cgName) && reader.ReadInt32(m_framesPerPicture) &&
           m_framesPerPicture > 0 && reader.ReadInt32(m_playMode);
}

} // namespace partsengine
