/*
 * Serves the construction operations of a part by forwarding them to the sprite of one state.
 * Apart from the painter call, each method first has EnsureSprite make that sprite a construction
 * sprite, then appends a command, sets up its surface or reads a command back. Even the read
 * therefore changes the kind of a sprite that was something else.
 */
#include "parts/core/AddConstructionPartsProcess.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/construction/ConstructionSprite.h"

namespace partsengine {

CConstructionSprite* CGUIPartsView::EnsureConstruction(int state)
{
    return static_cast<CConstructionSprite*>(EnsureSprite(kSpriteConstruction, state));
}

bool CGUIPartsView::CreateConstructionSurface(int width, int height, int state)
{
    CConstructionSprite* sprite = EnsureConstruction(state);
    return sprite && sprite->CreatePixelOnlySurface(width, height);
}

bool CGUIPartsView::AddConstructionFill(int width, int height, int red, int green, int blue)
{
    // State 1 lies within 0 to 3, where EnsureSprite gives a sprite, so there is no null check; a
    // state taken from the caller would need one.
    return EnsureConstruction(1)->AddFill(0, 0, width, height, red, green, blue);
}

bool CGUIPartsView::AddConstructionBlendFill(int width, int height, int red, int green, int blue, int alpha)
{
    return EnsureConstruction(1)->AddBlendFill(0, 0, width, height, red, green, blue, alpha);
}

bool CGUIPartsView::AddConstructionCGCopy(const std::string& name, int sourceWidth, int sourceHeight, int width,
                                          int height)
{
    // The target rectangle goes first, the reverse of this method's parameters: a 64 by 32 source
    // and a 128 by 64 target pass 0, 0, 128, 64 and then 0, 0, 64, 32.
    return EnsureConstruction(1)->AddCGPartCopy(name, 0, 0, width, height, 0, 0, sourceWidth, sourceHeight, 1);
}

bool CGUIPartsView::AddConstructionText(int x, int y, const std::string& text,
                                        const textsurface::CTextSurfaceProperty& font, int characterSpacing,
                                        int lineSpacing, int state)
{
    CConstructionSprite* sprite = EnsureConstruction(state);
    if (!sprite)
        return false;
    CConstructionProcess process;
    process.SetWriteText(x, y, text, font, characterSpacing, lineSpacing);
    return sprite->AddProcess(process);
}

bool CGUIPartsView::AddPainterProcesses(IAddConstructionPartsProcess* painter, int width, int height, int state)
{
    // The painter receives the part's CLLParts and the state, not a sprite, so the state is not
    // checked here.
    if (painter)
        painter->AddProcesses(*m_parts, width, height, state);
    return true;
}

bool CGUIPartsView::SetConstructionSurfaceArea(int x, int y, int width, int height, int state)
{
    CConstructionSprite* sprite = EnsureConstruction(state);
    if (!sprite)
        return false;
    sprite->SetSurfaceArea(x, y, width, height);
    return true;
}

bool CGUIPartsView::GetConstructionProcess(int index, CConstructionProcess& process, int state)
{
    CConstructionSprite* sprite = EnsureConstruction(state);
    if (!sprite)
        return false;
    // Reached only with a sprite: after false the caller's process keeps what it held.
    process = sprite->GetProcess(index);
    return true;
}

} // namespace partsengine
