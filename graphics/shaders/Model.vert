// The model pipeline's vertex program. KEY is the variant key (one #if per
// bit below). Matrices arrive stored transposed, so that a GLSL mat4 holds
// the engine's row-vector matrix and a point transforms as p * M. The
// formulas are stated in the README; the light block values v(n) reach us
// through the scene constants.
layout(location = 1) in vec3 inPosition;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
layout(location = 4) in vec4 inColor;
layout(location = 5) in vec4 inColor1;
layout(location = 6) in vec2 inTexCoord0;
layout(location = 7) in vec2 inTexCoord1;
layout(location = 8) in vec2 inTexCoord2;
layout(location = 9) in uvec4 inBlendIndices;
layout(location = 10) in vec4 inBlendWeights;

out gl_PerVertex {
    vec4 gl_Position;
};
// Every variant writes every output, so that any vertex program links with
// any pixel program of the family.
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexCoord;
layout(location = 2) out float vDepth;
layout(location = 3) out vec3 vAmbient;
layout(location = 4) out vec2 vTexCoord1;
layout(location = 5) out vec2 vTexCoord2;
layout(location = 6) out vec3 vNormal;
layout(location = 7) out vec3 vTangent;
layout(location = 8) out vec3 vToEye;
layout(location = 9) out vec3 vExtinction;
layout(location = 10) out vec3 vInScatter;
layout(location = 11) out vec4 vShadowCoord;
layout(location = 12) out vec4 vScreenCoord;
layout(location = 13) out float vViewDepth;
layout(location = 14) out float vBlend;

#define FAMILY (KEY & 3)
#define DEPTHONLY ((KEY & 8) != 0)
#define TEXTURE ((KEY & 16) != 0)
#define LIGHTING ((KEY & 128) != 0)
#define ENVMAPPING ((KEY & 256) != 0)
#define FOG ((KEY & 8192) != 0)
#define SKINNING ((KEY & 16384) != 0)
#define SKYDOME ((KEY & 32768) != 0)
#define SOFTFOG ((KEY & 65536) != 0)
#define BUMP ((KEY >> 17) & 3)
// Bump levels 2 and 3 move the coordinates along the eye direction.
#define PARALLAX ((KEY & 262144) != 0)
#define ZOFFSET ((KEY & 524288) != 0)
#define SHADOW ((KEY & 1048576) != 0)
#define SPECULAR ((KEY & 4194304) != 0)
#define EDGE ((KEY & 8388608) != 0)
#define INSTANCING ((KEY & 33554432) != 0)

#if FAMILY == 2
layout(std140, binding = 0) uniform ShadowTransform {
    mat4 WorldViewProjection;
};
layout(std140, binding = 1) uniform ShadowBones {
    vec4 BoneRows[768];
};
layout(std140, binding = 3) uniform ShadowInstances {
    mat4 InstanceViewProjection[64];
};
#else
struct STransformBlock {
    mat4 World;
    mat4 WorldView;
    mat4 WorldViewProjection;
    mat4 ShadowLookup;
    mat4 ScreenLookup;
};
// Rows: 0 the eye, 1 v(27-29), 2 v(30-32), 3 v(20-22) and 1 / v(23), 4 the
// sun's direction, 5 (3 pi / 16 x v(20), -2 g, 1 + g^2, (1 - g)^2 pi / 4 x
// v(21)) with g = v(22), 6 (1 / (v(20) + v(21)), -(v(20) + v(21))).
layout(std140, binding = 0) uniform Scene {
    vec4 SceneValues[7];
};
layout(std140, binding = 1) uniform Draw {
    STransformBlock Transform;
    vec4 DrawColor; // rgb and alpha
    vec4 AmbientColor;
    vec4 UVOffset;
    vec4 EdgeValues; // edge width, far, edge widening
};
layout(std140, binding = 2) uniform Bones {
    vec4 BoneRows[768];
};
layout(std140, binding = 3) uniform Instances {
    STransformBlock InstanceTransforms[64];
};
#endif

// Three rows per bone: the first three columns of its matrix. Directions
// (w 0) go through the same rows without the translation.
vec3 Skin(vec4 p)
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        uint bone = inBlendIndices[i];
        if (inBlendWeights[i] == 0.0 || bone >= 256u)
            continue;
        int row = int(bone) * 3;
        sum += inBlendWeights[i] * vec3(dot(p, BoneRows[row]), dot(p, BoneRows[row + 1]), dot(p, BoneRows[row + 2]));
    }
    return sum;
}

// Divided by its length; left as it is when that is 0 (a model without
// tangents, a point at the eye).
vec3 SafeNormalize(vec3 v)
{
    float length2 = dot(v, v);
    return length2 > 0.0 ? v * inversesqrt(length2) : v;
}

