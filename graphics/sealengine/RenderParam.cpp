/*
 * Holds how a 3-D layer is seen: both matrices start as identity, light values are read with
 * bounds checks, and shadow settings are copied into the first shadow block.
 */
#include "graphics/sealengine/RenderParam.h"

#include <algorithm>

namespace sealengine {

CRenderShadowParam::CRenderShadowParam(float bias, const math3d::SMatrix& matrix, const float (&light)[3],
                                       float start)
    : shadowMatrix(matrix), shadowBias(bias), lightVector{light[0], light[1], light[2], 0.0f}, sliceStart(start)
{
}

CRenderParam::CRenderParam()
{
    math3d::MatrixIdentity(viewMatrix);
    math3d::MatrixIdentity(projectionMatrix);
}

float CRenderParam::GetLightParam(unsigned index)
{
    // The block may be shorter than 41 entries: with 10 values, index 10 already gives 0.
    if (!lightParams || index >= kLightParamCount || index >= lightParams->size())
        return 0.0f;
    return (*lightParams)[index];
}

void CRenderParam::SetShadowParam(const CRenderShadowParam& shadow)
{
    CRenderShadowParam& first = shadowParams[0];
    first.shadowMatrix = shadow.shadowMatrix;
    first.shadowBias = shadow.shadowBias;
    // Only x, y and z are copied; the fourth element keeps its value.
    std::copy_n(shadow.lightVector, 3, first.lightVector);
    first.sliceStart = shadow.sliceStart;
}

} // namespace sealengine
