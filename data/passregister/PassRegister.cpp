/*
 * Keeps persistent sets of int and string marks, one register per id, each in a compressed save
 * file. The global functions at the end find the register through the one manager, and every
 * operation on marks first goes through EnsureLoaded, which reads the file until one read has
 * succeeded. A change that alters a set then rewrites the file whole through MakeBody and
 * WriteFile. CreatePassRegister has to run first and the register needs a file name before its
 * marks are used; otherwise the calls return false.
 */
#include "data/passregister/PassRegister.h"

#include "data/savedata/CompressedSaveImage.h"
#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/usernotice/UserNotice.h"

namespace passregister {

namespace {

constexpr const char* kTag = "PSR";

// "ファイル名が登録されていない状態で機能が呼び出されました"
constexpr const char* kNoFileName =
    "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x93o\x98^\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x8F\xF3\x91\xD4"
    "\x82\xC5\x8B@\x94\x5C\x82\xAA\x8C\xC4\x82\xD1\x8Fo\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

// Owns the manager, and through it the registers, from CreatePassRegister until
// DestroyPassRegister.
std::unique_ptr<CManager> g_manager;

} // namespace

CPassRegister::CPassRegister() : m_saveData(new savedata::CSaveData)
{
}

CPassRegister::~CPassRegister()
{
    // The service object is reference counted, so the reference held since the constructor is
    // released rather than deleted.
    m_saveData->Release();
}

// After a failed read m_loaded stays false, so the next call tries the file again. Until a read
// succeeds the operations stop here, which keeps a file that could not be read from being
// overwritten with an empty register.
bool CPassRegister::EnsureLoaded()
{
    if (m_fileName.empty())
        return usernotice::Error(kNoFileName);
    if (m_loaded)
        return true;
    m_loaded = ReadFile();
    return m_loaded;
}

bool CPassRegister::ReadFile()
{
    // Asked first so that a missing file counts as a register without marks, not as a failed load.
    if (!m_saveData->SaveFileExists(m_fileName.c_str()))
        return true;
    std::vector<std::uint8_t> image;
    switch (m_saveData->ReadSaveFile(m_fileName.c_str(), kMaxFileBytes, image)) {
    case EBoundedRead::TooLarge: return false;
    case EBoundedRead::Failed: return savedata::ReportLoadFailure(m_fileName);
    case EBoundedRead::Read: break;
    }
    // A file of zero bytes also means no marks; the header check below would fail on it.
    if (image.empty())
        return true;
    std::vector<std::uint8_t> body;
    switch (savedata::ReadCompressedSaveImage(image, kTag, m_fileName, kMaxBodyBytes, body)) {
    case savedata::EImageRead::Failed:
    case savedata::EImageRead::Refused:
        return false;
    case savedata::EImageRead::NoBody:
        return true;
    case savedata::EImageRead::Body:
        break;
    }
    return ParseBody(body);
}

// Reads what MakeBody writes: an int32 count and that many int32 values, then an int32 count and
// that many NUL-terminated strings. An empty body gives two empty sets.
bool CPassRegister::ParseBody(const std::vector<std::uint8_t>& body)
{
    // Marks are taken only from a whole body, so a damaged file never
    // leaves half its marks behind to be written out later.
    std::set<std::int32_t> ints;
    std::set<std::string> strings;
    fileimage::CFileImageAnalyser reader(body.data(), body.data() + body.size());
    if (!body.empty()) {
        std::int32_t intCount = 0;
        if (!reader.ReadInt32(intCount))
            return false;
        if (intCount > 0) {
            // GetInt32 gives no failure to test, so the bytes must be known to be there before the
            // loop. The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0
            // in 32 bits and pass.
            if (static_cast<std::uint64_t>(intCount) * 4 > reader.Remaining())
                return false;
            for (std::int32_t i = 0; i < intCount; ++i)
                ints.insert(reader.GetInt32());
        }
        std::int32_t stringCount = 0;
        if (!reader.ReadInt32(stringCount))
            return false;
        // No check of the count is needed beforehand, since a count that is too large ends at the
        // first ReadCString that finds no string. A negative count reads nothing.
        for (std::int32_t i = 0; i < stringCount; ++i) {
            std::string text;
            if (!reader.ReadCString(text))
                return false;
            strings.insert(std::move(text));
        }
    }
    m_ints = std::move(ints);
    m_strings = std::move(strings);
    return true;
}

// The sets are written in ascending order, so equal marks give equal bodies. The ints 3 and 7 and
// the string "a" make 18 bytes: 4 for the count, 8 for the ints, 4 for the second count and 2 for
// "a" with its NUL.
std::vector<std::uint8_t> CPassRegister::MakeBody() const
{
    fileimage::CFileImageMaker writer;
    writer.WriteInt32(static_cast<int>(m_ints.size()));
    for (const std::int32_t value : m_ints)
        writer.WriteInt32(value);
    writer.WriteInt32(static_cast<int>(m_strings.size()));
    for (const std::string& text : m_strings)
        writer.WriteString(text);
    return writer.GetImage();
}

bool CPassRegister::WriteFile()
{
    if (!m_loaded)
        return true;
    std::vector<std::uint8_t> image;
    if (!savedata::MakeCompressedSaveImage(kTag, MakeBody(), image))
        return false;
    return m_saveData->WriteSaveFile(m_fileName.c_str(), image) || savedata::ReportSaveFailure(m_fileName);
}

// insert().second is false for a mark that is already there, which counts as success without a
// write: adding 5 twice writes the file once.
bool CPassRegister::AddInt(std::int32_t value)
{
    if (!EnsureLoaded())
        return false;
    return !m_ints.insert(value).second || WriteFile();
}

bool CPassRegister::AddString(const std::string& text)
{
    if (!EnsureLoaded())
        return false;
    return !m_strings.insert(text).second || WriteFile();
}

// erase gives the number of marks removed, 0 or 1; with 0 the file already matches and is not
// written.
bool CPassRegister::RemoveInt(std::int32_t value)
{
    if (!EnsureLoaded())
        return false;
    return m_ints.erase(value) == 0 || WriteFile();
}

bool CPassRegister::RemoveString(const std::string& text)
{
    if (!EnsureLoaded())
        return false;
    return m_strings.erase(text) == 0 || WriteFile();
}

// Keeps the file and writes a body of two zero counts, 8 bytes, instead of deleting it.
bool CPassRegister::Clear()
{
    if (!EnsureLoaded())
        return false;
    if (m_ints.empty() && m_strings.empty())
        return true;
    m_ints.clear();
    m_strings.clear();
    return WriteFile();
}

// Not const, because the first question may have to read the file.
bool CPassRegister::HasInt(std::int32_t value)
{
    return EnsureLoaded() && m_ints.count(value) != 0;
}

bool CPassRegister::HasString(const std::string& text)
{
    return EnsureLoaded() && m_strings.count(text) != 0;
}

// The map holds pointers, so a returned reference stays good while other ids are added, until the
// manager is destroyed.
CPassRegister& CManager::GetRegister(std::int32_t id)
{
    std::unique_ptr<CPassRegister>& slot = m_registers[id];
    if (!slot)
        slot = std::make_unique<CPassRegister>();
    return *slot;
}

CManager* GetManager()
{
    return g_manager.get();
}

} // namespace passregister

