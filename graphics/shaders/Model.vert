// The model pipeline's vertex program. KEY is the variant key: bits 0-1 the
// family (2 shadow map, 3 renderer), bit 4 texture, bit 14 skinning, bit 25
// instancing. Matrices arrive stored transposed, so that a GLSL mat4 holds
// the engine's row-vector matrix and a point transforms as p * M.
layout(location = 1) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inTexCoord0;
layout(location = 9) in uvec4 inBlendIndices;
layout(location = 10) in vec4 inBlendWeights;

out gl_PerVertex {
    vec4 gl_Position;
};
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexCoord;
layout(location = 2) out float vDepth;
layout(location = 3) out vec3 vAmbient;

#define FAMILY (KEY & 3)
#define SKINNING ((KEY & 16384) != 0)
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
layout(std140, binding = 0) uniform Scene {
    vec4 SceneValues[7];
};
layout(std140, binding = 1) uniform Draw {
    STransformBlock Transform;
    vec4 DrawColor; // rgb and alpha
    vec4 AmbientColor;
    vec4 UVOffset;
    vec4 EdgeValues;
};
layout(std140, binding = 2) uniform Bones {
    vec4 BoneRows[768];
};
layout(std140, binding = 3) uniform Instances {
    STransformBlock InstanceTransforms[64];
};
#endif

// Three rows per bone: the first three columns of its matrix.
vec3 Skin(vec3 position)
{
    vec4 p = vec4(position, 1.0);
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

void main()
{
    vec3 position = inPosition;
#if SKINNING
    position = Skin(position);
#endif
#if FAMILY == 2
#if INSTANCING
    gl_Position = vec4(position, 1.0) * InstanceViewProjection[gl_InstanceID];
#else
    gl_Position = vec4(position, 1.0) * WorldViewProjection;
#endif
    vColor = inColor;
    vAmbient = vec3(0.0);
#else
#if INSTANCING
    gl_Position = vec4(position, 1.0) * InstanceTransforms[gl_InstanceID].WorldViewProjection;
#else
    gl_Position = vec4(position, 1.0) * Transform.WorldViewProjection;
#endif
    vColor = inColor * DrawColor;
    vAmbient = AmbientColor.rgb;
#endif
    vTexCoord = inTexCoord0;
#if FAMILY == 3
    vTexCoord += UVOffset.xy;
#endif
    vDepth = gl_Position.z / max(gl_Position.w, 1e-6);
}
