#include "foundation/fileimage/FileImageAnalyser.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIView.h"
#include "parts/core/ViewCreators.h"

namespace partsengine {

namespace {

constexpr int kPlainPart = 16;

} // namespace

bool CGUIComponent::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // The model reads its record in place: a load that fails leaves a part
    // that is let go of (a list's load goes into a new scene, a single
    // part's is tried on a fresh part first).
    std::int32_t kind = -1;
    ++m_valuesEpoch;
    if (!m_model.LoadInPlace(version, reader) || !reader.ReadInt32(kind))
        return false;
    // Only kinds whose view is built can read their record.
    if (kind < 0 || kind > kPlainPart || (kind != kPlainPart && !FindViewCreator(kind)))
        return false;
    SetType(kind, 1);
    if (!m_view || m_view->GetViewKind() != kind || !m_view->Load(version, reader))
        return false;
    RememberViewSize();
    return true;
}

} // namespace partsengine
