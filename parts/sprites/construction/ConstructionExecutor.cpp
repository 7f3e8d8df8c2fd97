/*
 * Carries out construction steps one by one on a single sprite surface, m_picture, so each step
 * works on what the earlier ones left there. Run picks the handler by command; the creating
 * commands come first because they need no picture, and the others are refused without one. Pixels
 * from a CG are first prepared in a temporary sprite surface and then put onto the picture. Fail
 * turns a failed operation into a log line and a false result. TakePicture finally hands the
 * finished surface to the caller and leaves the executor without a picture.
 */
#include "parts/sprites/construction/ConstructionExecutor.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "parts/sprites/SaveFolderFile.h"
#include "parts/sprites/construction/ConstructionMessages.h"

#include <algorithm>
#include <climits>

namespace partsengine {

using namespace constructiontext;

namespace {

// Returns false so that it can stand after || behind an operation: the message is formatted and
// written only when that operation failed.
template <class... Args>
bool Fail(const char* format, Args... args)
{
    WriteDebugLog(FormatString(format, args...));
    return false;
}

// Record values are unchecked: positions worked out in 64 bits are drawn
// only while they still fit the int the pixel operations take.
bool FitsInt(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

} // namespace

bool CConstructionExecutor::PictureHasAlpha() const
{
    ISurface* surface = m_picture.GetSurface();
    return surface && surface->HasAlpha();
}

ISurface* CConstructionExecutor::TakePicture()
{
    ISurface* surface = m_picture.GetSurface();
    if (!m_picture.GetSprite() || !surface)
        return nullptr;
    // The caller's reference must be taken before ReleaseSprite, which may drop the last other one
    // and free the surface.
    surface->AddRef();
    m_picture.ReleaseSprite();
    return surface;
}

bool CConstructionExecutor::Put(EPut how, std::int64_t x, std::int64_t y, ISurface* source, std::int64_t w,
                                std::int64_t h)
{
    // A value outside int is refused here; the casts below would otherwise turn it into some other
    // position or size.
    if (!FitsInt(x) || !FitsInt(y) || !FitsInt(w) || !FitsInt(h))
        return false;
    switch (how) {
    case EPut::kBlend: return m_picture.AlphaBlend(int(x), int(y), source, int(w), int(h));
    case EPut::kCopy:
        // The copy takes the alpha along only when the picture has an alpha channel; otherwise
        // only the colours are copied.
        return PictureHasAlpha() ? m_picture.CopyPixels(int(x), int(y), source, int(w), int(h))
                                 : m_picture.CopyColor(int(x), int(y), source, int(w), int(h));
    case EPut::kBlendKeepAlpha: return m_picture.AlphaBlendKeepAlpha(int(x), int(y), source, int(w), int(h));
    case EPut::kCopyAlpha: return m_picture.CopyAlpha(int(x), int(y), source, int(w), int(h));
    }
    return false;
}

// True means that the step was carried out or had nothing to do. The first switch makes a new
// picture, the second changes the present one.
bool CConstructionExecutor::Run(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionColor& c = p.color1;
    switch (p.command) {
    case kCommandCreate:
        // The old picture goes first, so a failed create does not leave it behind for the
        // following steps to draw on.
        m_picture.ReleaseSprite();
        return m_picture.CreateFilled(d.width, d.height, 0, 0, 0, 255) || Fail(kCreateFailed, d.width, d.height);
    case kCommandCreateColorOnly:
        m_picture.ReleaseSprite();
        return m_picture.CreateColorSurface(d.width, d.height) || Fail(kCreateColorFailed, d.width, d.height);
    case kCommandCreateFromCG: return CreateFromCG(p);
    default: break;
    }
    // This refusal is not logged, unlike a failed drawing operation.
    if (!HasPicture())
        return false;
    switch (p.command) {
    case kCommandFill:
        return m_picture.FillColor(d.x, d.y, d.width, d.height, c.red, c.green, c.blue) ||
               Fail(kFillFailed, d.x, d.y, d.width, d.height, c.red, c.green, c.blue);
    case kCommandBlendFill:
        return m_picture.BlendFill(d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha) ||
               Fail(kBlendFillFailed, d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha);
    case kCommandFillAlpha: return FillAlpha(p);
    case kCommandFillWithAlpha: return FillWithAlpha(p);
    case kCommandTextBlend: return Text(p, EPut::kBlend);
    case kCommandTextCopy: return Text(p, EPut::kCopy);
    case kCommandTextAlphaBlend: return Text(p, EPut::kBlendKeepAlpha);
    case kCommandTextAlphaPaint: return Text(p, EPut::kCopyAlpha);
    case kCommandGradation: return Gradation(p);
    case kCommandRectangle: return Rectangle(p);
    case kCommandCGPartBlend: return CGPart(p, EPut::kBlend, false, kCGPartBlendHead);
    case kCommandCGPartCopy: return CGPart(p, EPut::kCopy, false, kCGPartCopyHead);
    case kCommandCGPartScaledBlend: return CGPart(p, EPut::kBlend, true, kCGPartScaledBlendHead);
    case kCommandCGPartScaledCopy: return CGPart(p, EPut::kCopy, true, kCGPartScaledCopyHead);
    case kCommandCGPartAlphaBlend: return CGPart(p, EPut::kBlendKeepAlpha, false, kCGPartAlphaBlendHead);
    case kCommandCGPartScaledAlphaBlend: return CGPart(p, EPut::kBlendKeepAlpha, true, kCGPartScaledAlphaBlendHead);
    case kCommandCGPartAlphaPaint: return CGPart(p, EPut::kCopyAlpha, false, kCGPartAlphaPaintHead);
    case kCommandCGPartScaledAlphaPaint: return CGPart(p, EPut::kCopyAlpha, true, kCGPartScaledAlphaPaintHead);
    case kCommandGreyscale:
    case kCommandAddColor:
    case kCommandMultiplyColor: return Filter(p);
    case kCommandLine: return Line(p);
    case kCommandAlphaGradationRows: return AlphaGradation(p, false);
    case kCommandAlphaGradationColumns: return AlphaGradation(p, true);
    case kCommandBlurX:
    case kCommandBlurY: {
        const SConstructionRect r = FilterRect(p);
        const bool columns = p.command == kCommandBlurY;
        const bool done = columns ? m_picture.BlurVertical(r.x, r.y, r.width, r.height, p.blur)
                                  : m_picture.BlurHorizontal(r.x, r.y, r.width, r.height, p.blur);
        return done || Fail(columns ? kBlurYFailed : kBlurXFailed, r.x, r.y, r.width, r.height, p.blur);
    }
    case kCommandCGBlend: return CGBlend(p);
    // An unknown command is skipped as a success, but only while there is a picture; without one
    // it has already failed above.
    default: return true;
    }
}

// A name with the save folder prefix is expanded to a path and loaded as an image file, others go
// to the CG manager. The file route logs nothing itself, so the callers' own messages report the
// failure.
bool CConstructionExecutor::LoadCG(CSpriteSurface& holder, const std::string& name)
{
    if (!HasSaveFolderPrefix(name))
        return holder.LoadCG(name);
    std::string path;
    return ExpandSaveFolderPrefix(name, path) && holder.LoadCGFile(path);
}

bool CConstructionExecutor::CreateFromCG(const CConstructionProcess& p)
{
    m_picture.ReleaseSprite();
    return LoadCG(m_picture, p.cgName) || Fail(kCreateCGFailed, p.cgName.c_str());
}

bool CConstructionExecutor::FillAlpha(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const int a = p.color1.alpha;
    // A picture without an alpha channel has nothing to fill: that is logged but counts as
    // success, so the construction can go on.
    if (!PictureHasAlpha()) {
        WriteDebugLog(FormatString(kNoAlphaSkipped, d.x, d.y, d.width, d.height, a));
        return true;
    }
    return m_picture.FillAlpha(d.x, d.y, d.width, d.height, a) || Fail(kFillAlphaFailed, d.x, d.y, d.width, d.height, a);
}

bool CConstructionExecutor::FillWithAlpha(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionColor& c = p.color1;
    if (!PictureHasAlpha()) {
        WriteDebugLog(FormatString(kNoAlphaColorOnly, d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha));
        if (!m_picture.FillColor(d.x, d.y, d.width, d.height, c.red, c.green, c.blue))
            return Fail(kFillWithAlphaFailed, d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha);
    }
    return m_picture.FillColorAlpha(d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha) ||
           Fail(kFillWithAlphaFailed, d.x, d.y, d.width, d.height, c.red, c.green, c.blue, c.alpha);
}

// Draws one row of a single colour at a time, from color1 at the top towards color2. A height of 0
// or less draws nothing and succeeds, which also keeps the division by h away from zero.
bool CConstructionExecutor::Gradation(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionColor& a = p.color1;
    const SConstructionColor& b = p.color2;
    const std::int64_t h = d.height;
    // Colour i of h in 64 bits: (second - first) x i overflows an int.
    const auto step = [h](std::int64_t first, std::int64_t second, std::int64_t i) {
        // With red going from 0 to 100 over 4 rows, the rows get 0, 25, 50 and 75: the second
        // colour itself is never reached, because i stops at h - 1.
        return int(std::clamp<std::int64_t>(first + (second - first) * i / h, INT_MIN, INT_MAX));
    };
    for (std::int64_t i = 0; i < h; ++i) {
        const std::int64_t y = d.y + i;
        // FillColor also fails for a row wholly outside the picture, so the gradation stops at the
        // first such row; the rows above it stay drawn.
        if (!FitsInt(y) || !m_picture.FillColor(d.x, int(y), d.width, 1, step(a.red, b.red, i),
                                                step(a.green, b.green, i), step(a.blue, b.blue, i)))
            return Fail(kGradationFailed, d.x, d.y, d.width, d.height);
    }
    return true;
}

// Scales the alpha already in the picture instead of replacing it, in strips one pixel thick:
// columns from left to right, or rows from top to bottom.
bool CConstructionExecutor::AlphaGradation(const CConstructionProcess& p, bool columns)
{
    const SConstructionDestination& d = p.destination;
    const std::int64_t a1 = p.color1.alpha;
    const std::int64_t a2 = p.color2.alpha;
    const std::int64_t n = columns ? d.width : d.height;
    for (std::int64_t i = 0; i < n; ++i) {
        // From 255 to 0 over 5 strips the factors are 255, 204, 153, 102 and 51; as in Gradation,
        // the end value is not reached.
        const int alpha = int(std::clamp<std::int64_t>(a1 + (a2 - a1) * i / n, INT_MIN, INT_MAX));
        const std::int64_t at = (columns ? d.x : d.y) + i;
        const bool done = FitsInt(at) && (columns ? m_picture.MultiplyAlpha(int(at), d.y, 1, d.height, alpha)
                                                  : m_picture.MultiplyAlpha(d.x, int(at), d.width, 1, alpha));
        if (!done)
            return Fail(kAlphaGradationFailed, d.x, d.y, d.width, d.height);
    }
    return true;
}

bool CConstructionExecutor::Rectangle(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionColor& c = p.color1;
    // An empty rectangle has no outline, so it succeeds without drawing.
    if (d.width < 1 || d.height < 1)
        return true;
    const auto fill = [&](std::int64_t x, std::int64_t y, int w, int h) {
        return FitsInt(x) && FitsInt(y) && m_picture.FillColor(int(x), int(y), w, h, c.red, c.green, c.blue);
    };
    // All four are drawn even when one fails.
    const bool top = fill(d.x, d.y, d.width, 1);
    // The last row lies inside the rectangle: y 10 with height 5 gives 14. The sum is made in 64
    // bits, so one past the int range is refused by fill instead of overflowing.
    const bool bottom = fill(d.x, std::int64_t(d.y) + d.height - 1, d.width, 1);
    const bool left = fill(d.x, d.y, 1, d.height);
    const bool right = fill(std::int64_t(d.x) + d.width - 1, d.y, 1, d.height);
    // An edge wholly outside the picture counts as failed, so a rectangle that hangs over is
    // logged and returns false although its visible edges are drawn.
    return (top && bottom && left && right) || Fail(kRectangleFailed, d.x, d.y, d.width, d.height);
}

// The area for the filters and blurs. With whole set, the record's destination is ignored and the
// picture's current size is used, also in the failure messages.
SConstructionRect CConstructionExecutor::FilterRect(const CConstructionProcess& p) const
{
    if (p.whole)
        return {0, 0, m_picture.GetWidth(), m_picture.GetHeight()};
    const SConstructionDestination& d = p.destination;
    return {d.x, d.y, d.width, d.height};
}

bool CConstructionExecutor::Filter(const CConstructionProcess& p)
{
    const SConstructionRect r = FilterRect(p);
    const SConstructionColor& c = p.color1;
    switch (p.command) {
    case kCommandGreyscale:
        return m_picture.Greyscale(r.x, r.y, r.width, r.height) || Fail(kGreyscaleFailed, r.x, r.y, r.width, r.height);
    case kCommandAddColor:
        return m_picture.AddColor(r.x, r.y, r.width, r.height, c.red, c.green, c.blue) ||
               Fail(kAddColorFailed, r.x, r.y, r.width, r.height, c.red, c.green, c.blue);
    // Run sends only three commands here, so this is kCommandMultiplyColor; a new filter command
    // needs its own case or it would multiply.
    default:
        return m_picture.MultiplyColor(r.x, r.y, r.width, r.height, c.red, c.green, c.blue) ||
               Fail(kMultiplyColorFailed, r.x, r.y, r.width, r.height, c.red, c.green, c.blue);
    }
}

bool CConstructionExecutor::Line(const CConstructionProcess& p)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionColor& c = p.color1;
    if (!m_picture.DrawLine(d.x, d.y, d.x2, d.y2, c.red, c.green, c.blue))
        return Fail(kLineFailed, d.x, d.y, d.x2, d.y2, c.red, c.green, c.blue, c.alpha);
    // Colour and alpha are separate passes over the same line. When this one fails, the coloured
    // line is already in the picture and stays.
    if (PictureHasAlpha() && !m_picture.DrawAlphaLine(d.x, d.y, d.x2, d.y2, c.alpha))
        return Fail(kAlphaLineFailed, d.x, d.y, d.x2, d.y2, c.red, c.green, c.blue, c.alpha);
    return true;
}

// Cuts the source rectangle out of the CG, stretches it when scaled, then puts it on the picture
// in the given way. Each stage runs only if the one before succeeded, so the picture is untouched
// until Put.
bool CConstructionExecutor::CGPart(const CConstructionProcess& p, EPut how, bool scaled, const char* head)
{
    const SConstructionDestination& d = p.destination;
    const SConstructionRect& s = p.source;
    // Unscaled, the cut is no larger than the destination: a source 100 wide for a destination 60
    // wide gives its first 60 columns. Scaled, the full source is cut, since the stretch brings it
    // to the destination's size.
    const common::CRect cut(s.x, s.y, scaled ? s.width : std::min(s.width, d.width),
                            scaled ? s.height : std::min(s.height, d.height));
    CSpriteSurface part;
    std::string name;
    // The prefix is looked for in the record's name, not in the expanded one, to choose between
    // image file and CG.
    bool done = ExpandSaveFolderPrefix(p.cgName, name) && part.LoadCGPart(name, cut, HasSaveFolderPrefix(p.cgName));
    // Interpolation 1 takes the nearest pixel and 2 is bilinear; with other values the part keeps
    // the size it was cut to.
    if (done && scaled && p.interpolation == 1)
        done = part.StretchTo(d.width, d.height);
    else if (done && scaled && p.interpolation == 2)
        done = part.StretchToBilinear(d.width, d.height);
    if (done)
        done = Put(how, d.x, d.y, part.GetSurface(), part.GetWidth(), part.GetHeight());
    // The head tells the commands apart; head and shared tail together are the format for these
    // eight values.
    return done || Fail((std::string(head) + kCGPartTail).c_str(), s.x, s.y, s.width, s.height, d.x, d.y, d.width,
                        d.height);
}

// Blends the whole CG at its own size; of the destination only x and y count.
bool CConstructionExecutor::CGBlend(const CConstructionProcess& p)
{
    CSpriteSurface cg;
    const bool done = LoadCG(cg, p.cgName) &&
                      m_picture.AlphaBlend(p.destination.x, p.destination.y, cg.GetSurface(), cg.GetWidth(),
                                           cg.GetHeight());
    return done || Fail(kCGBlendFailed, p.destination.x, p.destination.y);
}

} // namespace partsengine
