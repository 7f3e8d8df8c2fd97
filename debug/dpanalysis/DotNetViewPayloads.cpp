// The payloads of the script-debugger program's answers: the debug
// information, the breakpoints, the call stack, a variable's text and the
// listings of pages.
#include "debug/dpanalysis/Controller.h"
#include "debug/dpanalysis/DotNetView.h"
#include "debug/dpanalysis/Model.h"
#include "debug/dpanalysis/ValueText.h"
#include "debug/dpvariable/PageKinds.h"
#include "foundation/common/Memory.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dpanalysis {

namespace {

std::string Text(const char* text)
{
    // A null text becomes an empty one, so the field is still written and the fields after it keep
    // their place.
    return text ? text : "";
}

// A file's text up to its first NUL, so that the payload's texts stay
// readable one after the other.
std::string FileText(IMemory* memory)
{
    if (!memory || memory->GetSize() <= 0 || !memory->GetBuffer())
        return {};
    const auto* bytes = reinterpret_cast<const char*>(memory->GetBuffer());
    const auto size = static_cast<std::size_t>(memory->GetSize());
    // Without a NUL inside the size, memchr gives null and the whole buffer is taken. The search
    // never runs past the size, so the buffer need not be terminated.
    const void* end = std::memchr(bytes, 0, size);
    return std::string(bytes, end ? static_cast<const char*>(end) - bytes : size);
}

void WriteFunction(fileimage::CFileImageMaker& maker, IDebugFileFunction* function)
{
    // Free functions and struct methods share this layout of name, text and value.
    maker.WriteString(Text(function->GetName()));
    maker.WriteString(Text(function->GetText()));
    maker.WriteInt32(function->GetValue());
}

void WriteVariable(fileimage::CFileImageMaker& maker, IDebugFileVarSource* variable)
{
    maker.WriteInt32(variable->GetScopeKind());
    // A variable without a type still writes both type fields, as -1 and an empty text, so each
    // variable record has the same number of fields.
    if (IDebugFileObjType* type = variable->GetType()) {
        maker.WriteInt32(type->GetTypeCode());
        maker.WriteString(Text(type->GetName()));
    } else {
        maker.WriteInt32(-1);
        maker.WriteString("");
    }
    maker.WriteString(Text(variable->GetName()));
    maker.WriteInt32(variable->GetFirstValue());
    maker.WriteInt32(variable->GetFirstLine());
    maker.WriteInt32(variable->GetSecondValue());
    maker.WriteInt32(variable->GetSecondLine());
    maker.WriteInt32(variable->GetIndex());
    maker.WriteInt32(variable->GetFunction());
    maker.WriteInt32(variable->GetIntValue());
    maker.WriteFloat(variable->GetFloatValue());
    maker.WriteString(Text(variable->GetStringValue()));
}

} // namespace

// Writes three sections in a row: files with their texts and variables, structs with their
// methods, then functions. Each list is preceded by its count, so a missing record cannot just be
// skipped without making that count wrong. The method gives up with false instead, and
// OnWindowMessage then sends nothing of what was already written.
bool CDotNetView::WriteDebugInfo(fileimage::CFileImageMaker& maker)
{
    IDebugFile* debugFile = m_model.GetDebugFile();
    if (!debugFile)
        return false;
    const int files = debugFile->GetFileCount();
    maker.WriteInt32(files);
    for (int file = 0; file < files; ++file) {
        maker.WriteString(Text(debugFile->GetFileName(file)));
        maker.WriteString(FileText(debugFile->GetFileText(file)));
        const int variables = debugFile->GetFileVariableCount(file);
        maker.WriteInt32(variables);
        for (int index = 0; index < variables; ++index) {
            IDebugFileVarSource* variable = debugFile->GetFileVariable(file, index);
            if (!variable)
                return false;
            WriteVariable(maker, variable);
        }
    }
    const int structs = debugFile->GetStructCount();
    maker.WriteInt32(structs);
    for (int index = 0; index < structs; ++index) {
        IDebugFileStruct* record = debugFile->GetStruct(index);
        if (!record)
            return false;
        maker.WriteString(Text(record->GetName()));
        maker.WriteString(Text(record->GetText()));
        maker.WriteInt32(record->GetValue());
        const int methods = record->GetMethodCount();
        maker.WriteInt32(methods);
        for (int method = 0; method < methods; ++method) {
            IDebugFileFunction* function = record->GetMethod(method);
            if (!function)
                return false;
            WriteFunction(maker, function);
        }
    }
    const int functions = debugFile->GetFunctionCount();
    maker.WriteInt32(functions);
    for (int index = 0; index < functions; ++index) {
        IDebugFileFunction* function = debugFile->GetFunction(index);
        if (!function)
            return false;
        WriteFunction(maker, function);
    }
    return true;
}

