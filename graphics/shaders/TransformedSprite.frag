// The transformed-sprite pipeline's pixel program; KEY picks the factors:
//   16 texture, 8 vertex colour, 4 vertex alpha, 2 texture alpha,
//   1 multiply colour. A missing factor is 1.
layout(std140, binding = 8) uniform ConstantBuffer {
    vec4 MulColor;
};
layout(binding = 0) uniform sampler2D DecaleMap;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexCoord;
layout(location = 0) out vec4 outColor;

void main()
{
    vec3 rgb = vec3(1.0);
    float alpha = 1.0;
#if (KEY & 16) != 0
    vec4 texel = texture(DecaleMap, vTexCoord);
    rgb *= texel.rgb;
#if (KEY & 2) != 0
    alpha *= texel.a;
#endif
#endif
#if (KEY & 8) != 0
    rgb *= vColor.rgb;
#endif
#if (KEY & 1) != 0
    rgb *= MulColor.rgb;
#endif
#if (KEY & 4) != 0
    alpha *= vColor.a;
#endif
    outColor = vec4(rgb, alpha);
}
