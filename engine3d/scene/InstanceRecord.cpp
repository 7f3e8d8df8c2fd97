/*
 * Writes an instance's state into a byte image and reads it back. The record has no field tags, so
 * Save and Load must keep the same fields in the same order and widths; a change to one needs the
 * same change in the other. Models, motions and effects are stored by name and loaded again, while
 * light parameters are stored by value. Load writes into the instance as it reads, so a false
 * answer leaves it partly changed.
 */
#include "engine3d/scene/EngineRecords.h"
#include "engine3d/scene/Instance.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

namespace {

// Two points of three 4-byte floats and two 4-byte colours: 2 * 12 + 2 * 4 = 32.
constexpr std::size_t kLineBytes = 32;

void WritePoint(fileimage::CFileImageMaker& maker, const math3d::S3D& p)
{
    maker.WriteFloat(p.x);
    maker.WriteFloat(p.y);
    maker.WriteFloat(p.z);
}

void WriteColour(fileimage::CFileImageMaker& maker, const math3d::SFloat4& c)
{
    maker.WriteFloat(c.x);
    maker.WriteFloat(c.y);
    maker.WriteFloat(c.z);
    maker.WriteFloat(c.w);
}

// The field order is repeated in ReadClock; the two must change together.
void WriteClock(fileimage::CFileImageMaker& maker, const SMotionClock& clock)
{
    maker.WriteInt32(clock.mode);
    maker.WriteFloat(clock.frame);
    maker.WriteFloat(clock.firstFrame);
    maker.WriteFloat(clock.lastFrame);
    maker.WriteFloat(clock.loopFirstFrame);
    maker.WriteFloat(clock.loopLastFrame);
}

// Stops at the first float that cannot be read, so p may be partly overwritten on false.
bool ReadPoint(fileimage::CFileImageAnalyser& reader, math3d::S3D& p)
{
    return reader.ReadFloat(p.x) && reader.ReadFloat(p.y) && reader.ReadFloat(p.z);
}

bool ReadColour(fileimage::CFileImageAnalyser& reader, math3d::SFloat4& c)
{
    return reader.ReadFloat(c.x) && reader.ReadFloat(c.y) && reader.ReadFloat(c.z) && reader.ReadFloat(c.w);
}

bool ReadClock(fileimage::CFileImageAnalyser& reader, SMotionClock& clock)
{
    return reader.ReadInt32(clock.mode) && reader.ReadFloat(clock.frame) && reader.ReadFloat(clock.firstFrame) &&
           reader.ReadFloat(clock.lastFrame) && reader.ReadFloat(clock.loopFirstFrame) &&
           reader.ReadFloat(clock.loopLastFrame);
}

// A list's count, refused when its entries of entryBytes each could not be
// in the bytes left: a damaged count never sizes a list.
bool ReadCount(fileimage::CFileImageAnalyser& reader, std::size_t entryBytes, std::size_t& count)
{
    std::int32_t value = 0;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 100 bytes
    // left and entries of 12, 100 / 12 gives 8, so a count of 9 is refused.
    if (!reader.ReadInt32(value) || value < 0 || static_cast<std::size_t>(value) > reader.Remaining() / entryBytes)
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

} // namespace

// Lists are written as a count followed by their entries, which lets Load check the count before
// it sizes anything.
void CInstance::Save(fileimage::CFileImageMaker& maker)
{
    maker.WriteInt32(m_type);
    maker.WriteString(m_name);
    WritePoint(maker, GetPosition());
    WritePoint(maker, m_angles);
    WritePoint(maker, scale);
    maker.WriteInt32(static_cast<int>(corners.size()));
    for (const math3d::S3D& corner : corners)
        WritePoint(maker, corner);
    maker.WriteInt32(static_cast<int>(uvs.size()));
    for (const auto& [u, v] : uvs) {
        maker.WriteFloat(u);
        maker.WriteFloat(v);
    }
    WriteColour(maker, diffuse);
    WriteColour(maker, ambient);
    maker.WriteFloat(alpha);
    maker.WriteFloat(greyScale);
    maker.WriteBool(visible);
    maker.WriteBool(receivesShadow);
    maker.WriteBool(castsShadow);
    // Holds a place in the record; Load reads this byte into a local and drops it.
    maker.WriteBool(false);
    WriteIntVector(maker, switches);
    maker.WriteBool(followsLayerSpeed);
    maker.WriteFloat(reservedValue);
    {
        // A load half may replace clocks and motions on the worker, so both slots are written
        // under one hold of the lock.
        thread::CCriticalLock lock(m_stateLock);
        WriteClock(maker, m_clocks[0]);
        WriteClock(maker, m_clocks[1]);
        // A slot without a motion gives an empty name, which Load takes as nothing to load.
        maker.WriteString(m_motions[0] ? m_motions[0]->GetName() : std::string());
        maker.WriteString(m_motions[1] ? m_motions[1]->GetName() : std::string());
    }
    maker.WriteBool(blendWithNextMotion);
    maker.WriteFloat(blendWeight);
    WriteIntVector(maker, targets);
    maker.WriteFloat(framesPerSecond);
    maker.WriteInt32(m_billboardFrames);
    {
        thread::CCriticalLock lock(m_stateLock);
        // The flag tells Load whether a light block follows.
        maker.WriteBool(m_lightParams != nullptr);
        if (m_lightParams)
            m_lightParams->Save(maker);
    }
    maker.WriteInt32(static_cast<int>(debugLines.size()));
    for (const SDebugLine& line : debugLines) {
        WritePoint(maker, line.start);
        maker.WriteInt32(static_cast<int>(line.startColour));
        WritePoint(maker, line.end);
        maker.WriteInt32(static_cast<int>(line.endColour));
    }
    maker.WriteFloat(GetBoundingMargin());
    maker.WriteBool(m_threadLoading);
    maker.WriteBool(userFlag);
}

// Reads plain fields first and loads the named resources at the end, as those loads need the type
// and replace some values read here.
bool CInstance::Load(fileimage::CFileImageAnalyser& reader)
{
    std::string name;
    math3d::S3D point;
    std::size_t count = 0;
    // The name waits in a local until SetName near the end; put into m_name now, it would make
    // SetName return early without loading.
    if (!reader.ReadInt32(m_type) || !reader.ReadCString(name) || !ReadPoint(reader, point))
        return false;
    {
        // The position has a lock of its own, apart from m_stateLock.
        thread::CCriticalLock lock(m_position.GetSection());
        m_position.Get() = point;
    }
    if (!ReadPoint(reader, point))
        return false;
    SetAngles(point);
    // 12 is the size of a corner in bytes, three floats.
    if (!ReadPoint(reader, scale) || !ReadCount(reader, 12, count))
        return false;
    corners.resize(count);
    for (math3d::S3D& corner : corners) {
        if (!ReadPoint(reader, corner))
            return false;
    }
    // 8 bytes for each pair: two floats.
    if (!ReadCount(reader, 8, count))
        return false;
    uvs.resize(count);
    for (auto& [u, v] : uvs) {
        if (!reader.ReadFloat(u) || !reader.ReadFloat(v))
            return false;
    }
    std::int8_t reserved = 0;
    if (!ReadColour(reader, diffuse) || !ReadColour(reader, ambient) || !reader.ReadFloat(alpha) ||
        !reader.ReadFloat(greyScale) || !reader.ReadBool(visible) || !reader.ReadBool(receivesShadow) ||
        !reader.ReadBool(castsShadow) || !reader.ReadInt8(reserved) || !ReadIntVector(reader, switches) ||
        !reader.ReadBool(followsLayerSpeed) || !reader.ReadFloat(reservedValue))
        return false;
    SMotionClock clocks[2];
    std::string motionNames[2];
    if (!ReadClock(reader, clocks[0]) || !ReadClock(reader, clocks[1]))
        return false;
    // The clocks can be set ahead of the motions because a motion load rewrites only the frame
    // range; mode and current frame from the record remain.
    SetMotionClock(clocks[0]);
    SetNextMotionClock(clocks[1]);
    if (!reader.ReadCString(motionNames[0]) || !reader.ReadCString(motionNames[1]) ||
        !reader.ReadBool(blendWithNextMotion) || !reader.ReadFloat(blendWeight) || !ReadIntVector(reader, targets) ||
        !reader.ReadFloat(framesPerSecond) || !reader.ReadInt32(m_billboardFrames))
        return false;
    std::int8_t lightPresent = 0;
    if (!reader.ReadInt8(lightPresent))
        return false;
    // The block is read in place, so one must exist first. With any flag but 1 no block is read
    // and the present one is left alone.
    if (lightPresent == 1) {
        EnsureLightParams();
        thread::CCriticalLock lock(m_stateLock);
        if (!m_lightParams->Read(reader))
            return false;
    }
    // Not read through ReadCount, which would fail on a negative count; here that is a valid empty
    // list.
    std::int32_t lines = 0;
    debugLines.clear();
    if (!reader.ReadInt32(lines))
        return false;
    // 0 and counts with the top bit set mean no lines.
    if (lines > 0) {
        // The count is checked against the bytes left before resize, as ReadCount does for the
        // other lists.
        if (static_cast<std::size_t>(lines) > reader.Remaining() / kLineBytes)
            return false;
        debugLines.resize(static_cast<std::size_t>(lines));
        for (SDebugLine& line : debugLines) {
            std::int32_t from = 0;
            std::int32_t to = 0;
            if (!ReadPoint(reader, line.start) || !reader.ReadInt32(from) || !ReadPoint(reader, line.end) ||
                !reader.ReadInt32(to))
                return false;
            // Save wrote the colours as signed integers of the same bits: 0xFFFFFFFF is stored as
            // -1 and comes back unchanged by this cast.
            line.startColour = static_cast<std::uint32_t>(from);
            line.endColour = static_cast<std::uint32_t>(to);
        }
    }
    float margin = 0.0f;
    bool threadLoading = false;
    if (!reader.ReadFloat(margin) || !reader.ReadBool(threadLoading) || !reader.ReadBool(userFlag))
        return false;
    // What the record names loads at once, so the state is whole when the
    // load returns.
    m_threadLoading = false;
    // Types that load nothing answer false to any name but keep it: that
    // is no failure of the record.
    const bool loadsName = m_type == kPolygonModel || m_type == kMotionModel || m_type == kBillboard ||
                           m_type == kLightParams || m_type == kParticleEffect || m_type == kPolygonModelApart ||
                           m_type == kMotionModelApart;
    // SetName chooses the loader by m_type, which was read at the start of the record.
    if (!SetName(name) && loadsName)
        return false;
    // Motions come after the name, since they are found through the model's name and refused
    // without one.
    if (!m_name.empty()) {
        if (!motionNames[0].empty() && !LoadMotion(motionNames[0]))
            return false;
        if (!motionNames[1].empty() && !LoadNextMotion(motionNames[1]))
            return false;
    }
    {
        // Set after the loads, because TakeModelPlacement overwrites the margin with the model's
        // own value.
        thread::CCriticalLock lock(m_stateLock);
        m_boundingMargin = margin;
    }
    // Takes effect only now, when the loads above have already run on this thread.
    m_threadLoading = threadLoading;
    return true;
}

} // namespace sealengine
