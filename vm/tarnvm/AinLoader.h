#pragma once

#include "vm/tarnvm/AinFile.h"

#include <cstddef>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
}

namespace tarnvm {

// Fills a CAinFile from the bytes of a compiled script file. Works on a byte
// buffer so that it needs no file; CAinFile::Load is the front that reads
// the file and reports. Every count and size is checked against the bytes
// that remain before anything is allocated.
class CAinLoader {
public:
    // `fileName` names the file in messages.
    CAinLoader(CAinFile& program, std::string fileName) : m_file(program), m_fileName(std::move(fileName)) {}

    // False on any failure; Error() then holds the text to show the user,
    // or is empty for a record cut short (the machine reports the failed
    // load itself). A failed load leaves the program partly filled.
    bool Load(const std::uint8_t* data, std::size_t size);
    const std::string& Error() const { return m_error; }

    // For the script tools: the chunk tags in the order the file has them.
    void RecordChunkOrder(std::vector<std::uint32_t>* order) { m_chunkOrder = order; }

private:
    using Reader = fileimage::CFileImageAnalyser;

    bool Fail(std::string message);
    bool ParseChunks(const std::uint8_t* data, std::size_t size);
    bool ReadChunk(std::uint32_t tag, Reader& reader);
    bool ReadCode(Reader& reader);
    bool ReadMessages(Reader& reader);
    bool ReadFunctions(Reader& reader);
    bool ReadDelegates(Reader& reader);
    bool ReadStructs(Reader& reader);
    bool ReadGlobals(Reader& reader);
    bool ReadLibraries(Reader& reader);
    bool ReadSwitches(Reader& reader);
    bool ReadStrings(Reader& reader);
    bool ReadVersion(Reader& reader);
    bool ReadNameList(Reader& reader, std::vector<std::string>& names, bool unsignedCount);
    // Sets what a call may skip for the function and adds it to the facts.
    void NoteFunction(SFunction& function);
    bool Complete();
    // The function's signature, made now when its arguments name no table
    // (the tables may come later in the file), else left for
    // MakeSignatures.
    void NoteSignature(SFunction& function);
    // Makes the signature of the function numbered `number` and keeps it
    // for the index.
    void SetSignature(SFunction& function, std::size_t number);
    // The signatures not made while reading and the index of them all.
    void MakeSignatures();
    bool BuildSwitchMaps();
    bool CheckCallable(const SFunction& function, const char* kind);
    bool CheckAddresses();

    // What the checks at the end need of the functions, taken while each
    // record was at hand; not known when this load read no function chunk.
    struct SFunctionFacts {
        bool known = false;
        std::int32_t lowestAddress = INT32_MAX;
        std::int32_t highestAddress = INT32_MIN;
        const SFunction* firstUncallable = nullptr;
    };

    CAinFile& m_file;
    SAinProgram& m_program = m_file.m_program;
    std::string m_fileName;
    std::string m_error;
    std::vector<std::uint32_t>* m_chunkOrder = nullptr;
    SFunctionFacts m_functionFacts;
    // By function number, once made (known with the facts), with their
    // hashes for the index, and the functions whose signatures wait for
    // the tables.
    std::vector<std::string_view> m_signatures;
    std::vector<std::uint32_t> m_signatureHashes;
    std::vector<std::int32_t> m_laterSignatures;
    std::string m_signature;
};

} // namespace tarnvm
