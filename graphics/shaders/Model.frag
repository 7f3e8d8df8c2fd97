// The model pipeline's pixel program. KEY is the variant key (one #if per
// bit below). Renderer: the draw colour (with the vertex colour) times the
// texture, lit, light-mapped, shadowed and fogged as the README states;
// shadow map: depth and depth squared, for a blurred (variance) lookup.
// Stages: 0 texture, 1 light map, 2 normal map, 3 and 4 the overlay
// textures, 5 the shadow map, 6 the depth map, 7 the specular table.
layout(binding = 0) uniform sampler2D DecaleMap;
layout(binding = 1) uniform sampler2D LightMap;
layout(binding = 2) uniform sampler2D NormalMap;
layout(binding = 3) uniform sampler2D OverlapMap1;
layout(binding = 4) uniform sampler2D OverlapMap2;
layout(binding = 5) uniform sampler2D ShadowMap;
layout(binding = 6) uniform sampler2D DepthMap;
layout(binding = 7) uniform sampler2D SpecularTable;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexCoord;
layout(location = 2) in float vDepth;
layout(location = 3) in vec3 vAmbient;
layout(location = 4) in vec2 vTexCoord1;
layout(location = 5) in vec2 vTexCoord2;
layout(location = 6) in vec3 vNormal;
layout(location = 7) in vec3 vTangent;
layout(location = 8) in vec3 vToEye;
layout(location = 9) in vec3 vExtinction;
layout(location = 10) in vec3 vInScatter;
layout(location = 11) in vec4 vShadowCoord;
layout(location = 12) in vec4 vScreenCoord;
layout(location = 13) in float vViewDepth;
layout(location = 14) in float vBlend;
layout(location = 0) out vec4 outColor;

#define FAMILY (KEY & 3)
#define DEPTHONLY ((KEY & 8) != 0)
#define TEXTURE ((KEY & 16) != 0)
#define LAPPING ((KEY >> 5) & 3)
#define LIGHTING ((KEY & 128) != 0)
#define DEBUGVIEW ((KEY >> 9) & 7)
#define LIGHTMAP ((KEY & 4096) != 0)
#define SOFTFOG ((KEY & 65536) != 0)
#define BUMP ((KEY >> 17) & 3)
#define SHADOW ((KEY & 1048576) != 0)
#define GRAYSCALE ((KEY & 2097152) != 0)
#define SPECULAR ((KEY & 4194304) != 0)
#define ALPHATEST ((KEY & 16777216) != 0)

#if FAMILY == 2
layout(std140, binding = 8) uniform ShadowAlpha {
    vec4 AlphaReference;
};
#else
// Rows: 0 the direction toward the light, 1 the light colour v(11-13), 2 the
// sky's ambient v(14-16), 3 the ground's v(17-19), 4 v(0-3), 5 derived
// values, 6 the eye and far, 7 the texture values, 8 (parallax scale,
// relief scale, grey scale, alpha reference), 9 (shadow darkening), 10 the
// specular colour and intensity / power, 11 (soft fog edge distance and its
// reciprocal), 12 (screen alpha multiply).
layout(std140, binding = 8) uniform Material {
    vec4 MaterialValues[13];
};
#endif

#if FAMILY == 3
// Sampling positions come from the engine's texture matrices, which carry a
// half-texel offset for another convention of texel centres: taken back
// here, so that a screen pixel reads its own texel.
vec2 TexelCentred(vec4 coord, sampler2D map)
{
    return coord.xy / coord.w - 0.5 / vec2(textureSize(map, 0));
}

