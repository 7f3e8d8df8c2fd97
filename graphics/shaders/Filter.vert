// The post-effect passes' vertex program: a quad in pixels of the target,
// turned into clip space by ToScreen (2 / width, -2 / height, -1, 1).
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inTexCoord0;

layout(std140, binding = 0) uniform FilterTransform {
    vec4 ToScreen;
};

out gl_PerVertex {
    vec4 gl_Position;
};
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexCoord;

void main()
{
    gl_Position = vec4(inPosition.xy * ToScreen.xy + ToScreen.zw, inPosition.z, inPosition.w);
    vColor = inColor;
    vTexCoord = inTexCoord0;
}
