#pragma once

#include "debug/dpvariable/RefPageInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IVM;
class IVMDebug;
class IVMDebugPage;
class IVMDebugAinFile;

namespace fileimage {
class CFileImageMaker;
}

namespace dpvariable {

// The script machine's page heap as the variable viewer and the script
// debugger list it: names, type and value texts of slots, the contents of
// pages, the call stack, values set in place, and the reference check and
// search. Everything is read through the machine's three debug views; a
// page, slot, type or name that is not there gives false, -1 or an empty
// text and never a read outside a page.
class CModel {
public:
    virtual ~CModel() = default;

    // Takes the views of the machine the main system runs now. After a
    // reload that is another machine, so callers take them again before
    // every listing.
    bool Initialize();
    // Takes them from that machine; false, holding none, when one is missing.
    bool Initialize(IVM* vm);
    IVMDebug* GetDebug() const { return m_debug; }
    IVMDebugPage* GetDebugPage() const { return m_pages; }
    IVMDebugAinFile* GetDebugAinFile() const { return m_ainFile; }

    // Texts.
    std::string GetPageName(int page);
    // The struct's name, or "struct".
    std::string GetStructPageName(int page);
    std::string GetArrayTypeText(int page, bool elementOnly);
    std::string GetTypeText(int type, int value);
    std::string GetValueText(int type, int value);

    // Slots; false for a slot outside the page.
    int GetSlotCount(int page);
    bool GetSlot(int page, int slot, int& value);
    bool SetSlot(int page, int slot, int value);

    // Declared types and names; -1 or null when missing. A two-slot
    // reference's hidden slot is declared as void.
    int GetGlobalType(int index);
    const char* GetGlobalName(int index);
    int GetLocalType(int function, int index);
    const char* GetLocalName(int function, int index);
    int GetMemberType(int structType, int index);
    const char* GetMemberName(int structType, int index);
    // 79 for an array of arrays.
    int GetArrayElementTypeCode(int page);
    // The slot's declared type by the page's kind (global, local, array,
    // struct); -1 for the other kinds or a missing type.
    int GetDeclaredSlotType(int page, int slot);
    // "%6d <%s> (%d)": object page, function, held page.
    std::string GetDelegateEntryLine(int objectPage, int function, int heldPage);
    // The byte sizes of every page.
    std::uint32_t GetTotalPageSize();

    // The payloads of the variable viewer. Each returns false, with the
    // maker's bytes of no use, when anything is missing.
    bool WritePageList(fileimage::CFileImageMaker& maker);
    // Page and slot as the viewer names them (-2 the innermost frame, -3 a
    // call-stack position, a slot other than -1 followed); resolved is the
    // page whose content was written.
    bool WritePageContent(fileimage::CFileImageMaker& maker, int page, int slot, int& resolved);
    bool WriteCallStack(fileimage::CFileImageMaker& maker);
    void WriteTotal(fileimage::CFileImageMaker& maker);

    // Sets a slot from the viewer's text; false when nothing changed.
    bool SetValue(int page, int slot, std::string_view text);

    // The reference check: recounts the references from the globals, the
    // call stack and the struct stack, and lists every page whose count
    // differs. True when all matched.
    bool CheckReferences(std::vector<SRefMismatch>& mismatches);
    // Every slot that refers to the page; false when a declaration or a
    // slot is missing.
    bool FindReferences(std::vector<CRefPageInfo>& found, int page);

    // The declarations of a global, local or struct page: whose (0, the
    // function, the struct type), how many, and each one's type and name.
    int DeclarationOwner(int page, int kind);
    int DeclarationCount(int kind, int owner);
    int DeclaredType(int kind, int owner, int index);
    const char* DeclaredName(int kind, int owner, int index);

private:
    // The page that -3, -2 and a followed slot name; -1 when there is none.
    int ResolvePage(int page, int slot);
    void WriteEntry(fileimage::CFileImageMaker& maker, int type, const char* name, int value);
    bool WriteDeclaredEntries(fileimage::CFileImageMaker& maker, int page, int kind, int owner, int count);
    bool WriteArrayContent(fileimage::CFileImageMaker& maker, int page);
    bool WriteDelegateContent(fileimage::CFileImageMaker& maker, int page);
    // The string page's text up to its NUL or its end; empty without data.
    std::string StringText(int page);
    std::string ElementText(int page);
    // The pages a first visit of the page goes on to, for the check.
    bool FollowedPages(int page, std::vector<std::int32_t>& next);
    bool FollowedDeclaredSlots(int page, int kind, std::vector<std::int32_t>& next);
    bool FindIn(std::vector<CRefPageInfo>& found, int page, int kind, int target);
    bool SetString(int stringPage, std::string_view text);

    IVMDebug* m_debug = nullptr;
    IVMDebugPage* m_pages = nullptr;
    IVMDebugAinFile* m_ainFile = nullptr;
};

} // namespace dpvariable
