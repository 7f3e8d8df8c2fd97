/*
 * Holds named, typed values in one process-wide store and moves them to and from a tagged,
 * compressed save file. The free functions at the end check that the store exists and that their
 * pointers are not null, then forward to it; CreateCommonSystemData has to come first, as until
 * then they return false. Load parses the file into the map. Save writes the map back, but first
 * merges in the stored values when no load has completed, so that a run which never loaded does
 * not erase them.
 */
#include "data/commonsystemdata/CommonSystemData.h"

#include "data/savedata/CompressedSaveImage.h"
#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <memory>

namespace commonsystemdata {

namespace {

// Given to both the reading and the making of the image, so changing it cuts the program off from
// files already saved.
constexpr const char* kTag = "CSD";

// Null before CreateCommonSystemData and after DestroyCommonSystemData.
std::unique_ptr<CCommonSystemData> g_commonSystemData;

} // namespace

// The type comes first and decides how many bytes follow. An unknown type fails the read, because
// without its length the next property could not be found.
bool CProperty::Read(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t value = 0;
    if (!reader.ReadInt32(type))
        return false;
    switch (type) {
    case kInt:
        return reader.ReadInt32(intValue);
    case kFloat:
        return reader.ReadFloat(floatValue);
    case kString:
        return reader.ReadCString(stringValue);
    case kBool:
        if (!reader.ReadInt32(value))
            return false;
        // A bool takes a whole 32-bit integer in the file; any value but 0 reads as true.
        boolValue = value != 0;
        return true;
    default:
        return false;
    }
}

// Has to mirror Read, field for field. A property of another type would write its type alone,
// which Read rejects; MakeBody refuses kNone before it gets here.
void CProperty::Write(fileimage::CFileImageMaker& writer) const
{
    writer.WriteInt32(type);
    switch (type) {
    case kInt:
        writer.WriteInt32(intValue);
        break;
    case kFloat:
        writer.WriteFloat(floatValue);
        break;
    case kString:
        writer.WriteString(stringValue);
        break;
    case kBool:
        writer.WriteInt32(boolValue ? 1 : 0);
        break;
    default:
        break;
    }
}

CCommonSystemData::CCommonSystemData() : m_saveData(new savedata::CSaveData)
{
}

CCommonSystemData::~CCommonSystemData()
{
    m_saveData->Release();
}

// Sorts the outcomes by what the callers may do next: a missing file is a normal first start,
// while an unreadable or refused one must not be overwritten by Save. Both the file and its
// unpacked body are limited in size.
CCommonSystemData::ERead CCommonSystemData::ReadFile(PropertyMap& map) const
{
    if (!m_saveData->SaveFileExists(m_fileName.c_str()))
        return ERead::Missing;
    std::vector<std::uint8_t> image;
    switch (m_saveData->ReadSaveFile(m_fileName.c_str(), kMaxFileBytes, image)) {
    case EBoundedRead::TooLarge: return ERead::Refused;
    case EBoundedRead::Failed: return ERead::Unreadable;
    case EBoundedRead::Read: break;
    }
    if (image.empty())
        return ERead::Empty;
    std::vector<std::uint8_t> body;
    switch (savedata::ReadCompressedSaveImage(image, kTag, m_fileName, kMaxBodyBytes, body)) {
    case savedata::EImageRead::Failed:
        return ERead::Damaged;
    case savedata::EImageRead::Refused:
        return ERead::Refused;
    case savedata::EImageRead::NoBody:
        // An image without a body counts as read and leaves map as it was.
        return ERead::Read;
    case savedata::EImageRead::Body:
        break;
    }
    return ParseBody(body, map) ? ERead::Read : ERead::Damaged;
}

// An empty body is an empty map. On failure, the properties read before the bad one stay in map.
// An overlarge count does no harm by itself, since the loop ends at the first read that fails, and
// a count of 0 or less gives no properties.
bool CCommonSystemData::ParseBody(const std::vector<std::uint8_t>& body, PropertyMap& map)
{
    map.clear();
    if (body.empty())
        return true;
    fileimage::CFileImageAnalyser reader(body.data(), body.data() + body.size());
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        CProperty property;
        // A property cut short is left out rather than kept without a
        // value, which would make every later save fail.
        if (!reader.ReadCString(name) || !property.Read(reader))
            return false;
        // If a name occurs twice, the later property wins.
        map[name] = std::move(property);
    }
    return true;
}

// Writes the count and then each name with its property, the order ParseBody expects. A property
// without a type fails the whole body, and the caller's vector is then left unchanged.
bool CCommonSystemData::MakeBody(std::vector<std::uint8_t>& body) const
{
    fileimage::CFileImageMaker writer;
    writer.WriteInt32(static_cast<int>(m_properties.size()));
    for (const auto& [name, property] : m_properties) {
        if (property.type == CProperty::kNone)
            return false;
        writer.WriteString(name);
        property.Write(writer);
    }
    body = writer.GetImage();
    return true;
}

// A missing file is a success with nothing stored. Only a missing or fully read file sets
// m_complete; after the other outcomes Save still merges with the file, if it was not already set.
bool CCommonSystemData::Load()
{
    switch (ReadFile(m_properties)) {
    case ERead::Missing:
    case ERead::Read:
        m_complete = true;
        return true;
    case ERead::Empty:
    case ERead::Unreadable:
        // Empty and unreadable files are reported, and the report's answer becomes the result;
        // damaged and refused ones simply give false.
        return savedata::ReportLoadFailure(m_fileName);
    case ERead::Damaged:
    case ERead::Refused:
        break;
    }
    return false;
}

