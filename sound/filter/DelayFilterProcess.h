#pragma once

#include "foundation/common/RefCounter.h"
#include "sound/filter/FilterProcess.h"
#include "sound/filter/RingBuffer.h"

#include <cstdint>
#include <vector>

namespace zure {

// y = g y' + x' - g x, where x' and y' are the input and the output one
// ring's length earlier (the ring is the smallest power of two not below
// the delay, which is how far it reaches back).
class CAllPassFilterProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    // delay > 0: a line of no length cannot hold anything back.
    CAllPassFilterProcess(std::uint32_t delay, float coefficient);
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override { return DecayTail(m_coefficient, m_delay); }
    bool NeedsStereo() override { return false; }

private:
    void Run(std::vector<float>& block, int frames, CRingBuffer& input, CRingBuffer& output);

    std::uint32_t m_delay;
    float m_coefficient;
    CRingBuffer m_leftInput, m_leftOutput, m_rightInput, m_rightOutput;
};

// y[j] = input ratio x[j] + feedback ratio y[j - delay], its history kept
// across blocks.
class CCombFilterProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    CCombFilterProcess(std::uint32_t delay, float inputRatio, float feedbackRatio);
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override { return DecayTail(m_feedbackRatio, m_delay); }
    bool NeedsStereo() override { return false; }

private:
    void Run(std::vector<float>& block, int frames, std::vector<float>& history) const;

    std::uint32_t m_delay;
    float m_inputRatio;
    float m_feedbackRatio;
    std::vector<float> m_leftHistory, m_rightHistory;
};

// The sum of one comb per tap, per channel.
class CMultiCombFilterProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    CMultiCombFilterProcess(const std::vector<std::uint32_t>& leftTaps, const std::vector<std::uint32_t>& rightTaps,
                            float inputRatio, float feedbackRatio);
    ~CMultiCombFilterProcess() override;
    void ProcessMono(std::vector<float>&, int) override {}
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override;
    bool NeedsStereo() override { return true; }

private:
    static void Run(std::vector<CCombFilterProcess*>& combs, std::vector<float>& block, int frames);

    std::vector<CCombFilterProcess*> m_left, m_right;
};

// The input plus the delay ratio times the input of each tap's frames
// earlier.
class CMultiTapDelayProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    CMultiTapDelayProcess(std::vector<std::uint32_t> leftTaps, std::vector<std::uint32_t> rightTaps, float inputRatio,
                          float delaySignalRatio);
    void ProcessMono(std::vector<float>&, int) override {}
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override;
    bool NeedsStereo() override { return true; }

private:
    void Run(std::vector<float>& block, const std::vector<std::uint32_t>& taps, CRingBuffer& line) const;

    std::vector<std::uint32_t> m_rightTaps, m_leftTaps;
    float m_inputRatio;
    float m_delaySignalRatio;
    CRingBuffer m_leftLine, m_rightLine;
};

} // namespace zure
