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
// 1 / t, w / (h t)), 3-26 the samples, 27 and 28 the view's width, height
// and margin in the depth picture and in the picture drawn: each picture
// reaches past the view's edges by a band (the depth picture's drawn with
// the projection widened), so that what the samples near the edges read
// was drawn and the blur after this pass finds the occlusion beyond them.
// A sample (x, y) at view depth z lies (x h / w, y) / (2 z t) away in the
// view's texture coordinates, whole texels of the depth picture, and is
// read with its opposite. Along any plane the
// reciprocal of view depth changes evenly across the picture, so a pair
// of depths a and b puts the surface through them at 2ab / (a + b) at the
// point: a point deeper than that by d lies in a crease and the pair
// occludes it, fading to nothing where d reaches the range end; a plane
// at any slant and an outer edge stay open. Only a crease deeper than a
// tenth of the pair's reach counts, and more than 1/256 of the depth (the
// picture's rounding): a surface that bends gently over the reach is open.
// A pair with a side without depth reads as open. A side beyond the
// band, the picture's edge, is not seen: the surface met at the edge on
// the way there is taken to go on as a plane, its reciprocal depth read on
// from the edge by its slope there, so that a plane stays open and a
// crease running out of the picture stays about as dark. A pair with both
// sides beyond, or whose side cannot be so read, takes no part. The result
// holds the point's cover (1 with depth) in colour and its occlusion,
// strength x the mean over the pairs read, in alpha.

// The change of the reciprocal depth over one texel at the texel (whose
// own is f) along the axis, read a few texels away toward whichever side
// changes least, the one more likely on the texel's own surface; false
// where neither side holds depth.
bool Slope(ivec2 texel, ivec2 axis, ivec2 last, float f, out float slope)
{
    const int kBase = 3;
    bool found = false;
    for (int side = -1; side <= 1; side += 2) {
        ivec2 other = texel + side * kBase * axis;
        if (any(lessThan(other, ivec2(0))) || any(greaterThan(other, last)))
            continue;
        float z = texelFetch(Source, other, 0).r;
        if (z <= 0.0)
            continue;
        float change = (1.0 / z - f) / float(side * kBase);
        if (!found || abs(change) < abs(slope))
            slope = change;
        found = true;
    }
    return found;
}

// The reciprocal depth f at texel + offset, beyond the picture, where the
// surface met at the picture's edge on the way there goes on as a plane;
// false where there is none.
bool Extrapolated(ivec2 texel, ivec2 offset, ivec2 last, out float f)
{
    vec2 room = mix(vec2(last - texel), vec2(texel), lessThan(offset, ivec2(0)));
    vec2 fits = mix(room / max(abs(vec2(offset)), vec2(1.0)), vec2(1.0), equal(offset, ivec2(0)));
    ivec2 edge = texel + ivec2(vec2(offset) * min(fits.x, fits.y));
    float z = texelFetch(Source, edge, 0).r;
    if (z <= 0.0)
        return false;
    vec2 slope;
    if (!Slope(edge, ivec2(1, 0), last, 1.0 / z, slope.x) || !Slope(edge, ivec2(0, 1), last, 1.0 / z, slope.y))
        return false;
    f = 1.0 / z + dot(slope, vec2(texel + offset - edge));
    return true;
}

// n / d rounded down, for d > 0.
int FloorDivide(int n, int d)
{
    return n >= 0 ? n / d : -((d - 1 - n) / d);
}

