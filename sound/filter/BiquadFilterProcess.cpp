/*
 * Filters blocks of samples in place with one recurrence, Run, whose five coefficients are worked
 * out once by the constructor of each filter kind. A constructor turns its frequency into an angle
 * per sample, derives alpha from q or the bandwidth, and passes six raw values to SetCoefficients.
 * The state of each channel outlives the call, so consecutive blocks join without a break.
 */
#include "sound/filter/BiquadFilterProcess.h"

#include <cmath>

namespace zure {

namespace {

float AngularFrequency(float frequency, int rate)
{
    // A rate of 0 counts as 44100. At that rate 11025 Hz gives about 1.571, a quarter turn per
    // sample.
    return 6.2831855f * frequency / static_cast<float>(rate != 0 ? rate : 44100);
}

// The band-pass and equaliser alpha for a bandwidth in octaves.
float BandAlpha(float w0, float bandwidth)
{
    const float s = std::sin(w0);
    // The sine is a divisor, so the frequency must lie strictly between 0 and half the rate.
    return s * static_cast<float>(std::sinh(0.3465736 * bandwidth * w0 / s));
}

} // namespace

void CBiquadFilterProcess::SetCoefficients(float nb0, float nb1, float nb2, float a0, float na1, float na2)
{
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    a1 = na1 / a0;
    a2 = na2 / a0;
}

void CBiquadFilterProcess::Run(std::vector<float>& block, SState& s) const
{
    for (float& x : block) {
        const float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        // The older values move before the newer ones are replaced; the other order would lose a
        // sample of history.
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
}

void CBiquadFilterProcess::ProcessMono(std::vector<float>& block, int)
{
    Run(block, m_left);
}

void CBiquadFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int)
{
    Run(left, m_left);
    Run(right, m_right);
}

CLowPassFilterProcess::CLowPassFilterProcess(float frequency, float q, int rate)
{
    const float w0 = AngularFrequency(frequency, rate);
    const float c = std::cos(w0);
    const float alpha = std::sin(w0) / (2.0f * q);
    // At 0 Hz both coefficient sums are 2(1 - c), so constant input passes at gain 1.
    SetCoefficients((1.0f - c) / 2.0f, 1.0f - c, (1.0f - c) / 2.0f, 1.0f + alpha, -2.0f * c, 1.0f - alpha);
}

CHighPassFilterProcess::CHighPassFilterProcess(float frequency, float q, int rate)
{
    const float w0 = AngularFrequency(frequency, rate);
    const float c = std::cos(w0);
    const float alpha = std::sin(w0) / (2.0f * q);
    SetCoefficients((1.0f + c) / 2.0f, -(1.0f + c), (1.0f + c) / 2.0f, 1.0f + alpha, -2.0f * c, 1.0f - alpha);
}

CBandPassFilterProcess::CBandPassFilterProcess(float frequency, float bandwidth, int rate)
{
    const float w0 = AngularFrequency(frequency, rate);
    const float alpha = BandAlpha(w0, bandwidth);
    SetCoefficients(alpha, 0.0f, -alpha, 1.0f + alpha, -2.0f * std::cos(w0), 1.0f - alpha);
}

CEqualizerProcess::CEqualizerProcess(float frequency, float bandwidth, float gainRatio, int rate)
{
    const float w0 = AngularFrequency(frequency, rate);
    const float alpha = BandAlpha(w0, bandwidth);
    // With the root, the gain at the centre frequency is a squared: a ratio of 4 gives a = 2 and a
    // peak of 4. A ratio of 1 changes nothing.
    const float a = std::sqrt(gainRatio);
    const float c = -2.0f * std::cos(w0);
    SetCoefficients(1.0f + alpha * a, c, 1.0f - alpha * a, 1.0f + alpha / a, c, 1.0f - alpha / a);
}

} // namespace zure