bool CCommonSystemData::Save()
{
    if (!m_complete) {
        PropertyMap stored;
        // A file that is there but cannot be read, or is refused, is not
        // overwritten with only this run's values.
        if (const ERead read = ReadFile(stored); read == ERead::Unreadable || read == ERead::Refused)
            return savedata::ReportSaveFailure(m_fileName);
        // This run's values replace the stored ones of the same name: with a = 1 and b = 2 in the
        // file and b = 5 set in this run, a = 1 and b = 5 are saved. Moving the properties out is
        // fine, as the next statement replaces m_properties.
        for (auto& [name, property] : m_properties)
            stored[name] = std::move(property);
        m_properties = std::move(stored);
        // Set before the write, so if that fails a later Save does not merge again.
        m_complete = true;
    }
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> image;
    if (!MakeBody(body) || !savedata::MakeCompressedSaveImage(kTag, body, image))
        return false;
    return m_saveData->WriteSaveFile(m_fileName.c_str(), image) || savedata::ReportSaveFailure(m_fileName);
}

// The first value set under a name fixes its type. Setting another type later returns false and
// keeps the old value; an entry still at kNone accepts any type.
template <class T>
bool CCommonSystemData::Set(const std::string& name, CProperty::EType type, T CProperty::*field, const T& value)
{
    CProperty& property = m_properties[name];
    if (property.type != CProperty::kNone && property.type != type)
        return false;
    property.type = type;
    property.*field = value;
    return true;
}

// Looks the name up without inserting it. A missing name or a different type gives false and
// leaves out unchanged; an int is not converted to a float.
template <class T>
bool CCommonSystemData::Get(const std::string& name, CProperty::EType type, T CProperty::*field, T& out) const
{
    const auto it = m_properties.find(name);
    if (it == m_properties.end() || it->second.type != type)
        return false;
    out = it->second.*field;
    return true;
}

bool CCommonSystemData::SetInt(const std::string& name, std::int32_t value)
{
    return Set(name, CProperty::kInt, &CProperty::intValue, value);
}

bool CCommonSystemData::SetFloat(const std::string& name, float value)
{
    return Set(name, CProperty::kFloat, &CProperty::floatValue, value);
}

bool CCommonSystemData::SetString(const std::string& name, const std::string& value)
{
    return Set(name, CProperty::kString, &CProperty::stringValue, value);
}

bool CCommonSystemData::SetBool(const std::string& name, bool value)
{
    return Set(name, CProperty::kBool, &CProperty::boolValue, value);
}

bool CCommonSystemData::GetInt(const std::string& name, std::int32_t& out) const
{
    return Get(name, CProperty::kInt, &CProperty::intValue, out);
}

bool CCommonSystemData::GetFloat(const std::string& name, float& out) const
{
    return Get(name, CProperty::kFloat, &CProperty::floatValue, out);
}

bool CCommonSystemData::GetString(const std::string& name, std::string& out) const
{
    return Get(name, CProperty::kString, &CProperty::stringValue, out);
}

bool CCommonSystemData::GetBool(const std::string& name, bool& out) const
{
    return Get(name, CProperty::kBool, &CProperty::boolValue, out);
}

// The pointer is only lent: creating or destroying the store makes it dangle.
CCommonSystemData* GetCommonSystemData()
{
    return g_commonSystemData.get();
}

} // namespace commonsystemdata

using commonsystemdata::GetCommonSystemData;

bool CreateCommonSystemData()
{
    // The old store goes before the new one is built, so the two never exist side by side. Values
    // not saved by then are lost.
    commonsystemdata::g_commonSystemData.reset();
    commonsystemdata::g_commonSystemData = std::make_unique<commonsystemdata::CCommonSystemData>();
    return true;
}

void DestroyCommonSystemData()
{
    commonsystemdata::g_commonSystemData.reset();
}

bool LoadCommonSystemData()
{
    return GetCommonSystemData() && GetCommonSystemData()->Load();
}

bool SaveCommonSystemData()
{
    return GetCommonSystemData() && GetCommonSystemData()->Save();
}

bool SetCommonInt(const char* name, std::int32_t value)
{
    // The null check has to come before the call, since making a std::string from a null pointer
    // is undefined.
    return name && GetCommonSystemData() && GetCommonSystemData()->SetInt(name, value);
}

bool SetCommonFloat(const char* name, float value)
{
    return name && GetCommonSystemData() && GetCommonSystemData()->SetFloat(name, value);
}

bool SetCommonString(const char* name, const char* value)
{
    // Here value becomes a std::string too, so a null value is refused like a null name.
    return name && value && GetCommonSystemData() && GetCommonSystemData()->SetString(name, value);
}

bool SetCommonBool(const char* name, bool value)
{
    return name && GetCommonSystemData() && GetCommonSystemData()->SetBool(name, value);
}

bool GetCommonInt(const char* name, std::int32_t& out)
{
    // On false, out keeps what the caller put there, so it can hold a default beforehand.
    return name && GetCommonSystemData() && GetCommonSystemData()->GetInt(name, out);
}

bool GetCommonFloat(const char* name, float& out)
{
    return name && GetCommonSystemData() && GetCommonSystemData()->GetFloat(name, out);
}

bool GetCommonString(const char* name, std::string& out)
{
    return name && GetCommonSystemData() && GetCommonSystemData()->GetString(name, out);
}

bool GetCommonBool(const char* name, bool& out)
{
    return name && GetCommonSystemData() && GetCommonSystemData()->GetBool(name, out);
}