#if BUMP != 0
// The normal map's normal in the frame of the surface: tangent, the
// bitangent N x T, the normal.
vec3 BumpedNormal(vec3 n, vec2 uv)
{
    vec3 t = normalize(vTangent - n * dot(n, vTangent) + vec3(1e-6, 0.0, 0.0));
    vec3 b = cross(n, t);
    vec3 m = texture(NormalMap, uv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}

// The eye direction in the surface frame, for the height-map offsets.
vec3 EyeInTangentSpace(vec3 n)
{
    vec3 t = normalize(vTangent - n * dot(n, vTangent) + vec3(1e-6, 0.0, 0.0));
    vec3 b = cross(n, t);
    vec3 e = normalize(vToEye);
    return vec3(dot(e, t), dot(e, b), max(dot(e, n), 0.05));
}
#endif

#if BUMP == 2
// Parallax: the coordinates moved toward the eye by the height in the
// normal map's alpha times the parallax scale.
vec2 Parallax(vec3 n, vec2 uv)
{
    vec3 e = EyeInTangentSpace(n);
    float height = texture(NormalMap, uv).a;
    return uv + e.xy * (height * MaterialValues[8].x);
}
#endif

#if BUMP == 3
// Relief: the eye ray marched into the height field (depth = 1 - alpha,
// down to the relief scale), sixteen steps then a halving search.
vec2 Relief(vec3 n, vec2 uv)
{
    vec3 e = EyeInTangentSpace(n);
    vec2 span = -e.xy / e.z * MaterialValues[8].y;
    float stepSize = 1.0 / 16.0;
    float depth = 0.0;
    for (int i = 0; i < 16; ++i) {
        if (depth >= 1.0 - texture(NormalMap, uv + span * depth).a)
            break;
        depth += stepSize;
    }
    float lower = max(depth - stepSize, 0.0);
    float upper = depth;
    for (int i = 0; i < 6; ++i) {
        float middle = 0.5 * (lower + upper);
        if (middle >= 1.0 - texture(NormalMap, uv + span * middle).a)
            upper = middle;
        else
            lower = middle;
    }
    return uv + span * upper;
}
#endif

#if SHADOW
// Variance shadow map: the share of light by the Chebyshev bound, 1 where
// the point is no deeper than the mean depth of the casters. The map is
// cleared to depth 1; receivers farther than that count as at 1, so that
// they are shadowed only where casters were drawn.
float ShadowLight()
{
    vec2 moments = texture(ShadowMap, TexelCentred(vShadowCoord, ShadowMap)).rg;
    float depth = min(vShadowCoord.z / vShadowCoord.w, 1.0);
    if (depth <= moments.x)
        return 1.0;
    float variance = max(moments.y - moments.x * moments.x, 1e-5);
    float d = depth - moments.x;
    return variance / (variance + d * d);
}
#endif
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
    vec3 n = normalize(vNormal + vec3(0.0, 1e-9, 0.0));
    vec2 uv = vTexCoord;
#if BUMP == 2
    uv = Parallax(n, uv);
#elif BUMP == 3
    uv = Relief(n, uv);
#endif
    vec4 colour = vColor;
#if TEXTURE
    vec4 texel = texture(DecaleMap, uv);
#if LAPPING == 1
    texel = mix(texel, texture(OverlapMap1, vTexCoord2), vBlend);
#elif LAPPING == 2
    texel = mix(texture(OverlapMap1, vTexCoord2), texture(OverlapMap2, vTexCoord2), vBlend);
#elif LAPPING == 3
    texel = mix(texel, texture(OverlapMap2, vTexCoord2), vBlend);
#endif
    colour *= texel;
#endif
#if ALPHATEST
    if (colour.a < MaterialValues[8].w)
        discard;
#endif
#if DEPTHONLY
    // The depth picture: view depth in world units, 0 for no depth.
    outColor = vec4(vViewDepth, 0.0, 0.0, 1.0);
    return;
#endif
#if BUMP != 0
    n = BumpedNormal(n, uv);
#endif
    float shadow = 1.0;
#if SHADOW
    shadow = 1.0 - MaterialValues[9].x * (1.0 - ShadowLight());
#endif
    vec3 light = vec3(1.0);
#if LIGHTING
    // Lambert from the light, a hemisphere ambient between ground and sky
    // by the normal's height; v(0) and v(1) their strengths.
    vec3 toLight = MaterialValues[0].xyz;
    float lambert = max(dot(n, toLight), 0.0);
    vec3 hemisphere = mix(MaterialValues[3].rgb, MaterialValues[2].rgb, 0.5 + 0.5 * n.y);
    light = MaterialValues[4].x * lambert * MaterialValues[1].rgb + MaterialValues[4].y * hemisphere;
    colour.rgb *= light;
#if SPECULAR
    // Blinn-Phong read from the table: u = N.H, v = intensity / power.
    vec3 halfway = normalize(toLight + normalize(vToEye));
    float peak = texture(SpecularTable, vec2(clamp(dot(n, halfway), 0.0, 1.0), MaterialValues[10].w)).r;
    colour.rgb += lambert > 0.0 ? peak * MaterialValues[10].rgb : vec3(0.0);
#endif
#endif
#if LIGHTMAP
    colour.rgb *= texture(LightMap, vTexCoord1).rgb;
#endif
    colour.rgb += vAmbient;
    colour.rgb *= shadow;
    // Fog and sky (the vertex program's terms; 1 and 0 without them).
    colour.rgb = colour.rgb * vExtinction + vInScatter;
#if SOFTFOG
    // Faded out where the surface comes near what lies behind it; where the
    // depth picture holds no depth there is nothing to fade against.
    float behind = texture(DepthMap, TexelCentred(vScreenCoord, DepthMap)).r;
    if (behind > 0.0)
        colour.a *= clamp((behind - vViewDepth) * MaterialValues[11].y, 0.0, 1.0);
#endif
#if GRAYSCALE
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    colour.rgb = mix(colour.rgb, vec3(grey), MaterialValues[8].z);
#endif
    colour.rgb *= mix(1.0, colour.a, MaterialValues[12].x);
#if DEBUGVIEW == 1
    colour = vec4(n * 0.5 + 0.5, 1.0);
#elif DEBUGVIEW == 2
    colour = vec4(light, 1.0);
#elif DEBUGVIEW == 3
    colour = vec4(vec3(shadow), 1.0);
#elif DEBUGVIEW == 4
#if TEXTURE
    colour = vec4(texel.rgb, 1.0);
#else
    colour = vec4(vColor.rgb, 1.0);
#endif
#endif
    outColor = colour;
#endif
}
