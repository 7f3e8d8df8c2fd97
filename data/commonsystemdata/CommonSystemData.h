#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ISaveData;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace commonsystemdata {

// One named value; only the field of its type means anything.
class CProperty {
public:
    enum EType : std::int32_t { kNone = 0, kInt = 1, kFloat = 2, kString = 3, kBool = 4 };

    virtual ~CProperty() = default;

    // The type and its value; false for an unknown type or short data.
    bool Read(fileimage::CFileImageAnalyser& reader);
    void Write(fileimage::CFileImageMaker& writer) const;

    std::int32_t type = kNone;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool boolValue = false;
};

// Named values a game shares across all its save slots, kept in
// "CommonSystemData.sav" in the save folder. The script reads the file on
// request; the main window writes it when it closes.
class CCommonSystemData {
public:
    // The script's shared values: names and texts a game keeps across its
    // saves, which no game fills with more than a few megabytes. Files and
    // bodies past these are damaged.
    static constexpr std::uint32_t kMaxFileBytes = 64u << 20;
    static constexpr std::uint32_t kMaxBodyBytes = 256u << 20;

    using PropertyMap = std::map<std::string, CProperty>;

    CCommonSystemData();
    virtual ~CCommonSystemData();
    CCommonSystemData(const CCommonSystemData&) = delete;
    CCommonSystemData& operator=(const CCommonSystemData&) = delete;

    // Replaces the values with the file's; true when there is no file.
    bool Load();
    // Writes every value. When this run never loaded the file, the stored
    // values are read first and this run's laid over them, so a script
    // that only sets values does not wipe the others.
    bool Save();

    // False, changing nothing, when the name holds another type.
    bool SetInt(const std::string& name, std::int32_t value);
    bool SetFloat(const std::string& name, float value);
    bool SetString(const std::string& name, const std::string& value);
    bool SetBool(const std::string& name, bool value);

    // False, leaving out alone, unless the name holds that type.
    bool GetInt(const std::string& name, std::int32_t& out) const;
    bool GetFloat(const std::string& name, float& out) const;
    bool GetString(const std::string& name, std::string& out) const;
    bool GetBool(const std::string& name, bool& out) const;

    const PropertyMap& GetProperties() const { return m_properties; }

private:
    enum class ERead {
        Missing,    // no file: nothing stored
        Empty,      // an empty file
        Unreadable, // the file is there but its bytes cannot be read
        Damaged,    // not a "CSD" image, or a body cut short (map holds what came before)
        // Past its bound, or its stream cut short of the body it claims:
        // told, and the file never replaced by what is known without it.
        Refused,
        Read,
    };

    // The stored values into map (which an image without a body leaves
    // alone). Quiet: the callers decide what to report.
    ERead ReadFile(PropertyMap& map) const;
    static bool ParseBody(const std::vector<std::uint8_t>& body, PropertyMap& map);
    bool MakeBody(std::vector<std::uint8_t>& body) const;

    template <class T>
    bool Set(const std::string& name, CProperty::EType type, T CProperty::*field, const T& value);
    template <class T>
    bool Get(const std::string& name, CProperty::EType type, T CProperty::*field, T& out) const;

    ISaveData* m_saveData;
    std::string m_fileName = "CommonSystemData.sav";
    PropertyMap m_properties;
    // The file was read (or found absent) in this run, so the map holds
    // everything that is to be kept.
    bool m_complete = false;
};

// The program-wide component; null outside its lifetime.
CCommonSystemData* GetCommonSystemData();

} // namespace commonsystemdata

// Component creation and destruction; destruction writes nothing.
bool CreateCommonSystemData();
void DestroyCommonSystemData();

// The operations of the program-wide component; false while there is none.
bool LoadCommonSystemData();
bool SaveCommonSystemData();
bool SetCommonInt(const char* name, std::int32_t value);
bool SetCommonFloat(const char* name, float value);
bool SetCommonString(const char* name, const char* value);
bool SetCommonBool(const char* name, bool value);
bool GetCommonInt(const char* name, std::int32_t& out);
bool GetCommonFloat(const char* name, float& out);
bool GetCommonString(const char* name, std::string& out);
bool GetCommonBool(const char* name, bool& out);