#if FAMILY == 3
// Rayleigh and Henyey-Greenstein in-scattering toward the eye along a ray
// of the given direction (from the eye) and the share (1 - extinction) of
// it that reaches the eye.
vec3 InScattering(vec3 ray, float scattered)
{
    float c = dot(ray, -SceneValues[4].xyz);
    float rayleigh = SceneValues[5].x * (1.0 + c * c);
    float mie = SceneValues[5].w / pow(max(SceneValues[5].z + SceneValues[5].y * c, 1e-4), 1.5);
    return (rayleigh + mie) * SceneValues[6].x * scattered * SceneValues[1].rgb * SceneValues[2].rgb;
}
#endif

void main()
{
    vec3 position = inPosition;
    vec3 normal = inNormal;
    vec3 tangent = inTangent;
#if SKINNING
    position = Skin(vec4(inPosition, 1.0));
    normal = Skin(vec4(inNormal, 0.0));
    tangent = Skin(vec4(inTangent, 0.0));
#endif
    vTexCoord1 = inTexCoord1;
    vTexCoord2 = inTexCoord2;
    vBlend = inColor1.a; // the blend byte is the word's top byte
    vNormal = vec3(0.0, 1.0, 0.0);
    vTangent = vec3(1.0, 0.0, 0.0);
    vToEye = vec3(0.0, 0.0, -1.0);
    vExtinction = vec3(1.0);
    vInScatter = vec3(0.0);
    vShadowCoord = vec4(0.0, 0.0, 0.0, 1.0);
    vScreenCoord = vec4(0.0, 0.0, 0.0, 1.0);
    vViewDepth = 0.0;
#if FAMILY == 2
#if INSTANCING
    gl_Position = vec4(position, 1.0) * InstanceViewProjection[gl_InstanceID];
#else
    gl_Position = vec4(position, 1.0) * WorldViewProjection;
#endif
    vColor = inColor.bgra;
    vAmbient = vec3(0.0);
    vTexCoord = inTexCoord0;
#else
#if INSTANCING
    STransformBlock block = InstanceTransforms[gl_InstanceID];
#else
    STransformBlock block = Transform;
#endif
    // Colours are 0xAARRGGBB words, so their bytes arrive as b, g, r, a.
    vColor = inColor.bgra * DrawColor;
    vAmbient = AmbientColor.rgb;
    vec3 worldNormal = SafeNormalize(normal * mat3(block.World));
#if EDGE
    // Outlines: the (front-culled) shell pushed out along the normal,
    // wider with depth by the edge widening value, in the edge colour.
    float edgeDepth = (vec4(position, 1.0) * block.WorldView).z;
    position += SafeNormalize(normal) * EdgeValues.x * (1.0 + EdgeValues.z * max(edgeDepth, 0.0));
    vColor = DrawColor;
#endif
    vec4 world = vec4(position, 1.0) * block.World;
    vec4 view = vec4(position, 1.0) * block.WorldView;
    gl_Position = vec4(position, 1.0) * block.WorldViewProjection;
    vViewDepth = view.z;
    // Only what the pixel program reads: the depth picture needs no normal
    // unless a height map moves its coordinates, the tangent serves the
    // normal map and the eye direction the height map and the highlight.
#if !DEPTHONLY || PARALLAX
    vNormal = worldNormal;
#endif
#if BUMP != 0
    vTangent = SafeNormalize(tangent * mat3(block.World));
#endif
    vec3 toPoint = world.xyz - SceneValues[0].xyz;
#if PARALLAX || (SPECULAR && LIGHTING && !DEPTHONLY)
    vToEye = -toPoint;
#endif
    // Set 0 feeds the texture and the normal map.
    vTexCoord = vec2(0.0);
#if TEXTURE || BUMP != 0
    vTexCoord = inTexCoord0 + UVOffset.xy;
#endif
#if ENVMAPPING && (TEXTURE || BUMP != 0)
    // Sphere map: the view-space reflection of the view ray.
    vec3 viewNormal = SafeNormalize(normal * mat3(block.WorldView));
    vec3 r = reflect(SafeNormalize(view.xyz), viewNormal);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0) * (r.z - 1.0));
    vTexCoord = vec2(0.5 + r.x / max(m, 1e-6), 0.5 - r.y / max(m, 1e-6));
#endif
#if FOG
    float distance = length(toPoint) * SceneValues[3].w;
    float extinction = exp(SceneValues[6].y * distance);
    vExtinction = vec3(extinction);
    vInScatter = InScattering(SafeNormalize(toPoint), 1.0 - extinction);
#endif
#if SKYDOME
    // The sky: all of the light scattered along the ray, behind everything.
    vExtinction = vec3(0.0);
    vInScatter = InScattering(SafeNormalize(toPoint), 1.0);
    gl_Position.z = gl_Position.w;
#endif
#if SHADOW
    vShadowCoord = vec4(position, 1.0) * block.ShadowLookup;
#endif
#if SOFTFOG
    vScreenCoord = vec4(position, 1.0) * block.ScreenLookup;
#endif
#if ZOFFSET
    gl_Position.z -= 0.0002 * gl_Position.w;
#endif
#endif
    vDepth = gl_Position.z / max(gl_Position.w, 1e-6);
}