vec4 AmbientOcclusion()
{
    ivec2 size = textureSize(Source, 0);
    ivec2 last = size - 1;
    ivec3 depthBand = ivec3(FilterRows[27].xyz);
    ivec3 ownBand = ivec3(FilterRows[28].xyz);
    // The depth texel under the pixel's centre, found in whole numbers so
    // that a centre on the edge between two texels (a depth picture twice
    // the size) always reads the one after it.
    ivec2 own = ivec2(gl_FragCoord.xy) - ownBand.z;
    ivec2 twice = (2 * own + 1) * depthBand.xy;
    ivec2 under = depthBand.z + ivec2(FloorDivide(twice.x, 2 * ownBand.x), FloorDivide(twice.y, 2 * ownBand.y));
    ivec2 point = clamp(under, ivec2(0), last);
    float depth = texelFetch(Source, point, 0).r;
    if (depth <= 0.0)
        return vec4(0.0);
    vec2 scale = 0.5 * FilterRows[2].z * vec2(FilterRows[2].y * FilterRows[2].z, 1.0) / depth * vec2(depthBand.xy);
    float occlusion = 0.0;
    int read = 0;
    for (int i = 0; i < 24; ++i) {
        ivec2 offset = ivec2(round(FilterRows[3 + i].xy * scale));
        ivec2 ahead = point + offset;
        ivec2 behind = point - offset;
        bool aheadIn = all(greaterThanEqual(ahead, ivec2(0))) && all(lessThanEqual(ahead, last));
        bool behindIn = all(greaterThanEqual(behind, ivec2(0))) && all(lessThanEqual(behind, last));
        float fb = 0.0;
        if (!(aheadIn && behindIn)) {
            if (!(aheadIn || behindIn) || !Extrapolated(point, aheadIn ? -offset : offset, last, fb))
                continue;
        }
        ++read;
        float a = texelFetch(Source, aheadIn ? ahead : behind, 0).r;
        if (a <= 0.0)
            continue;
        float fa = 1.0 / a;
        if (aheadIn && behindIn) {
            float b = texelFetch(Source, behind, 0).r;
            if (b <= 0.0)
                continue;
            fb = 1.0 / b;
        }
        // A surface going on past the horizon lies deeper than any point.
        if (fa + fb <= 0.0)
            continue;
        float difference = depth - 2.0 / (fa + fb);
        if (difference > max(depth * (1.0 / 256.0), 0.1 * length(FilterRows[3 + i].xy)))
            occlusion += clamp((FilterRows[0].z - difference) * FilterRows[0].y, 0.0, 1.0);
    }
    return vec4(1.0, 1.0, 1.0, read > 0 ? clamp(FilterRows[0].x * occlusion / float(read), 0.0, 1.0) : 0.0);
}
#endif

#if FILTER == 3
// Depth of field: row 0 (mode, focus distance, k), row 1 where the view
// lies in the depth picture (scale x and y, offset x and y, as for the
// ambient occlusion). The depth picture holds view depth in red, in the
// focus distance's unit; the blur amount at depth
// z is clamp(k |z - focus| / z, 0, 1) whatever the mode. Both pictures were
// drawn over black with the alpha holding the share of what lies under the
// layer that shows through (cleared to 1), so their colour is weighed by
// the cover, 1 - that share. A pixel with depth is covered whole by an
// opaque surface: its colour mixes the sharp one with the blurred colour
// divided by the blurred cover, which keeps a surface's own colour near its
// outline. One without depth keeps the sharp picture. The result, colour c
// and cover a, is laid as c + under (1 - a) in two draws, by alpha and then
// added, so it is given as c / (1 + a).
vec4 DepthOfField()
{
    vec4 laid = texture(Source, vTexCoord);
    laid.a = 1.0 - laid.a;
    float depth = texture(Depth, vTexCoord * FilterRows[1].xy + FilterRows[1].zw).r;
    if (depth > 0.0) {
        vec4 blurred = texture(Blurred, vTexCoord);
        float cover = 1.0 - blurred.a;
        vec3 spread = cover > 0.0 ? min(blurred.rgb / cover, vec3(1.0)) : laid.rgb;
        float amount = clamp(FilterRows[0].z * abs(depth - FilterRows[0].y) / depth, 0.0, 1.0);
        laid = vec4(mix(laid.rgb, spread, amount), 1.0);
    } else if (laid.a <= 0.0 && all(lessThanEqual(laid.rgb, vec3(0.0)))) {
        discard;
    }
    return vec4(laid.rgb / (1.0 + laid.a), laid.a);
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
