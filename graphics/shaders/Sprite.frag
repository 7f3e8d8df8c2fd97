// The sprite pipeline's pixel program; KEY picks the features:
//   bits 0-1 blend type (2 multiply, 3 screen), 4 multiply alpha,
//   8 texture alpha, 16 add colour, 32 multiply colour, 64 alpha mask,
//   128 YUV texture, 256 clip rectangle.
layout(std140, binding = 8) uniform ConstantBuffer {
    vec4 MulColor;
    vec4 AddColor;
    vec4 ClipAreaRect;
    vec4 AlphaClipperSize;
};
layout(binding = 0) uniform sampler2D DecaleMap;
layout(binding = 1) uniform sampler2D AlphaClipperMap;

layout(location = 0) in vec4 vTexCoord;
layout(location = 0) out vec4 outColor;

void main()
{
    vec2 uv = vTexCoord.xy;
#if (KEY & 256) != 0
    if (gl_FragCoord.x < ClipAreaRect.x || gl_FragCoord.y < ClipAreaRect.y ||
        gl_FragCoord.x >= ClipAreaRect.z || gl_FragCoord.y >= ClipAreaRect.w)
        discard;
#endif
    vec4 c = texture(DecaleMap, uv);
#if (KEY & 128) != 0
    float y = c.r;
    vec4 chroma = texture(DecaleMap, uv * 0.5);
    float u = chroma.g;
    float v = chroma.b;
    c.rgb = vec3(1.16364 * y - 0.00275 * u + 1.59907 * v - 0.87971,
                 1.16364 * y - 0.39128 * u - 0.81847 * v + 0.53433,
                 1.16364 * y + 2.02626 * u + 0.00177 * v - 1.09726);
#endif
    vec3 rgb = c.rgb;
#if (KEY & 32) != 0
    rgb *= MulColor.rgb;
#endif
#if (KEY & 16) != 0
    rgb += AddColor.rgb;
#endif
#if (KEY & 4) != 0 || (KEY & 64) != 0
    float alpha = 1.0;
#if (KEY & 8) != 0
    alpha *= c.a;
#endif
#if (KEY & 4) != 0
    alpha *= MulColor.a;
#endif
#if (KEY & 64) != 0
    alpha *= texture(AlphaClipperMap, (gl_FragCoord.xy - AlphaClipperSize.zw) * AlphaClipperSize.xy).a;
#endif
#else
    float alpha = c.a;
#endif
#if (KEY & 3) == 2
    rgb = 1.0 + alpha * (rgb - 1.0);
#elif (KEY & 3) == 3
    rgb = rgb * alpha;
#endif
    outColor = vec4(rgb, alpha);
}
