// The model pipeline's pixel program. KEY is the variant key: bits 0-1 the
// family (2 shadow map, 3 renderer), bit 4 texture, bit 24 alpha test.
// Renderer: the draw colour (with the vertex colour) times the texture,
// plus the ambient colour; shadow map: depth and depth squared, for a
// blurred (variance) lookup.
layout(binding = 0) uniform sampler2D DecaleMap;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexCoord;
layout(location = 2) in float vDepth;
layout(location = 3) in vec3 vAmbient;
layout(location = 0) out vec4 outColor;

#define FAMILY (KEY & 3)
#define TEXTURE ((KEY & 16) != 0)
#define ALPHATEST ((KEY & 16777216) != 0)

#if FAMILY == 2
layout(std140, binding = 8) uniform ShadowAlpha {
    vec4 AlphaReference;
};
#else
layout(std140, binding = 8) uniform Material {
    vec4 MaterialValues[13];
};
#endif

void main()
{
#if FAMILY == 2
#if ALPHATEST
    if (texture(DecaleMap, vTexCoord).a < AlphaReference.x)
        discard;
#endif
    outColor = vec4(vDepth, vDepth * vDepth, 0.0, 1.0);
#else
    vec4 colour = vColor;
#if TEXTURE
    colour *= texture(DecaleMap, vTexCoord);
#endif
#if ALPHATEST
    if (colour.a < MaterialValues[8].w)
        discard;
#endif
    outColor = vec4(colour.rgb + vAmbient, colour.a);
#endif
}
