/*
 * Implements the delay-based filters: all-pass, comb, a bank of parallel combs and a multi-tap
 * delay. Each works in place on a block and may make it longer, so that the echo can ring on after
 * the input ends. Past samples are kept per channel in rings or history vectors, which lets an
 * echo cross from one block into the next. The comb bank owns ordinary comb filters and adds their
 * outputs, while the multi-tap delay has no feedback and sums earlier inputs only.
 */
#include "sound/filter/DelayFilterProcess.h"

#include <algorithm>

namespace zure {

namespace {

std::uint32_t LargestTap(const std::vector<std::uint32_t>& taps)
{
    // An empty list counts as 0, which still gives the delay line one slot.
    return taps.empty() ? 0 : *std::max_element(taps.begin(), taps.end());
}

} // namespace

CAllPassFilterProcess::CAllPassFilterProcess(std::uint32_t delay, float coefficient)
    : m_delay(delay),
      m_coefficient(coefficient),
      m_leftInput(delay),
      m_leftOutput(delay),
      m_rightInput(delay),
      m_rightOutput(delay)
{
}

void CAllPassFilterProcess::Run(std::vector<float>& block, int frames, CRingBuffer& input, CRingBuffer& output)
{
    AppendTail(block, GetTailLength(), frames);
    const float g = m_coefficient;
    for (float& x : block) {
        // Both references name slots written one ring length ago. The output has to be computed
        // before they are overwritten with the current input and output.
        float& xd = input.At(0);
        float& yd = output.At(0);
        const float y = g * yd + xd - g * x;
        xd = x;
        yd = y;
        input.Advance(1);
        output.Advance(1);
        x = y;
    }
}

void CAllPassFilterProcess::ProcessMono(std::vector<float>& block, int frames)
{
    Run(block, frames, m_leftInput, m_leftOutput);
}

void CAllPassFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    Run(left, frames, m_leftInput, m_leftOutput);
    Run(right, frames, m_rightInput, m_rightOutput);
}

CCombFilterProcess::CCombFilterProcess(std::uint32_t delay, float inputRatio, float feedbackRatio)
    : m_delay(delay), m_inputRatio(inputRatio), m_feedbackRatio(feedbackRatio)
{
}

void CCombFilterProcess::Run(std::vector<float>& block, int frames, std::vector<float>& history) const
{
    // A short block is filled up with silence, through which the feedback keeps sounding; a longer
    // block keeps its full length.
    if (frames > 0 && block.size() < static_cast<std::size_t>(frames))
        block.resize(static_cast<std::size_t>(frames), 0.0f);
    const std::size_t delay = m_delay;
    const std::size_t kept = history.size();
    for (std::size_t j = 0; j < block.size(); ++j) {
        float fed = 0.0f;
        if (delay == 0)
            fed = 0.0f; // no earlier output to feed back
        else if (j >= delay)
            fed = block[j - delay];
        else if (kept + j >= delay)
            fed = history[kept + j - delay];
        block[j] = m_inputRatio * block[j] + m_feedbackRatio * fed;
    }
    // The most recent outputs, at most one delay of them.
    history.insert(history.end(), block.begin(), block.end());
    // Blocks shorter than the delay add up: with a delay of 4, two blocks of 3 make 6 samples, of
    // which the last 4 stay. A delay of 0 empties the history.
    if (history.size() > delay)
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(delay));
}

void CCombFilterProcess::ProcessMono(std::vector<float>& block, int frames)
{
    Run(block, frames, m_leftHistory);
}

void CCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    Run(left, frames, m_leftHistory);
    Run(right, frames, m_rightHistory);
}

CMultiCombFilterProcess::CMultiCombFilterProcess(const std::vector<std::uint32_t>& leftTaps,
                                                 const std::vector<std::uint32_t>& rightTaps, float inputRatio,
                                                 float feedbackRatio)
{
    // The bank holds these pointers for its whole life and gives each one up with a single Release
    // in the destructor.
    for (std::uint32_t tap : leftTaps)
        m_left.push_back(new CCombFilterProcess(tap, inputRatio, feedbackRatio));
    for (std::uint32_t tap : rightTaps)
        m_right.push_back(new CCombFilterProcess(tap, inputRatio, feedbackRatio));
}

