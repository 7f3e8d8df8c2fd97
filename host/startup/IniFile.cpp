/*
 * Reads the start ini and its includes into a CIniFile. Load checks the name, reads the whole file
 * and runs a CParser over it; the parser pulls tokens from a CTokenizer and stores each value in
 * the ini object. An "inc" or "inn" entry in a LoadDLL list calls Load again, so an included file
 * is applied before the rest of the including one. The nested calls share m_openFiles, which stops
 * cycles. Values stored before a failure stay stored.
 */
#include "host/startup/IniFile.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/usernotice/UserNotice.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace startup {

namespace {

// "【 %s 】の読み込みに失敗しました"
constexpr const char* kReadFailed =
    "\x81\x79\x20%s\x20\x81\x7a\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "【 %s 】の解析に失敗しました"
constexpr const char* kTokenizeFailed =
    "\x81\x79\x20%s\x20\x81\x7a\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "ＩＮＩファイルに解析不能な記号【 %s 】が見つかりました"
constexpr const char* kUnknownKey =
    "\x82\x68\x82\x6d\x82\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x89\xf0\x90\xcd\x95\x73\x94\x5c\x82\xc8"
    "\x8b\x4c\x8d\x86\x81\x79\x20%s\x20\x81\x7a\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb5\x82\xbd";
// "【 %s 】解析エラー"
constexpr const char* kParseError = "\x81\x79\x20%s\x20\x81\x7a\x89\xf0\x90\xcd\x83\x47\x83\x89\x81\x5b";
// "ＩＮＩファイル【 %s 】\n【 %s 】の後に【 , 】がありません"
constexpr const char* kMissingComma =
    "\x82\x68\x82\x6d\x82\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x81\x79\x20%s\x20\x81\x7a\n\x81\x79\x20%s\x20\x81\x7a"
    "\x82\xcc\x8c\xe3\x82\xc9\x81\x79\x20,\x20\x81\x7a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// Longer tokens are refused rather than cut, so that no value is silently
// shortened.
constexpr std::size_t kMaxTokenLength = 12287;

// Includes nest on the stack; no real game needs more than a few levels, and a
// bound keeps a long chain of files from overflowing it.
constexpr std::size_t kMaxIncludeDepth = 64;

// End means the bytes ran out between tokens. Error means a byte that starts no token, an unclosed
// string or an overlong token.
enum class ERead { Token, End, Error };

// ASCII ranges only, whatever the locale, so Japanese text outside a comment has to stand in
// quotes.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Splits the bytes into names, numbers, quoted strings and single punctuation marks. It refers to
// the caller's bytes without copying them, so they must outlive it.
class CTokenizer {
public:
    explicit CTokenizer(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    // The quotes of a string are dropped, so "640" in quotes and a bare 640 give the same token.
    // On Error the position stays at the start of the refused token.
    ERead Read(std::string& token)
    {
        token.clear();
        SkipBlanksAndComments();
        if (m_pos >= m_bytes.size())
            return ERead::End;
        const unsigned char first = m_bytes[m_pos];
        std::size_t end = m_pos;
        std::size_t valueBegin = m_pos;
        std::size_t valueEnd = m_pos;
        // A name holds letters and digits only. An unquoted code.ain would give "code" and then
        // fail on the dot, so file names need quotes.
        if (IsLetter(first)) {
            while (end < m_bytes.size() && (IsLetter(m_bytes[end]) || IsDigit(m_bytes[end])))
                ++end;
            valueEnd = end;
        } else if (IsDigit(first) || first == '-') {
            // One dot at most: 1.5.2 gives "1.5", and the next read fails on the second dot.
            bool seenDot = false;
            end = m_pos + 1;
            while (end < m_bytes.size()) {
                if (IsDigit(m_bytes[end])) {
                    ++end;
                } else if (m_bytes[end] == '.' && !seenDot) {
                    seenDot = true;
                    ++end;
                } else {
                    break;
                }
            }
            valueEnd = end;
        } else if (first == '"') {
            valueBegin = m_pos + 1;
            end = valueBegin;
            // A lead byte and the byte after it are passed as a pair, so a closing quote is looked
            // for only where a character starts.
            while (end < m_bytes.size() && m_bytes[end] != '"')
                end += IsShiftJISLeadByte(m_bytes[end]) ? 2 : 1;
            // A lead byte as the last byte takes end one past the size, so a test for equality
            // would miss it.
            if (end >= m_bytes.size())
                return ERead::Error;
            valueEnd = end;
            ++end;
        } else if (first == ',' || first == '=' || first == '[' || first == ']' || first == '{' || first == '}') {
            end = m_pos + 1;
            valueEnd = end;
        } else {
            return ERead::Error;
        }
        // Measured without the quotes: 12287 bytes pass, 12288 are refused.
        if (valueEnd - valueBegin > kMaxTokenLength)
            return ERead::Error;
        token.assign(reinterpret_cast<const char*>(m_bytes.data()) + valueBegin, valueEnd - valueBegin);
        m_pos = end;
        return ERead::Token;
    }

    // Reads a token and keeps it only when it is exactly the text.
    bool Expect(std::string_view text)
    {
        // The position is put back on End and Error too, so the parser can probe for an optional
        // token and the next Read meets the same bytes again.
        const std::size_t saved = m_pos;
        std::string token;
        if (Read(token) == ERead::Token && token == text)
            return true;
        m_pos = saved;
        return false;
    }

private:
    void SkipBlanksAndComments()
    {
        while (m_pos < m_bytes.size()) {
            const unsigned char c = m_bytes[m_pos];
            // Line ends are blanks like the others, so a key, its "=" and its value may stand on
            // separate lines.
            if (c <= 0x20 || c == 0x7F) {
                ++m_pos;
            } else if (c == ';') {
                SkipComment(m_pos + 1);
            } else if (c == '/' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '/') {
                SkipComment(m_pos + 2);
            } else {
                return;
            }
        }
    }

    void SkipComment(std::size_t from)
    {
        m_pos = from;
        while (m_pos < m_bytes.size()) {
            const unsigned char c = m_bytes[m_pos];
            if (c == '\n') {
                ++m_pos;
                return;
            }
            m_pos += IsShiftJISLeadByte(c) ? 2 : 1;
        }
        // Takes back the overshoot left by a lead byte at the very end.
        m_pos = m_bytes.size();
    }

    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

// "%d" on a token: the leading decimal digits after an optional sign.
bool ConvertInt(const std::string& token, int& out)
{
    // The tokenizer gives out a lone "-" as a token, so a digit after the sign has to be checked
    // for.
    std::size_t i = token.empty() || token[0] != '-' ? 0 : 1;
    if (i >= token.size() || !IsDigit(token[i]))
        return false;
    errno = 0;
    const long value = std::strtol(token.c_str(), nullptr, 10);
    // Clamped rather than refused: "3000000000" gives 2147483647. Conversion stops at a dot, so
    // "12.5" gives 12.
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

// Two names of the same file, whatever the case or separator.
std::string FileKey(std::string_view name)
{
    // "Sub/A.INC" and "sub\a.inc" give the same key. It serves comparison only; the file is opened
    // by its name as written.
    std::string key = ToLowerASCII(name);
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (IsShiftJISLeadByte(static_cast<unsigned char>(key[i])))
            ++i;
        else if (key[i] == '/')
            key[i] = '\\';
    }
    return key;
}

} // namespace

// Applies one file's bytes to the ini object.
class CIniFile::CParser {
public:
    // The file name and the bytes are held by reference; Load keeps both alive until Apply
    // returns.
    CParser(CIniFile& ini, const std::string& fileName, const std::vector<std::uint8_t>& bytes)
        : m_ini(ini), m_fileName(fileName), m_tokens(bytes)
    {
    }

