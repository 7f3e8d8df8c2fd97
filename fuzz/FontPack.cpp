// Opens a font pack from arbitrary bytes, then reads and renders every glyph
// its index names, as the text renderer does for the pack's fonts.
#include "fuzz/FuzzFolder.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceCreater.h"

#include <vector>

namespace {

constexpr const char* kPackName = "codeFont.fnl";

// Built on the first call and kept for the whole run. The surface factory and the graph are
// created before they are fetched and handed over, and the pack name is set last.
textsurface::CTextSurfaceCreater& Creater()
{
    static textsurface::CTextSurfaceCreater* creater = [] {
        auto* made = new textsurface::CTextSurfaceCreater;
        CreateSurfaceFactory();
        CreateGraphImplement();
        ISurfaceFactory* factory = GetSurfaceFactory();
        made->SetSurfaceFactory(factory);
        factory->Release();
        made->SetGraph(graph::GetGraph());
        made->SetFontPackFileName(kPackName);
        return made;
    }();
    return *creater;
}

} // namespace

// Runs once before the first input. HostFolder comes first because it sets the start folder of the
// engine that Creater then sets up.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::HostFolder();
    Creater();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The file must be in place before the pack is fetched and opened below, as both go by this
    // name.
    fuzzsupport::WriteInput(kPackName, std::vector<std::uint8_t>(data, data + size));
    textsurface::CTextSurfaceCreater& creater = Creater();
    textsurface::CExternalFontPack* pack = creater.GetOpenFontPack();
    if (!pack)
        return 0;
    // The renderer keeps its pack open; each input is opened afresh.
    pack->Open(kPackName);
    // Three one-byte and four two-byte texts, so GetPackCode meets both lengths.
    const char* texts[] = {" ", "A", "\xDF", "\x81\x40", "\x88\x9F", "\xE0\x40", "\xEF\xFC"};
    // The font count comes from the input; the cap keeps the work to 4 fonts, 4 sizes and 7 texts,
    // 112 glyph reads at most.
    for (int font = 0; font < pack->GetFontCount() && font < 4; ++font) {
        for (int wanted : {4, 16, 64, 128}) {
            const int best = pack->BestSize(font, wanted);
            for (const char* text : texts) {
                int width = 0;
                std::vector<std::uint8_t> bitmap;
                pack->ReadGlyph(font, best, static_cast<unsigned>(textsurface::GetPackCode(text)), width, bitmap);
                const textsurface::CTextSurfaceProperty property(256 + font, best / 4, 255, 255, 255, 1.0f, 1.0f, 0,
                                                                 0, 0);
                creater.Measure(property, text, width);
                // Pack sizes are four times the property's, so 64 becomes 16. Larger glyphs are
                // still read and measured, but not rendered, which limits the surfaces an input
                // can ask for.
                if (best / 4 <= 64) {
                    ISurface* surface = creater.Create(property, text);
                    if (surface)
                        surface->Release();
                }
            }
        }
    }
    return 0;
}