namespace {

// The register of the id, or null while there is no manager.
passregister::CPassRegister* FindRegister(std::int32_t id)
{
    passregister::CManager* manager = passregister::GetManager();
    return manager ? &manager->GetRegister(id) : nullptr;
}

} // namespace

// The old manager goes before the new one is made, so references to its registers end here. Marks
// are read again from their files once the names are set anew.
bool CreatePassRegister()
{
    passregister::g_manager.reset();
    passregister::g_manager = std::make_unique<passregister::CManager>();
    return true;
}

void DestroyPassRegister()
{
    passregister::g_manager.reset();
}

// An empty name is accepted here, but the operations on marks then fail with the kNoFileName
// message.
bool SetPassRegisterFileName(std::int32_t id, const char* fileName)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    if (!passRegister || !fileName)
        return false;
    passRegister->SetFileName(fileName);
    return true;
}

bool AddPassInt(std::int32_t id, std::int32_t value)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && passRegister->AddInt(value);
}

// The null test must come before the call, which builds a std::string from text.
bool AddPassString(std::int32_t id, const char* text)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && text && passRegister->AddString(text);
}

bool RemovePassInt(std::int32_t id, std::int32_t value)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && passRegister->RemoveInt(value);
}

bool RemovePassString(std::int32_t id, const char* text)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && text && passRegister->RemoveString(text);
}

bool ClearPass(std::int32_t id)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && passRegister->Clear();
}

bool HasPassInt(std::int32_t id, std::int32_t value)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && passRegister->HasInt(value);
}

// False does not prove the mark absent: no manager, a null text or a failed load give it too.
bool HasPassString(std::int32_t id, const char* text)
{
    passregister::CPassRegister* passRegister = FindRegister(id);
    return passRegister && text && passRegister->HasString(text);
}