void CDotNetView::WriteBreakPoints(fileimage::CFileImageMaker& maker)
{
    const CBreakPointList& points = m_model.GetBreakPoints();
    maker.WriteInt32(points.GetCount());
    for (int index = 0; index < points.GetCount(); ++index) {
        const CBreakPoint& point = points.Get(index);
        // The file goes out as its index in the debug information, the same numbering in which
        // WriteDebugInfo lists the files.
        maker.WriteInt32(point.file);
        maker.WriteInt32(point.line);
        maker.WriteBool(point.enabled);
    }
}

void CDotNetView::WriteCallStack(fileimage::CFileImageMaker& maker)
{
    // The frames are those of the stack's last refresh, while the return addresses below are read
    // from the machine now. Both must belong to the same stop for the lines to fit the frames.
    const auto& frames = m_model.GetStackInfo().GetFrames();
    IVMDebugPage* pages = m_model.GetDebugPage();
    IDebugFile* debugFile = m_model.GetDebugFile();
    maker.WriteInt32(static_cast<int>(frames.size()));
    for (std::size_t k = 0; k < frames.size(); ++k) {
        maker.WriteInt32(frames[k].localPage);
        maker.WriteString(frames[k].functionName);
        maker.WriteString(frames[k].displayName);
        // The return address at the same position, counted from the oldest
        // call.
        int file = -1;
        int line = -1;
        // With three frames and a return stack of depth 2, frames 0 and 1 take entries 0 and 1,
        // and frame 2 gets -1. Without the page view every frame gets -1.
        const int address = pages && static_cast<int>(k) < pages->GetReturnStackDepth()
                                ? pages->GetReturnStackEntry(static_cast<int>(k))
                                : -1;
        if (!debugFile || !debugFile->FindLine(file, line, address)) {
            // A failed lookup may have changed one of the two, so both go back to -1 and the
            // program is not sent half a position.
            file = -1;
            line = -1;
        }
        maker.WriteInt32(file);
        maker.WriteInt32(line);
    }
}

bool CDotNetView::WriteVariableText(fileimage::CFileImageMaker& maker, int file, int index)
{
    CDebugVM& context = m_controller.GetDebugVM();
    IDebugFile* debugFile = m_model.GetDebugFile();
    // Without the machine's views (before the connect of this run) there
    // is nothing to read.
    if (!debugFile || !context.GetDebugPage())
        return false;
    IDebugFileVarSource* record = debugFile->GetFileVariable(file, index);
    if (!record)
        return false;
    // The record is evaluated at the time of the request, so the text shows the value the machine
    // holds now.
    maker.WriteString(Describe(context.EvaluateVariableRecord(record)));
    return true;
}

bool CDotNetView::WritePageListing(fileimage::CFileImageMaker& maker, int page)
{
    IVMDebugPage* pages = m_pages.GetDebugPage();
    if (!pages)
        return false;
    // -1 asks for the current local page. Only this copy of the parameter changes, so the caller
    // still answers with the -1 it was sent.
    if (page == -1)
        page = pages->GetCurrentLocalPage();
    const int kind = pages->GetPageKind(page);
    switch (kind) {
    case dpvariable::pagekind::Local: {
        const int function = pages->GetFuncPageFunction(page);
        // A negative count is taken as none, the same clamp that WriteEntries applies to its loop.
        const int count = std::max(m_pages.DeclarationCount(kind, function), 0);
        const int structPage = pages->GetFuncPageThis(page);
        if (structPage != -1) {
            // The struct page adds one entry in front: with 3 declared locals the count is 4,
            // "this" comes first, and WriteEntries adds the other 3.
            maker.WriteInt32(count + 1);
            // "this" has no value text: the program opens its page.
            WriteEntryTexts(maker, 13, m_pages.GetStructPageName(structPage), "this", structPage, "");
        } else {
            maker.WriteInt32(count);
        }
        return WriteEntries(maker, page, kind);
    }
    case dpvariable::pagekind::Array:
        // The count is written here and worked out again in WriteEntries. The two must stay in
        // agreement, or the program would read more or fewer entries than were written.
        maker.WriteInt32(std::max(m_pages.GetSlotCount(page), 0));
        return WriteEntries(maker, page, kind);
    case dpvariable::pagekind::Struct:
        maker.WriteInt32(std::max(m_pages.DeclarationCount(kind, pages->GetStructPageStruct(page)), 0));
        return WriteEntries(maker, page, kind);
    // Globals are not listed as a page; WriteEntryListing gives them one at a time.
    default: return false;
    }
}

