#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/fileimage/FileImageAnalyser.h"

#include <cstdint>
#include <string>

namespace partsengine {

// A picture sequence of the library: the first picture's CG name (the
// others are numbered after it), how many frames each shows and how it
// plays. A play mode outside 0 to 3 is kept as read; playback chooses.
class CFlatStopMotionData final : public common::SuicideRefCounter<IInterface> {
public:
    static constexpr std::int32_t kHoldLast = 0;
    static constexpr std::int32_t kLoop = 1;
    static constexpr std::int32_t kBackAndForth = 2;
    static constexpr std::int32_t kFirstOnly = 3;

    CFlatStopMotionData() = default;

    // Frames per picture below 1 fail.
    bool Read(fileimage::CFileImageAnalyser& reader);

    const std::string& GetCGName() const { return m_cgName; }
    std::int32_t GetFramesPerPicture() const { return m_framesPerPicture; }
    std::int32_t GetPlayMode() const { return m_playMode; }

private:
    ~CFlatStopMotionData() override = default;

    std::string m_cgName;
    std::int32_t m_framesPerPicture = 1;
    std::int32_t m_playMode = kHoldLast;
};

} // namespace partsengine
