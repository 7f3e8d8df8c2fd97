#pragma once

#include "vm/tarnvm/IntStack.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {

class CAinFile;
class CJaffaVM;
class CReadFile;
class CResumeManager;
class CWriteFile;

// The machine's run state as a resume image holds it, read aside in full
// before it takes the place of the running one.
struct SResumeState {
    std::int32_t codeOffset = 0;
    std::vector<std::int32_t> stack;
    CIntStack locals;
    CIntStack kinds;
    CIntStack structs;
    CIntStack returns;
    CPageTable::SImage pages;
};

// Writes and reads resume images: the whole script state at one resume save
// call, with a key and comment texts. Code positions are kept relative to
// their functions and checked against the functions' CRCs, so an image
// survives a rebuilt script as long as the functions on its call path are
// unchanged. Lives for one operation.
class CResume {
public:
    static constexpr std::int32_t kVersion = 14;
    // Images that hold only their key and comments.
    static constexpr std::int32_t kCommentVersion = 7;

    // The state at a resume save call: the instruction pointer already
    // stands after the call and its arguments are off the stack.
    bool Save(const std::string& name, CJaffaVM& vm, const std::string& key, CResumeManager& manager);
    // Replaces the machine's state only when the whole image was read and
    // checked; on false the machine is as it was. A changed function on the
    // saved call path gives error kind 1 and its text as the detail.
    bool Load(const std::string& name, CJaffaVM& vm, const std::string& key, CResumeManager& manager);
    // The comments read so far stay in the list after a failure.
    bool ReadComments(const std::string& name, const std::string& key, std::vector<std::string>& comments,
                      CResumeManager& manager);
    // Keeps the rest of an image stored under the name with the same key; an
    // image of another key, or none, becomes a comment-only image.
    bool WriteComments(const std::string& name, const std::string& key, const std::vector<std::string>& comments,
                       CResumeManager& manager);

    // A code position: the raw offset, and for offsets of 0 and above the
    // containing function's full name, the offset into it and its CRC.
    static bool WritePosition(CWriteFile& writer, const CAinFile& program, std::int32_t raw);
    bool ReadPosition(CReadFile& reader, const CAinFile& program, std::int32_t& position);

    static constexpr int kCrcError = 1;
    int GetErrorKind() const { return m_errorKind; }
    const std::string& GetErrorDetail() const { return m_errorDetail; }

private:
    void ResetError();
    // "RSM", a version of at least `minimum` and the key; `version` gets
    // the image's.
    static bool ReadHead(CReadFile& reader, const std::string& key, std::int32_t minimum, std::int32_t& version);
    static bool ReadCommentList(CReadFile& reader, std::vector<std::string>& comments);
    static bool WriteHead(CWriteFile& writer, std::int32_t version, const std::string& key,
                          const std::vector<std::string>& comments);
    bool ReadState(CReadFile& reader, CJaffaVM& vm, SResumeState& state);
    // The current pages the state names must be in its own page image.
    static bool CheckCurrentPages(CJaffaVM& vm, const SResumeState& state);

    int m_errorKind = 0;
    std::string m_errorDetail;
};

} // namespace tarnvm