// Lists what lies behind one entry. An array or struct page gives its count and then its entries,
// as in WritePageListing. Page 0 asks for a single global variable instead, and only then is the
// global index used.
bool CDotNetView::WriteEntryListing(fileimage::CFileImageMaker& maker, int page, int global)
{
    IVMDebugPage* pages = m_pages.GetDebugPage();
    if (!pages)
        return false;
    const int kind = pages->GetPageKind(page);
    int count = 0;
    switch (kind) {
    // The count stays 0 for the global page; the one entry written at the end is not included in
    // it.
    case dpvariable::pagekind::Global: break;
    case dpvariable::pagekind::Array: count = std::max(m_pages.GetSlotCount(page), 0); break;
    case dpvariable::pagekind::Struct:
        count = std::max(m_pages.DeclarationCount(kind, pages->GetStructPageStruct(page)), 0);
        break;
    // Local pages are turned away here; WritePageListing handles them, as it also adds the "this"
    // entry.
    default: return false;
    }
    maker.WriteInt32(count);
    if (page != 0)
        return WriteEntries(maker, page, kind);
    const int type = m_pages.GetGlobalType(global);
    const char* name = m_pages.GetGlobalName(global);
    int value = 0;
    // The value comes from the page the machine names as its global page, not from the requested
    // number. An unknown type, a missing name or an unreadable slot each cancel the answer.
    if (type == -1 || !name || !m_pages.GetSlot(pages->GetGlobalPageNumber(), global, value))
        return false;
    WriteEntry(maker, type, m_pages.GetTypeText(type, value), name, value);
    return true;
}

// Writes the entries alone; the caller has already written their count. One unreadable slot
// therefore fails the whole listing, because the promised number could no longer be met. An empty
// page writes nothing and succeeds.
bool CDotNetView::WriteEntries(fileimage::CFileImageMaker& maker, int page, int kind)
{
    if (kind == dpvariable::pagekind::Array) {
        const int count = std::max(m_pages.GetSlotCount(page), 0);
        // The elements share one type and one type text, so both are fetched once before the loop.
        const int type = m_pages.GetArrayElementTypeCode(page);
        const std::string typeText = m_pages.GetArrayTypeText(page, true);
        for (int index = 0; index < count; ++index) {
            int value = 0;
            if (!m_pages.GetSlot(page, index, value))
                return false;
            // The name, such as "[2]" for the third element, is a temporary that lives until this
            // call returns; WriteEntry may use the pointer but must not keep it.
            WriteEntry(maker, type, typeText, ("[" + std::to_string(index) + "]").c_str(), value);
        }
        return true;
    }
    const int owner = m_pages.DeclarationOwner(page, kind);
    const int count = std::max(m_pages.DeclarationCount(kind, owner), 0);
    for (int index = 0; index < count; ++index) {
        // Declarations and slots run in step: declaration k gives the type and name, slot k of the
        // page the value.
        const int type = m_pages.DeclaredType(kind, owner, index);
        const char* name = m_pages.DeclaredName(kind, owner, index);
        int value = 0;
        if (type == -1 || !name || !m_pages.GetSlot(page, index, value))
            return false;
        // Unlike an array's elements, each entry has its own type text, made from its type and
        // value together.
        WriteEntry(maker, type, m_pages.GetTypeText(type, value), name, value);
    }
    return true;
}

void CDotNetView::WriteEntry(fileimage::CFileImageMaker& maker, int type, const std::string& typeText,
                             const char* name, int value)
{
    // The value text is derived from type and value here; "this" bypasses this step and passes its
    // own text to WriteEntryTexts.
    WriteEntryTexts(maker, type, typeText, name, value, m_pages.GetValueText(type, value));
}

void CDotNetView::WriteEntryTexts(fileimage::CFileImageMaker& maker, int type, const std::string& typeText,
                                  const char* name, int value, const std::string& valueText)
{
    // The order of these five fields is the layout of an entry in both listings, so a change here
    // changes both answers. Callers rule out a null name beforehand.
    maker.WriteInt32(type);
    maker.WriteString(typeText);
    maker.WriteString(name);
    maker.WriteInt32(value);
    maker.WriteString(valueText);
}

} // namespace dpanalysis