    bool Apply()
    {
        std::string key;
        for (;;) {
            const ERead read = m_tokens.Read(key);
            if (read == ERead::End)
                return true;
            if (read == ERead::Error)
                return usernotice::Error(FormatString(kTokenizeFailed, m_fileName.c_str()));
            if (!ApplyKey(key))
                return usernotice::Error(FormatString(kParseError, m_fileName.c_str()));
        }
    }

private:
    // False fails the file with the parse-error text.
    bool ApplyKey(const std::string& key)
    {
        if (key == "IniFileVersion")
            return ReadInt(m_ini.m_iniFileVersion);
        if (key == "ViewWidth")
            return ReadInt(m_ini.m_viewWidth);
        if (key == "ViewHeight")
            return ReadInt(m_ini.m_viewHeight);
        if (key == "SubViewWidth")
            return ReadInt(m_ini.m_subViewWidth);
        if (key == "SubViewHeight")
            return ReadInt(m_ini.m_subViewHeight);
        if (key == "GameName")
            return ReadString(m_ini.m_gameName);
        if (key == "RegName")
            return ReadString(m_ini.m_regName);
        if (key == "CodeName")
            return ReadString(m_ini.m_codeName);
        if (key == "BootName")
            return ReadString(m_ini.m_bootName);
        if (key == "DLL")
            return ReadString(m_ini.m_dllFolder);
        if (key == "SaveFolder")
            return ReadString(m_ini.m_saveFolder);
        if (key == "UseJoypad") {
            std::string value;
            if (!ReadString(value))
                return false;
            // Only the exact text "true" switches it on; "True" or "1" switches it off.
            m_ini.m_useJoypad = value == "true";
            return true;
        }
        if (key == "LoadDLL")
            return ReadLoadDLL();
        if (key == "VolumeValancer")
            return SkipVolumeValancer();
        // Accepted but stored nowhere. The value still has to be read, or Apply would take it for
        // the next key.
        if (key == "MainVM" || key == "UseCD" || key == "MsgSkipName" || key == "ShowSoundSettingMenu" ||
            key == "MainSurfaceBpp" || key == "DefaultVolumeRate") {
            std::string ignored;
            return ReadString(ignored);
        }
        // The user is told, but the file does not fail; reading goes on with the next token.
        usernotice::Error(FormatString(kUnknownKey, key.c_str()));
        return true;
    }

