// The sprite pipeline's vertex program. KEY 512: positions are already in
// clip space; 513: the perspective divisor comes in the second texture
// coordinate.
layout(location = 1) in vec3 inPosition;
layout(location = 6) in vec2 inTexCoord0;
layout(location = 7) in vec2 inTexCoord1;

out gl_PerVertex {
    vec4 gl_Position;
};
layout(location = 0) out vec4 vTexCoord;

void main()
{
#if KEY == 513
    gl_Position = vec4(inPosition, inTexCoord1.x);
#else
    gl_Position = vec4(inPosition, 1.0);
#endif
    vTexCoord = vec4(inTexCoord0, 0.0, 0.0);
}
