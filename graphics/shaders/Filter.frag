// The post-effect passes' pixel program. KEY is the filter's pixel key:
// bits 4-7 its number. FilterRows is constant buffer 10; the source picture
// is at stage 0 (depth of field: the sharp picture, the blurred one at
// stage 1 and the depth at stage 2; ambient occlusion: the depth).
layout(std140, binding = 8) uniform FilterValues {
    vec4 FilterRows[32];
};
layout(binding = 0) uniform sampler2D Source;
layout(binding = 1) uniform sampler2D Blurred;
layout(binding = 2) uniform sampler2D Depth;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexCoord;
layout(location = 0) out vec4 outColor;

#define FILTER ((KEY >> 4) & 15)

#if FILTER == 1
// Catmull-Rom weights of the four taps around a fraction f.
vec4 CatmullRom(float f)
{
    float f2 = f * f;
    float f3 = f2 * f;
    return 0.5 * vec4(-f3 + 2.0 * f2 - f, 3.0 * f3 - 5.0 * f2 + 2.0, -3.0 * f3 + 4.0 * f2 + f, f3 - f2);
}

// Rows 2 to 17 hold the taps' offsets (k / width, j / height) for
// j, k = -1 to 2; texels are read whole, the edges repeated.
vec4 Bicubic()
{
    vec2 size = FilterRows[0].xy;
    ivec2 last = ivec2(size) - 1;
    vec2 position = vTexCoord * size - 0.5;
    vec2 base = floor(position);
    vec4 wx = CatmullRom(position.x - base.x);
    vec4 wy = CatmullRom(position.y - base.y);
    vec2 centre = (base + 0.5) / size;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            vec2 tap = (centre + FilterRows[2 + 4 * j + k].xy) * size;
            ivec2 texel = clamp(ivec2(floor(tap)), ivec2(0), last);
            sum += wx[k] * wy[j] * texelFetch(Source, texel, 0);
        }
    return clamp(sum, 0.0, 1.0);
}
#endif

#if FILTER == 2
// Ambient occlusion from a depth picture holding view depth (world units)
// in red, 0 where nothing was drawn. Rows: 0 (strength, 1 / (range end -
// range start), range end), 1 (near, far), 2 (t = tan(fov / 2), t h / w,
// 1 / t, w / (h t)), 3-26 the samples. A sample (x, y) at view depth z
// moves (x h / w, y) / (2 z t) in texture coordinates; it occludes by how
// much nearer it is, fading to nothing where the difference reaches the
// range end. Points and samples without depth take no part.
vec4 AmbientOcclusion()
{
    float depth = texture(Source, vTexCoord).r;
    if (depth <= 0.0)
        return vec4(1.0);
    vec2 scale = 0.5 * FilterRows[2].z * vec2(FilterRows[2].y * FilterRows[2].z, 1.0) / depth;
    float occlusion = 0.0;
    for (int i = 0; i < 24; ++i) {
        vec2 uv = vTexCoord + FilterRows[3 + i].xy * scale;
        float around = texture(Source, uv).r;
        float difference = depth - around;
        if (around > 0.0 && difference > 0.0)
            occlusion += clamp((FilterRows[0].z - difference) * FilterRows[0].y, 0.0, 1.0);
    }
    float light = clamp(1.0 - FilterRows[0].x * occlusion / 24.0, 0.0, 1.0);
    return vec4(vec3(light), 1.0);
}
#endif

#if FILTER == 3
// Depth of field: row 0 (mode as bits, focus distance, k). The depth
// picture holds view depth in red, in the focus distance's unit; the blur
// amount at depth z is clamp(k |z - focus| / z, 0, 1). Mode 0 mixes the
// sharp and the blurred picture by it; any other mode shows the amount as
// grey.
vec4 DepthOfField()
{
    vec4 sharp = texture(Source, vTexCoord);
    vec4 blurred = texture(Blurred, vTexCoord);
    float depth = texture(Depth, vTexCoord).r;
    float focus = FilterRows[0].y;
    float amount = depth > 0.0 ? clamp(FilterRows[0].z * abs(depth - focus) / depth, 0.0, 1.0) : 0.0;
    if (floatBitsToInt(FilterRows[0].x) != 0)
        return vec4(vec3(amount), 1.0);
    return mix(sharp, blurred, amount);
}
#endif

#if FILTER >= 4
// The shade-off blur along one axis: rows (offset x, offset y, weight).
#if FILTER == 4 || FILTER == 5
#define TAPS 3
#elif FILTER >= 6 && FILTER <= 8
#define TAPS 5
#elif FILTER == 9
#define TAPS 7
#elif FILTER == 10
#define TAPS 9
#elif FILTER == 11 || FILTER == 12
#define TAPS 11
#else
#define TAPS 15
#endif
// The "w" variants read texel pairs through one linear sample each and
// carry their weights; the others weigh every tap equally.
#define WEIGHTED (FILTER == 5 || FILTER == 8 || FILTER == 12 || FILTER == 13)

vec4 ShadeOff()
{
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < TAPS; ++i) {
        float weight = WEIGHTED ? FilterRows[i].z : 1.0;
        sum += weight * texture(Source, vTexCoord + FilterRows[i].xy);
        total += weight;
    }
    return total > 0.0 ? sum / total : sum;
}
#endif

void main()
{
#if FILTER == 1
    outColor = Bicubic();
#elif FILTER == 2
    outColor = AmbientOcclusion();
#elif FILTER == 3
    outColor = DepthOfField();
#else
    outColor = ShadeOff();
#endif
}