CMultiCombFilterProcess::~CMultiCombFilterProcess()
{
    for (CCombFilterProcess* comb : m_left)
        comb->Release();
    for (CCombFilterProcess* comb : m_right)
        comb->Release();
}

void CMultiCombFilterProcess::Run(std::vector<CCombFilterProcess*>& combs, std::vector<float>& block, int frames)
{
    std::vector<float> sum(static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    // A channel without taps becomes silence of the requested length, not the unfiltered input.
    if (combs.empty()) {
        block = std::move(sum);
        return;
    }
    for (std::size_t i = 0; i + 1 < combs.size(); ++i) {
        // Every comb must see the same input, so all but the last work on a copy. The last one may
        // overwrite the block itself, which saves one copy.
        std::vector<float> copy = block;
        combs[i]->ProcessMono(copy, frames);
        if (sum.size() < copy.size())
            sum.resize(copy.size(), 0.0f);
        for (std::size_t k = 0; k < copy.size(); ++k)
            sum[k] += copy[k];
    }
    combs.back()->ProcessMono(block, frames);
    for (std::size_t k = 0; k < block.size() && k < sum.size(); ++k)
        block[k] += sum[k];
}

void CMultiCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    Run(m_left, left, frames);
    Run(m_right, right, frames);
}

unsigned CMultiCombFilterProcess::GetTailLength()
{
    // The longest tail of either side counts, since the shorter echoes end within it.
    unsigned tail = 0;
    for (CCombFilterProcess* comb : m_left)
        tail = std::max(tail, comb->GetTailLength());
    for (CCombFilterProcess* comb : m_right)
        tail = std::max(tail, comb->GetTailLength());
    return tail;
}

// The lines are sized from the members, as the parameters have been moved from by then; this needs
// the taps declared before the lines. The extra slot holds the current sample, so a largest tap of
// 3 needs 4.
CMultiTapDelayProcess::CMultiTapDelayProcess(std::vector<std::uint32_t> leftTaps, std::vector<std::uint32_t> rightTaps,
                                             float inputRatio, float delaySignalRatio)
    : m_rightTaps(std::move(rightTaps)),
      m_leftTaps(std::move(leftTaps)),
      m_inputRatio(inputRatio),
      m_delaySignalRatio(delaySignalRatio),
      // Sized by the largest tap, wherever it stands in the list.
      m_leftLine(LargestTap(m_leftTaps) + 1),
      m_rightLine(LargestTap(m_rightTaps) + 1)
{
}

unsigned CMultiTapDelayProcess::GetTailLength()
{
    return std::max(LargestTap(m_leftTaps), LargestTap(m_rightTaps));
}

void CMultiTapDelayProcess::Run(std::vector<float>& block, const std::vector<std::uint32_t>& taps,
                                CRingBuffer& line) const
{
    for (float& x : block) {
        // Stepping back puts the new sample at 0 and moves the older ones up by one, so the input
        // of t frames ago is found at t. A tap of 0 adds the current input once more.
        line.Advance(-1);
        line.At(0) = x;
        float delayed = 0.0f;
        for (std::uint32_t tap : taps)
            delayed += line.At(tap);
        x = m_inputRatio * x + m_delaySignalRatio * delayed;
    }
}

void CMultiTapDelayProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    // Both sides get the longer of the two tails, so unequal taps do not make the channels differ
    // in the tail requested.
    const unsigned tail = GetTailLength();
    AppendTail(left, tail, frames);
    AppendTail(right, tail, frames);
    Run(left, m_leftTaps, m_leftLine);
    Run(right, m_rightTaps, m_rightLine);
}

} // namespace zure
