#pragma once

#include "foundation/common/RecycledBlocks.h"
#include "foundation/common/RefCounter.h"
#include "parts/core/EventSubject.h"
#include "parts/core/GUIView.h"
#include "parts/core/PartHitRecord.h"

#include <memory>
#include <string>

class ISurface;

namespace ririduri {
class CSprite;
}

namespace textsurface {
class CTextSurfaceProperty;
}

namespace partsengine {

class CConstructionProcess;
class CConstructionSprite;
class CGUIComponentList;
class CLLPartsFactory;
class IAddConstructionPartsProcess;
class IFlatSprite;
class CPartsViewInput;
class CSprite;
class CSpriteSurface;
class CTextSprite;
struct SKeptHitShape;

// The view of a plain part (kind 16): it holds the part's CLLParts and its
// input state, draws the state sprites and answers hit tests. The per-state
// operations first make the state's sprite the kind they serve.
class CGUIPartsView final : public common::SuicideRefCounter<CGUIView>,
                            public IEventObserver,
                            public IEventSender {
public:
    CGUIPartsView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);
    // Made and let go of by the thousand on every parts-state load.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CGUIPartsView>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CGUIPartsView>::Give(block, size);
    }

    int GetKind(int state) override;
    int GetViewKind() override { return 16; }
    void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) override;
    bool IsFocused() override;
    void SetFocused(bool focused) override;
    void GetSize(int& width, int& height, int state) override;
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    void SetVisualState(int state) override;
    int GetVisualState() override;
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool HitTest(int x, int y, int state) override;
    // The input step's test (shown with alpha above 0, then HitTest for
    // state 1) as a shape kept for the part's blender stamp, when the state
    // sprite is a detection rectangle and no alpha clipper is named; false
    // otherwise.
    bool KeepHitShape(SKeptHitShape& shape);
    bool IsOnCursor() override;
    void SuspendTextures() override;
    void ResumeTextures() override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    // The events of the input state, sent on with the view as sender.
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CLLParts& GetLLParts() const { return *m_parts; }
    CEventSubject& GetSubject() { return m_subject; }
    // The subject the input state raises the part's events through.
    CEventSubject& GetInputSubject() { return m_inputSubject; }
    // The part's input state; never null. Made the first time it is asked
    // for: most parts never take input, and a part whose input was never
    // asked for has no focus, cursor, keys or clocks to keep.
    CPartsInputWorker* GetInputWorker();
    CPartsViewInput& GetInput();
    void SetOnCursor(bool on) { m_onCursor = on; }
    bool GetClickRecord() const { return m_clickRecord; }
    void SetClickRecord(bool on) { m_clickRecord = on; }
    CGUIComponent* GetPart() const { return m_part; }

    // The state's sprite made the type; null for a state outside 0 to 3.
    CSprite* EnsureSprite(int type, int state);
    // CG sprite operations (type 17); false or "" for a bad state.
    bool SetCG(const std::string& name, int deformation, int state);
    std::string GetCGName(int state);
    bool SetCGSurfaceArea(int x, int y, int width, int height, int state);
    // Text sprite operations (type 19); nothing, false or the default font
    // for a bad state. A highlight covers the characters start to start +
    // count - 1.
    void SetTextHighlight(int start, int count, int red, int green, int blue, int state);
    void AddTextHighlight(int start, int count, int red, int green, int blue, int state);
    void ClearTextHighlights(int state);
    // Every line shows all its characters at once from now on.
    void FinishTextDisplay(int state);
    bool IsTextDisplayFinished(int state);
    // The text's font with one value replaced.
    void SetFontType(int type, int state);
    void SetFontSize(int size, int state);
    void SetFontWeight(float weight, int state);
    void SetFontEdgeWeight(float weight, int state);
    textsurface::CTextSurfaceProperty GetFontProperty(int state);
    // Gauge sprite operations (types 20 and 21); the areas keep negative
    // values.
    std::string GetHGaugeCGName(int state);
    void SetHGaugeSurfaceArea(int x, int y, int width, int height, int state);
    std::string GetVGaugeCGName(int state);
    void SetVGaugeSurfaceArea(int x, int y, int width, int height, int state);
    // Numeral sprite operations (type 22); a digit count below 1 is 0.
    std::string GetNumeralCGName(int state);
    void SetNumeralDigits(int count, int state);
    void SetNumeralSurfaceArea(int x, int y, int width, int height, int state);
    // Rectangle detection (type 23): the corners top left, top right,
    // bottom left, bottom right as x, y pairs, truncated toward zero; false
    // for a bad state, nothing written.
    bool GetDetectionQuad(int (&corners)[8], int state);
    // CG detection (type 25).
    std::string GetCGDetectionName(int state);
    // Construction sprite operations (type 24); false for a bad state. The
    // fills and the CG copy work on state 1. Appending never builds.
    bool CreateConstructionSurface(int width, int height, int state);
    bool AddConstructionFill(int width, int height, int red, int green, int blue);
    // Always at the full rate: the alpha is not used.
    bool AddConstructionBlendFill(int width, int height, int red, int green, int blue, int alpha);
    bool AddConstructionCGCopy(const std::string& name, int sourceWidth, int sourceHeight, int width, int height);
    bool AddConstructionText(int x, int y, const std::string& text, const textsurface::CTextSurfaceProperty& font,
                             int characterSpacing, int lineSpacing, int state);
    // Lets the painter append its commands to the state's construction
    // sprite; true, and nothing happens without a painter.
    bool AddPainterProcesses(IAddConstructionPartsProcess* painter, int width, int height, int state);
    // Ignored (still true) when any value is negative.
    bool SetConstructionSurfaceArea(int x, int y, int width, int height, int state);
    // A copy of the command at the index; a default command for an index
    // out of range. False for a bad state.
    bool GetConstructionProcess(int index, CConstructionProcess& process, int state);

    // Flat sprite operations (type 26); "", false (true for the end test)
    // for a bad state or while no Flat library builds the kind.
    std::string GetFlatName(int state);
    bool IsFlatAtEnd(int state);
    bool SeekFlatToEnd(int state);
    bool SeekFlat(int frame, int state);
    std::string GetFlatSoundProxy(const std::string& name, int state);
    std::string GetFlatInformation(int state);

    // The picture of state 1 when it is a CG or construction sprite: what
    // an alpha clipper clips with. Borrowed; null otherwise.
    ISurface* GetPictureSurface();
    // The engine sprite showing that picture; borrowed, null otherwise.
    ririduri::CSprite* GetPictureSprite();
    // A plain part clips with that picture.
    ISurface* GetAlphaClipperSurface() override { return GetPictureSurface(); }
    ririduri::CSprite* GetAlphaClipperSprite() override { return GetPictureSprite(); }
    // A CG or construction picture whose surface has no size yet, or a
    // Flat whose asynchronous load is in flight.
    bool IsPictureLoading(int state);

private:
    ~CGUIPartsView() override;

    CConstructionSprite* EnsureConstruction(int state);
    CTextSprite* EnsureText(int state);
    // Null for a bad state or while the kind is not built.
    IFlatSprite* EnsureFlat(int state);
    // The picture sprite of state 1 when it is a CG or construction sprite.
    CSpriteSurface* GetPictureSpriteSurface() const;

    // The state's sprite after the fallback, for the hit test.
    int HitTestState(int state) const;

    // What the frame reads, first.
    CGUIComponent* m_part;
    CLLParts* m_parts;
    CEventSubject m_subject;
    bool m_clickRecord = true;
    CEventSubject m_inputSubject;
    // The part's input worker and what it asks of this view, once asked for.
    std::unique_ptr<CPartsViewInput> m_input;
    bool m_onCursor = false;
    CGUIComponentList* m_list;
    // The rectangle test of the state sprite that tests the part's
    // rectangle, kept for the part's blender as last written.
    CPartHitRecord m_hitRecord;
};

} // namespace partsengine
