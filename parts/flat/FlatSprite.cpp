/*
 * Shows one named Flat through a view and keeps the replacements and play speed that the view
 * works with. A Flat arrives either directly through LoadFlat or as a request: LoadFlatAsync
 * records the name, RunLoadJob fetches the data, and CommitPendingFlat, called from Update, hands
 * it to the view. The request fields are shared between threads and are touched under
 * m_requestLock, while the view is changed outside it. Replacements are changed in m_proxy first,
 * and the shown Flat then looks the names up again. Load and ReadEX follow the same order, with
 * the replacements in place before the Flat is loaded.
 */
#include "parts/flat/FlatSprite.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/LLParts.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatTexts.h"
#include "parts/sprites/SpriteRecords.h"

#include <cmath>
#include <limits>

namespace partsengine {

namespace {

// The play time of one step: elapsed x speed in single precision, truncated
// toward zero and saturating; NaN stands the clock still.
std::int64_t ScaledTime(int elapsed, float speed)
{
    // An elapsed time of 33 at speed 0.5 gives 16.5, returned as 16; at speed -0.5 it gives -16.
    const float product = float(elapsed) * speed;
    if (std::isnan(product))
        return 0;
    // The limits are tested before the cast, because converting a float outside the 64-bit range
    // is undefined behaviour. Infinite products are caught by the same tests.
    constexpr float kLimit = 9.2233715e18f; // below 2^63
    if (product >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (product <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(product);
}

std::string NameAt(const std::vector<std::string>& names, int index)
{
    // The sign is tested before the cast, since -1 as a size_t would become a huge index.
    return index >= 0 && std::size_t(index) < names.size() ? names[std::size_t(index)] : std::string();
}

} // namespace

// The view is given a pointer to m_proxy, so m_proxy must stay declared before m_view: it is then
// built first and destroyed last.
CFlatSprite::CFlatSprite(CLLParts* owner, CSoundManager* soundManager, CFlatEngine* engine)
    : m_proxy(soundManager), m_engine(engine), m_view(owner, soundManager, &m_proxy)
{
}

// Without an owner or a factory the sprite still exists, but it has no engine, and both load
// methods return false.
CSprite* CFlatSprite::Create(CLLParts* owner)
{
    const CLLPartsFactory* factory = owner ? owner->GetFactory() : nullptr;
    return new CFlatSprite(owner, factory ? factory->GetSoundManager() : nullptr,
                           factory ? factory->GetFlatEngine() : nullptr);
}

CFlatSprite::~CFlatSprite()
{
    // Data that was delivered but never committed still holds the reference taken by the job.
    if (m_deliveredData)
        m_deliveredData->Release();
}

void CFlatSprite::OnReferenceCountChanged(int count)
{
    if (count != 0)
        return;
    // A job's reference may be the last: the sprite, its view and its
    // pictures go on the main thread.
    if (m_engine && !m_engine->IsMainThread())
        m_engine->ReleaseOnMainThread([this] { delete this; });
    else
        delete this;
}

void CFlatSprite::ClearChanged()
{
    m_view.Update();
    m_changed = false;
}

void CFlatSprite::AddToDrawList()
{
    if (CFlatLayerView* root = ShownRoot())
        root->PutIntoDrawList();
}

void CFlatSprite::ApplyBlender(CPartsModelBlender& blender)
{
    blender.displayArea = {m_area.pos.x, m_area.pos.y, m_area.size.cx, m_area.size.cy};
    m_view.SetDrawParam(blender);
}

bool CFlatSprite::HasSprite() const
{
    const CFlatLayerView* root = ShownRoot();
    return root && root->HasPictures();
}

bool CFlatSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    // ApplyBlender writes the display area into its argument, so a copy keeps the caller's blender
    // as it was.
    CPartsModelBlender copy = blender;
    ApplyBlender(copy);
    return m_view.HitTest(x, y, alphaTest);
}

int CFlatSprite::GetWidth() const
{
    return m_view.GetData() ? m_view.GetData()->GetPartWidth() : 0;
}

int CFlatSprite::GetHeight() const
{
    return m_view.GetData() ? m_view.GetData()->GetPartHeight() : 0;
}

void CFlatSprite::SuspendTexture()
{
    m_view.SuspendTextures();
}

void CFlatSprite::ResumeTexture()
{
    m_view.ResumeTextures();
}

void CFlatSprite::Update(int elapsed)
{
    // Called on every step, even with no load pending, because it also runs the releases that
    // other threads left for the main thread.
    CommitPendingFlat();
    if (!m_view.restartPending)
        m_view.AddTime(ScaledTime(elapsed, m_proxy.playSpeed));
}

void CFlatSprite::Restart()
{
    m_view.Restart();
}

void CFlatSprite::CollectSprites(std::vector<CSpriteSurface*>& list)
{
    m_view.CollectSurfaces(list);
}

void CFlatSprite::SetSurfaceArea(const common::CRect& area)
{
    // One negative value refuses the whole rectangle; the former area and the changed flag stay as
    // they are.
    if (area.pos.x < 0 || area.pos.y < 0 || area.size.cx < 0 || area.size.cy < 0)
        return;
    m_area = area;
    m_changed = true;
}

bool CFlatSprite::LoadFlat(const std::string& name)
{
    if (!m_engine)
        return false;
    // Cancelled before the names are compared, so that asking for the Flat already shown also
    // drops a request for another one. A load that fails below has cancelled the request too.
    CancelPending();
    if (name == m_name)
        return true;
    if (!name.empty()) {
        CFlatData* data = m_engine->GetFlatData(name);
        if (!data) {
            WriteDebugLogLine(FormatString(texts::kFlatLoadFailed, name.c_str()));
            return false;
        }
        m_view.SetFlatData(data);
        // Lets go of the reference GetFlatData gave, once the view has taken the data.
        data->Release();
    } else {
        m_view.Clear();
    }
    // Set only after success: m_name names the Flat shown, and the early return above relies on
    // that.
    m_name = name;
    m_changed = true;
    return true;
}

bool CFlatSprite::LoadFlatAsync(const std::string& name)
{
    if (!m_engine)
        return false;
    if (name == m_name || name.empty()) {
        // The latest request wins: the name shown, or nothing.
        return LoadFlat(name);
    }
    CFlatData* stale = nullptr;
    {
        thread::CCriticalLock lock(m_requestLock);
        // The new number makes a job that is still loading for an earlier request fail its
        // comparison in RunLoadJob.
        ++m_request;
        m_pending = true;
        m_pendingName = name;
        m_delivered = false;
        stale = std::exchange(m_deliveredData, nullptr);
    }
    // Released outside the lock, so that whatever the last release tears down does not run while
    // the lock is held.
    if (stale)
        stale->Release();
    if (!m_engine->QueueLoad(this)) {
        // Without this the request would stay pending with no job to serve it, and IsLoading would
        // go on returning true.
        CancelPending();
        return false;
    }
    return true;
}

// Takes the lock twice, to copy the request and to deliver the result, and loads between the two
// so that the main thread is not held up. With two jobs queued for requests 5 and 6, the first may
// already load the name of 6; the second then finds it delivered and returns false.
bool CFlatSprite::RunLoadJob()
{
    std::string name;
    std::uint64_t request = 0;
    {
        thread::CCriticalLock lock(m_requestLock);
        // An earlier job may have served the request already.
        if (!m_pending || m_delivered)
            return false;
        name = m_pendingName;
        request = m_request;
    }
    CFlatData* data = m_engine->GetFlatData(name);
    {
        thread::CCriticalLock lock(m_requestLock);
        // If request 5 was copied above and the main thread has since made request 6, the numbers
        // differ and this data is dropped. A null result is delivered as well, so that
        // CommitPendingFlat can end the failed request.
        if (m_pending && !m_delivered && m_request == request) {
            m_delivered = true;
            m_deliveredData = data;
            return data != nullptr;
        }
    }
    // A later request or a cancel came meanwhile.
    if (data)
        m_engine->ReleaseOnMainThread([data] { data->Release(); });
    return false;
}

void CFlatSprite::CommitPendingFlat()
{
    if (!m_engine)
        return;
    // Comes before the pending test, since queued releases have to run whether or not a Flat was
    // delivered.
    m_engine->RunMainThreadReleases();
    CFlatData* data = nullptr;
    std::string name;
    {
        thread::CCriticalLock lock(m_requestLock);
        if (!m_pending || !m_delivered)
            return;
        // The reference and the name are taken out under the lock and the request is closed, so
        // the view can be changed after the lock is gone.
        data = std::exchange(m_deliveredData, nullptr);
        name = std::move(m_pendingName);
        // A moved-from string has no specified content, so it is emptied explicitly.
        m_pendingName.clear();
        m_pending = false;
        m_delivered = false;
    }
    // A failed load ends here; the old Flat stays.
    if (!data)
        return;
    m_view.SetFlatData(data);
    data->Release();
    m_name = name;
    m_changed = true;
}

void CFlatSprite::CancelPending()
{
    CFlatData* stale = nullptr;
    {
        thread::CCriticalLock lock(m_requestLock);
        // Clearing m_pending alone would not do: a new request sets it again, and a job still
        // loading the old name could then deliver its data as the new Flat.
        ++m_request;
        m_pending = false;
        m_delivered = false;
        m_pendingName.clear();
        stale = std::exchange(m_deliveredData, nullptr);
    }
    if (stale)
        stale->Release();
}

bool CFlatSprite::IsLoading() const
{
    thread::CCriticalLock lock(m_requestLock);
    // Stays true after the worker has delivered, until the main thread commits the data or cancels
    // the request.
    return m_pending;
}

bool CFlatSprite::IsAtEnd() const
{
    const CFlatLayerView* root = ShownRoot();
    // A Flat without a time line stands at its end.
    if (!root || !root->GetTimeLine())
        return true;
    return root->GetCurrentFrame() == root->GetEndFrame();
}

bool CFlatSprite::SeekToEnd()
{
    CFlatLayerView* root = ShownRoot();
    if (!root)
        return false;
    root->Seek(root->GetEndFrame());
    return true;
}

int CFlatSprite::GetCurrentFrame() const
{
    const CFlatLayerView* root = ShownRoot();
    if (!root)
        return 0;
    // With the root at frame 10 and 5 frames still to step, the result is 15, so a caller sees the
    // frame it asked for at once. The sum is made in 64 bits and then limited to the int range.
    const std::int64_t ahead = m_view.IsForwardSeekPending() ? m_view.GetSeekCount() : 0;
    return SaturateToInt(root->GetCurrentFrame() + ahead);
}

int CFlatSprite::GetEndFrame() const
{
    return m_view.GetData() ? m_view.GetData()->GetEndFrame() : -1;
}

int CFlatSprite::FindScriptKeyFrame(const std::string& text) const
{
    return m_view.GetData() ? m_view.GetData()->FindScriptKeyFrame(text) : 0;
}

void CFlatSprite::SeekToScriptKey(const std::string& text)
{
    if (!m_view.GetData())
        return;
    const int frame = m_view.GetData()->FindScriptKeyFrame(text);
    // A text that no key has gives -1 and leaves playback where it is.
    if (frame != -1)
        m_view.SeekFrame(frame);
}

void CFlatSprite::SetLayerEnabled(const std::string& name, bool on)
{
    if (CFlatLayerView* root = ShownRoot())
        root->SetLayerEnabled(name, on);
}

bool CFlatSprite::IsLayerEnabled(const std::string& name) const
{
    const CFlatLayerView* root = ShownRoot();
    return root && root->IsLayerEnabled(name);
}

int CFlatSprite::GetCGCount() const
{
    return m_view.GetData() ? m_view.GetData()->GetCGCount() : 0;
}

std::string CFlatSprite::GetCGName(int index) const
{
    // The whole list is built on each call, so going through all indices this way copies it once
    // per index.
    std::vector<std::string> names;
    if (m_view.GetData())
        m_view.GetData()->GetCGNameList(names);
    return NameAt(names, index);
}

int CFlatSprite::GetSoundCount() const
{
    return m_view.GetData() ? m_view.GetData()->GetSoundCount() : 0;
}

std::string CFlatSprite::GetSoundName(int index) const
{
    std::vector<std::string> names;
    if (m_view.GetData())
        m_view.GetData()->GetSoundNameList(names);
    return NameAt(names, index);
}

int CFlatSprite::GetFramesPerSecond() const
{
    return m_view.GetData() ? m_view.GetData()->GetFramesPerSecond() : 0;
}

int CFlatSprite::GetViewWidth() const
{
    return m_view.GetData() ? m_view.GetData()->GetViewWidth() : 0;
}

int CFlatSprite::GetViewHeight() const
{
    return m_view.GetData() ? m_view.GetData()->GetViewHeight() : 0;
}

// The member pointer picks the look-up, RefreshCG or RefreshSound. With no Flat shown nothing
// needs doing: the change is already in m_proxy.
void CFlatSprite::Refresh(void (CFlatLayerView::*refresh)(std::string_view), std::string_view name)
{
    if (CFlatLayerView* root = ShownRoot())
        (root->*refresh)(name);
}

void CFlatSprite::RefreshAll(void (CFlatData::*list)(std::vector<std::string>&) const,
                             void (CFlatLayerView::*refresh)(std::string_view))
{
    // Also guards the use of GetData below, which is not tested for null there.
    if (!ShownRoot())
        return;
    // The names come from the Flat and not from m_proxy, so names whose replacements have just
    // been removed are reached too and return to the Flat's own.
    std::vector<std::string> names;
    (m_view.GetData()->*list)(names);
    for (const std::string& name : names)
        Refresh(refresh, name);
}

void CFlatSprite::ShowReadProxies(bool newFlat)
{
    // A new Flat looked every name up as it was built.
    if (newFlat)
        return;
    RefreshAll(&CFlatData::GetCGNameList, &CFlatLayerView::RefreshCG);
    RefreshAll(&CFlatData::GetSoundNameList, &CFlatLayerView::RefreshSound);
}

void CFlatSprite::SetCGProxy(const std::string& name, const std::string& replacement)
{
    // The pair must change before the refresh, because the refresh looks the name up through
    // m_proxy.
    m_proxy.SetCGProxy(name, replacement);
    Refresh(&CFlatLayerView::RefreshCG, name);
}

void CFlatSprite::RemoveCGProxy(const std::string& name)
{
    m_proxy.RemoveCGProxy(name);
    Refresh(&CFlatLayerView::RefreshCG, name);
}

void CFlatSprite::ClearCGProxies()
{
    m_proxy.RemoveAllCGProxies();
    RefreshAll(&CFlatData::GetCGNameList, &CFlatLayerView::RefreshCG);
}

void CFlatSprite::SetSoundProxy(const std::string& name, const std::string& replacement)
{
    m_proxy.SetSoundProxy(name, replacement);
    Refresh(&CFlatLayerView::RefreshSound, name);
}

void CFlatSprite::RemoveSoundProxy(const std::string& name)
{
    m_proxy.RemoveSoundProxy(name);
    Refresh(&CFlatLayerView::RefreshSound, name);
}

void CFlatSprite::ClearSoundProxies()
{
    m_proxy.RemoveAllSoundProxies();
    RefreshAll(&CFlatData::GetSoundNameList, &CFlatLayerView::RefreshSound);
}

bool CFlatSprite::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads back in this order: name, area, then the replacements with the play speed.
    maker.WriteString(m_name);
    WriteRect(maker, m_area);
    return m_proxy.Save(maker);
}

bool CFlatSprite::Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    // Set before the Flat is loaded, because pictures take the suspended state as they are made.
    if (textureSuspended)
        SuspendTexture();
    else
        ResumeTexture();
    std::string name;
    common::CRect area;
    if (!reader.ReadCString(name) || !ReadRect(reader, area))
        return false;
    // Compared now, since a successful LoadFlat overwrites m_name.
    const bool same = name == m_name;
    // The replacements are read first so that a new Flat is built with them. When their record is
    // short, LoadFlat is skipped and the shown Flat stays.
    const bool loaded = m_proxy.Load(version, reader) && LoadFlat(name);
    // Runs on failure too: m_proxy has already changed, so a Flat that stays shown must look its
    // names up again.
    ShowReadProxies(loaded && !same);
    if (!loaded)
        return false;
    SetSurfaceArea(area);
    m_view.FastForward();
    m_changed = true;
    return true;
}

void CFlatSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(std::string(texts::kKeyFlatName) + " = " + exfile::QuoteEXString(m_name));
    lines.push_back(AreaLine(m_area));
    lines.push_back(FormatString("%s = %d", texts::kKeyStartSeek, m_startSeek));
    std::string proxyLines;
    m_proxy.WriteEX("", proxyLines);
    // For "a\r\nb\r\n" the cuts give "a" and "b"; start then equals the size and the loop ends
    // without an empty last line.
    for (std::size_t start = 0; start < proxyLines.size();) {
        const std::size_t end = proxyLines.find("\r\n", start);
        // When no line end is found, substr limits the oversized length to the rest of the text.
        lines.push_back(proxyLines.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

bool CFlatSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    if (textureSuspended)
        SuspendTexture();
    else
        ResumeTexture();
    // Read before LoadFlat, as in Load, so that a new Flat finds its replacements while it is
    // built.
    m_proxy.ReadEX(node);
    const common::CEXTreeReader tree(node);
    const std::string name = tree.GetString(texts::kKeyFlatName, "");
    const bool same = name == m_name;
    // A Flat that is not found is only told in the log.
    ShowReadProxies(LoadFlat(name) && !same);
    // Tells a missing area from one that was read: a missing one resets m_area to a default
    // rectangle instead of keeping the former one.
    bool present = false;
    const common::CRect area = ReadAreaArray(tree, &present);
    if (present)
        SetSurfaceArea(area);
    else
        m_area = common::CRect();
    m_startSeek = tree.GetInt(texts::kKeyStartSeek, 0);
    // The start frame is kept even when no Flat is shown; only the seek needs one.
    if (m_view.IsShowing())
        m_view.SeekFrame(m_startSeek);
    m_changed = true;
    return true;
}

} // namespace partsengine