    bool ReadToken(std::string& token) { return m_tokens.Read(token) == ERead::Token; }

    bool ReadString(std::string& out)
    {
        // Read into a local, so a failed read leaves the earlier value or the default in place.
        std::string value;
        if (!m_tokens.Expect("=") || !ReadToken(value))
            return false;
        out = std::move(value);
        return true;
    }

    bool ReadInt(int& out)
    {
        std::string token;
        return ReadString(token) && ConvertInt(token, out);
    }

    // Passes over a form such as [0] = 50, "Name", in which the comma and what follows are
    // optional.
    bool SkipVolumeValancer()
    {
        std::string ignored;
        if (!m_tokens.Expect("[") || !ReadToken(ignored) || !m_tokens.Expect("]") || !m_tokens.Expect("=") ||
            !ReadToken(ignored))
            return false;
        // Without a comma the entry ends here, and Expect has put the next key back for Apply.
        return !m_tokens.Expect(",") || ReadToken(ignored);
    }

    // Takes a list such as { "A.dll", "common.inc" }. A comma before the closing brace is
    // accepted, and so is a file that ends before the brace; two entries without a comma between
    // them fail.
    bool ReadLoadDLL()
    {
        if (!m_tokens.Expect("=") || !m_tokens.Expect("{"))
            return false;
        std::string entry;
        for (;;) {
            ERead read = m_tokens.Read(entry);
            if (read == ERead::End)
                return true;
            if (read == ERead::Error)
                return false;
            if (entry == "}")
                return true;
            if (!ApplyListEntry(entry))
                return false;

            std::string next;
            read = m_tokens.Read(next);
            if (read == ERead::End || (read == ERead::Token && next == "}"))
                return true;
            if (read == ERead::Error)
                return false;
            if (next != ",")
                return usernotice::Error(FormatString(kMissingComma, m_fileName.c_str(), next.c_str()));
        }
    }

    bool ApplyListEntry(const std::string& entry)
    {
        const std::string extension = GetFileExtension(entry);
        // The nested Load adds its own entries at this point, so m_loadDLL follows the order of
        // reading across files.
        if (extension == "inc")
            return m_ini.Load(entry);
        // This kind of include is optional: a missing file inside the folder counts as applied. A
        // name that leads out of the folder still goes to Load, which refuses it with a message.
        if (extension == "inn")
            return (IsPathInsideFolder(entry) && !StorageFileExists(entry)) || m_ini.Load(entry);
        m_ini.m_loadDLL.push_back(entry);
        return true;
    }

    CIniFile& m_ini;
    const std::string& m_fileName;
    CTokenizer m_tokens;
};

bool CIniFile::Load(std::string_view fileName)
{
    const std::string name(fileName);
    const std::string key = FileKey(name);
    // Only files still open count, so a file may be included twice in a row but not from within
    // itself. With 64 files open the next one is refused with the same message as a cycle.
    bool cycle = m_openFiles.size() >= kMaxIncludeDepth;
    for (const std::string& open : m_openFiles)
        cycle = cycle || open == key;
    if (cycle)
        return usernotice::Error(FormatString(kTokenizeFailed, name.c_str()));
    std::vector<std::uint8_t> bytes;
    // An included name may not lead out of the game folder.
    if (!IsPathInsideFolder(name) || ReadWholeFile(MakeStoragePath(name), kMaxFileBytes, bytes) != EBoundedRead::Read)
        return usernotice::Error(FormatString(kReadFailed, name.c_str()));

    // Pushed around Apply because nested Loads run inside it, and popped after a failure as well,
    // so that the list matches the calls in progress.
    m_openFiles.push_back(key);
    const bool applied = CParser(*this, name, bytes).Apply();
    m_openFiles.pop_back();
    return applied;
}

const char* CIniFile::GetLoadDLL(int index)
{
    // The pointer given out leads into the list, so a later Load that adds entries may leave it
    // stale.
    if (index < 0 || index >= GetLoadDLLCount())
        return nullptr;
    return m_loadDLL[static_cast<std::size_t>(index)].c_str();
}

} // namespace startup
