/*
 * Checks that a script machine's running state can be saved as a named image and loaded again, and
 * that a refused load changes nothing. Most tests assemble a small script, run it to its message
 * pump and read the outcome from global variables, reports and the fake save folder. Others build
 * or damage image bytes themselves and call CResume directly, comparing snapshots taken before and
 * after. The scripts tell a first pass from a resumed one by the save call's answer, which is 0
 * when a load brought the script there.
 */
#include "vm/tarnvm/Resume.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/support/FakeSaveData.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/ResumeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using platform::CHeadlessUi;
using usernotice::CVMErrorDialog;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;
using EKind = CHeadlessUi::SAction::EKind;

// Machines of one test share a save folder in memory.
class Resume : public testing::Test {
protected:
    ~Resume() override { saveData->Release(); }

    // The reference added for each machine goes with the pointer it is handed, while the fixture
    // keeps its own until its destructor. A file saved by one machine is therefore still there for
    // the next machine of the test.
    std::unique_ptr<CMachine> Machine(const std::string& assembly)
    {
        saveData->AddRef();
        return std::make_unique<CMachine>(assembly, saveData);
    }

    testsupport::CFakeSaveData* saveData = new testsupport::CFakeSaveData;
};

// Everything a load may replace.
struct SSnapshot {
    std::int32_t ip;
    std::vector<std::int32_t> stack;
    // Holds four stacks one after another, each with its count in front. The counts keep different
    // splits apart: a 5 on the first of two stacks gives 1, 5, 0, and a 5 on the second gives 0,
    // 1, 5.
    std::vector<std::int32_t> calls;
    std::vector<std::uint8_t> pages;
    bool operator==(const SSnapshot&) const = default;
};

SSnapshot Snapshot(CJaffaVM& vm)
{
    SSnapshot snapshot{vm.GetCodeOffset(), {}, {}, {}};
    const memory::CFastIntVector& stack = vm.GetOperandStack();
    snapshot.stack.assign(stack.Data(), stack.Data() + stack.Count());
    for (const CIntStack* calls :
         {&vm.GetLocalPageStack(), &vm.GetFrameKindStack(), &vm.GetStructPageStack(), &vm.GetReturnStack()}) {
        snapshot.calls.push_back(calls->Count());
        for (int i = 0; i < calls->Count(); ++i)
            snapshot.calls.push_back(calls->At(i));
    }
    // The page table is compared in its saved form, so a difference in what Save writes for a page
    // shows up as a difference in bytes.
    CWriteFile writer;
    EXPECT_TRUE(vm.GetPageTable().Save(writer));
    snapshot.pages.assign(writer.Data(), writer.Data() + writer.GetSize());
    return snapshot;
}

std::vector<std::uint8_t> MemoryImage(CJaffaVM& vm, const std::string& name)
{
    CReadFile reader;
    EXPECT_TRUE(vm.GetResumeManager().Fetch(name, reader, true));
    return {reader.Buffer().Data(), reader.Buffer().Data() + reader.GetSize()};
}

// The assertion inside ends this helper only, not the test that calls it, so a failed store is
// recorded and the caller goes on to its next line.
void StoreMemoryImage(CJaffaVM& vm, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    CWriteFile writer;
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(vm.GetResumeManager().Store(name, writer, true));
}

// The save happens inside a call, with a local variable, a global string and
// the call's result on the stack below it; then everything changes and the
// image is loaded again, the way `load` says.
constexpr const char kRoundTrip[] = R"(
    main:
        PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF S_PUSH "before" S_ASSIGN DeletePage
        CALLFUNC "f"
        PUSHGLOBALPAGE PUSH 6 INC
        CALLHLL "system" "Peek" void
    f_body:
        PUSHLOCALPAGE PUSH 0 PUSH 40 ASSIGN POP
        PUSHGLOBALPAGE PUSH 3
        S_PUSH "key" S_PUSH "<memory>x" PUSHGLOBALPAGE PUSH 1 CALLHLL "system" "ResumeSave" void
        ASSIGN
        JUMP_IF_ZERO resumed
        PUSHGLOBALPAGE PUSH 0 PUSH 99 ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF S_PUSH "after" S_ASSIGN DeletePage
        PUSHLOCALPAGE PUSH 0 PUSH 41 ASSIGN POP
        %s
        PUSHGLOBALPAGE PUSH 5 PUSH 1 ASSIGN POP
    resumed:
        PUSHGLOBALPAGE PUSH 4 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        RETURN
)";
// The script above addresses these by position, from 0 for g to 6 for back_in_main. On the first
// pass the save answers nonzero, so g becomes 99, s "after" and the local 41 before the load text
// runs. After the load the same call answers 0, the jump to resumed is taken, and the restored
// local 40 is copied to global 4. The page and index for global 3 are pushed before the save call,
// so the image must hold them on the operand stack for ASSIGN to work after a load.
constexpr const char kRoundTripTables[] =
    "globals { int g, int result, string s, int returned, int local, int went_on, int back_in_main }";

TEST_F(Resume, ALoadGoesOnAfterTheSaveCallWithTheSavedState)
{
    const struct {
        const char* how;
        // Script text that takes the place of %s in kRoundTrip. The file variant deletes the
        // memory image after copying it, so its load can only be served by save.rsm.
        const char* load;
    } cases[] = {
        {"from memory", R"(S_PUSH "key" S_PUSH "<memory>x" CALLHLL "system" "ResumeLoad" void)"},
        {"through a file", R"(
            S_PUSH "save.rsm" S_PUSH "<memory>x" CALLHLL "system" "CopyResume" void POP
            S_PUSH "<memory>x" CALLHLL "system" "DeleteResume" void POP
            S_PUSH "key" S_PUSH "save.rsm" CALLHLL "system" "ResumeLoad" void)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        char code[2048];
        // The script text is the format string, so its one %s is where the load goes, and another
        // percent sign in it would have to be doubled.
        std::snprintf(code, sizeof code, kRoundTrip, c.load);
        auto machine = Machine(Program(code, R"("f" void () at f_body { int local },)", kRoundTripTables));
        machine->RunToPump();
        EXPECT_TRUE(machine->Reports().empty()) << machine->Reports().front();
        EXPECT_EQ(machine->Global(0), 5);
        EXPECT_EQ(machine->GlobalString(2), "before");
        EXPECT_EQ(machine->Global(3), 0) << "the save call answers 0 when reached through a load";
        // The image is taken before the save call stores its result, so the 1 written on the first
        // pass is gone again after the load.
        EXPECT_EQ(machine->Global(1), 0) << "the result variable as it was in the image";
        EXPECT_EQ(machine->Global(4), 40) << "the saved local";
        EXPECT_EQ(machine->Global(5), 0) << "nothing ran after the load call";
        EXPECT_EQ(machine->Global(6), 1) << "the call returned into main once";
        EXPECT_EQ(machine->VM().GetOperandStack().Count(), 0u);
        // The loaded global page has the program's globals again.
        CGlobalPage* globals = machine->VM().GetPageTable().GetGlobalPage(
            machine->VM().GetPageTable().GetGlobalPageNumber());
        ASSERT_NE(globals, nullptr);
        // Compares addresses: the loaded page has to point at this program's own variable table,
        // and an equal copy would not pass.
        EXPECT_EQ(globals->GetVariables(), &machine->VM().GetProgram().Globals());
        EXPECT_NE(machine->VM().QueryInterface(IID_IVMGlobal), nullptr);
    }
    // Written by the second case alone, as the first stays in memory. The two letters show that
    // the copy out of memory put the file envelope around the image.
    const std::vector<std::uint8_t>& file = saveData->files["save.rsm"];
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 2), "GD");
}

// The save sits in "f", called from main; "start" loads when there is an
// image. Main and "f" keep their code (and so their CRCs) in every variant
// unless `changed` is set, while "g", placed before them, may grow.
std::string CrcProgram(bool changed, bool grown)
{
    // g comes first in the code, so growing it moves everything behind it without touching a byte
    // of main, start or f. The changed variant puts PUSH 7 POP at the head of f, which leaves the
    // stack as it was but gives the function another CRC. main calls start twice, so that a
    // refused load can be met a second time in one run.
    std::string code = "g_body: ";
    code += grown ? "PUSH 1 POP PUSH 2 POP PUSH 3 POP RETURN\n" : "RETURN\n";
    code += R"(
        main:
            CALLFUNC "start"
            CALLFUNC "start"
            CALLFUNC "f"
            PUSHGLOBALPAGE PUSH 0 INC
            CALLHLL "system" "Peek" void
        start_body:
            S_PUSH "crc.rsm" CALLHLL "system" "ExistsResume" void
            JUMP_IF_ZERO fresh
            S_PUSH "key" S_PUSH "crc.rsm" CALLHLL "system" "ResumeLoad" void
            POP
            PUSHGLOBALPAGE PUSH 1 INC
        fresh:
            RETURN
        f_body:
    )";
    if (changed)
        code += "PUSH 7 POP\n";
    code += R"(
            PUSHGLOBALPAGE PUSH 3 S_PUSH "key" S_PUSH "crc.rsm" PUSHGLOBALPAGE PUSH 2
            CALLHLL "system" "ResumeSave" void ASSIGN POP
            RETURN
    )";
    return Program(code, R"("start" void () at start_body, "f" void () at f_body, "g" void () at g_body,)",
                   "globals { int arrivals, int went_on, int result, int returned }");
}

TEST_F(Resume, AChangedFunctionOnTheCallPathRefusesTheLoad)
{
    // With no crc.rsm yet, both calls of start take the jump to fresh, and f then writes the image
    // that the later machines try to load.
    auto first = Machine(CrcProgram(false, false));
    first->RunToPump();
    ASSERT_EQ(first->Global(2), 1) << "saved";
    ASSERT_TRUE(saveData->files.contains("crc.rsm"));
    const std::vector<std::uint8_t> saved = saveData->files["crc.rsm"];
    // Function 5 is f: the debug text expected below prints this CRC beside that name.
    const std::int32_t savedCrc = first->VM().GetProgram().GetFunction(5)->crc;

    const std::string refused = Cp932("セーブファイル【 crc.rsm 】\nの関数CRCが一致していないのでロードできません");
    using Actions = std::vector<CHeadlessUi::SAction>;
    const Actions goOn{{EKind::Click, CVMErrorDialog::kContinueId}};
    // Both clicks answer the same dialog: the first chooses to skip later reports, the second
    // closes it. An inner list is the answer to one dialog, so "continued twice" queues two lists
    // and this case only one.
    const Actions skip{{EKind::Click, CVMErrorDialog::kSkipId}, {EKind::Click, CVMErrorDialog::kContinueId}};
    const struct {
        const char* how;
        std::vector<Actions> answers;
        bool debug;
        std::size_t dialogs;
        // How often the script got past the load call. Each call of start that continues adds one,
        // giving 2 for main's two calls and 0 when the first report stops the script.
        std::int32_t wentOn;
    } cases[] = {
        {"stopped", {Actions{}}, false, 1, 0},
        {"continued twice", {goOn, goOn}, false, 2, 2},
        // The skipped second report is not shown, and the script still
        // finds the call's one word.
        {"skipped the second time", {skip}, false, 1, 2},
        {"continued in debug mode", {goOn, goOn}, true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A case that went on has saved again with the changed f, and that image would match the
        // next machine's CRC and load. Putting the old bytes back makes each case meet the
        // mismatch.
        saveData->files["crc.rsm"] = saved;
        auto changed = Machine(CrcProgram(true, false));
        changed->MainSystem().debugMode = c.debug;
        changed->MainSystem().debugFunctionCount = 7;
        for (const Actions& answer : c.answers)
            CHeadlessUi::Instance().QueueDialogActions(answer);
        changed->RunToPump();
        const std::int32_t ownCrc = changed->VM().GetProgram().GetFunction(5)->crc;
        ASSERT_NE(ownCrc, savedCrc);
        std::string expected = refused;
        // In debug mode the text also names the function, its CRC in the program and the one in
        // the image, each as eight hex digits. The cast to unsigned suits %x, so a CRC of -1 would
        // read ffffffff. The second piece holds a Japanese bracket and has to be converted, while
        // the first is plain ASCII and is appended as it is.
        if (c.debug) {
            char detail[64];
            std::snprintf(detail, sizeof detail, " %08x ", static_cast<unsigned>(ownCrc));
            std::string text = Cp932("【 f 元CRC") + detail;
            std::snprintf(detail, sizeof detail, " %08x 】", static_cast<unsigned>(savedCrc));
            text += Cp932("セーブデータCRC") + Cp932(detail);
            expected = Cp932("セーブファイル【 crc.rsm 】\nの") + text + Cp932("関数CRCが一致していないのでロードできません");
        }
        ASSERT_EQ(changed->Reports().size(), c.dialogs);
        for (const std::string& report : changed->Reports())
            EXPECT_EQ(report, expected);
        EXPECT_EQ(changed->Global(1), c.wentOn);
        EXPECT_EQ(changed->Global(2), c.wentOn ? 1 : 0) << "saved again only when the script went on";
    }

    // A grown function above the saved positions moves them, and the load
    // finds them at their functions' new places.
    saveData->files["crc.rsm"] = saved;
    // The call into f and the save call were at other code offsets in the first program. Plain
    // offsets would now point into the wrong code, so the load succeeds only if positions are
    // found again relative to their functions.
    auto grown = Machine(CrcProgram(false, true));
    grown->RunToPump();
    EXPECT_TRUE(grown->Reports().empty()) << grown->Reports().front();
    EXPECT_NE(grown->VM().GetProgram().GetFunction(5)->address, first->VM().GetProgram().GetFunction(5)->address);
    EXPECT_EQ(grown->Global(3), 0) << "came back after the save call";
    // main adds its arrival once, after f returns. went_on stays 0 because the state is replaced
    // in the middle of start, before it reaches its own INC.
    EXPECT_EQ(grown->Global(0), 1);
    EXPECT_EQ(grown->Global(1), 0);
}

// A machine stopped at its pump after saving "<memory>x" inside "f".
class ResumeImage : public Resume {
protected:
    void SetUp() override
    {
        char code[2048];
        // With nothing in place of %s the script saves, changes its variables and runs on to the
        // pump. The machine therefore stands at a later state than its image: g is 99 here and 5
        // in the image.
        std::snprintf(code, sizeof code, kRoundTrip, "");
        machine = Machine(Program(code, R"("f" void () at f_body { int local },)", kRoundTripTables));
        // Stop before the load: the machine holds the state after the save.
        machine->RunToPump();
        image = MemoryImage(machine->VM(), "<memory>x");
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on having image bytes to work with.
        ASSERT_FALSE(image.empty());
    }

    std::unique_ptr<CMachine> machine;
    std::vector<std::uint8_t> image;
};

TEST_F(ResumeImage, DamagedImagesLeaveTheRunningStateAsItWas)
{
    CJaffaVM& vm = machine->VM();
    // Uses the right key and a new CResume each time, so a refusal comes from the bytes alone and
    // nothing is carried over from the attempt before.
    const auto load = [&](const std::vector<std::uint8_t>& bytes) {
        StoreMemoryImage(vm, "<memory>bad", bytes);
        CResume resume;
        return resume.Load("<memory>bad", vm, "key", vm.GetResumeManager());
    };
    // Loading the whole image first makes the reference the state that the image produces. The
    // flip loop depends on this, because reloading the image then leads back to exactly this
    // snapshot.
    ASSERT_TRUE(load(image));
    const SSnapshot loaded = Snapshot(vm);
    // Tries every shorter length, from no bytes at all to all but the last one. Even with a single
    // byte missing the load must fail, and it must do so before it replaces part of the state.
    for (std::size_t size = 0; size < image.size(); ++size) {
        ASSERT_FALSE(load({image.begin(), image.begin() + static_cast<long>(size)})) << "cut at " << size;
        ASSERT_EQ(Snapshot(vm), loaded) << "cut at " << size;
    }
    // A flipped byte may still make a whole image (a changed text or
    // number); every other one must leave everything in place.
    for (std::size_t at = 0; at < image.size(); ++at) {
        std::vector<std::uint8_t> flipped = image;
        // Inverts all eight bits, so the byte always differs from the original: 0x05 becomes 0xFA.
        flipped[at] ^= 0xFF;
        if (load(flipped)) {
            // A flip that still loads has replaced the state, perhaps with a changed number.
            // Without going back to the whole image, the comparison below and those of later
            // rounds would fail for no fault of the load.
            ASSERT_TRUE(load(image));
        }
        ASSERT_EQ(Snapshot(vm), loaded) << "flipped at " << at;
    }
}

// An image of the machine's present state with its call stacks bent.
struct SBent {
    std::int32_t ip = 0;
    // While true, the top of the local page stack is written as the machine has it. When false,
    // localTop is written in its place, and the entries below stay real.
    bool ownLocalTop = true;
    std::int32_t localTop = 0;
    // The whole struct page stack of the image, bottom first, so the last entry is the current
    // struct page.
    std::vector<std::int32_t> structs{};
    // How many return addresses to write, each as -1. The image holds as many entries as it
    // announces, so a large number tests the limit of the stack and not a cut image.
    int returns = 0;
};

// Writes an image by hand, field by field, in the order CResume reads it. The case "the present
// state" has to load, and so shows that the layout matches; without it the refusals could come
// from a wrong layout. A change to the image format has to be made here as well.
std::vector<std::uint8_t> BentImage(CJaffaVM& vm, const SBent& bent)
{
    CWriteFile writer;
    writer.WriteString("RSM");
    writer.WriteInt32(CResume::kVersion);
    writer.WriteString("key");
    writer.WriteInt32(0);
    CResume::WritePosition(writer, vm.GetProgram(), bent.ip);
    writer.WriteInt32(0);
    const CIntStack& locals = vm.GetLocalPageStack();
    writer.WriteInt32(locals.Count());
    for (int i = 0; i < locals.Count(); ++i)
        writer.WriteInt32(i == locals.Count() - 1 && !bent.ownLocalTop ? bent.localTop : locals.At(i));
    vm.GetFrameKindStack().Save(writer);
    writer.WriteInt32(static_cast<std::int32_t>(bent.structs.size()));
    for (std::int32_t page : bent.structs)
        writer.WriteInt32(page);
    writer.WriteInt32(bent.returns);
    for (int i = 0; i < bent.returns; ++i)
        writer.WriteInt32(-1);
    vm.GetPageTable().Save(writer);
    return {writer.Data(), writer.Data() + writer.GetSize()};
}

TEST_F(ResumeImage, KeysVersionsCallStacksAndCurrentPagesAreChecked)
{
    CJaffaVM& vm = machine->VM();
    const SSnapshot before = Snapshot(vm);
    CResume resume;
    // Keys must match exactly: another case or a trailing space is enough to refuse the image.
    EXPECT_FALSE(resume.Load("<memory>x", vm, "Key", vm.GetResumeManager()));
    EXPECT_FALSE(resume.Load("<memory>x", vm, "key ", vm.GetResumeManager()));
    EXPECT_EQ(resume.GetErrorKind(), 0);
    EXPECT_TRUE(resume.GetErrorDetail().empty());
    EXPECT_FALSE(resume.Load("<memory>none", vm, "key", vm.GetResumeManager()));
    EXPECT_EQ(Snapshot(vm), before);
    EXPECT_TRUE(machine->Reports().empty()) << "these fail without a message";

    const std::int32_t globalPage = vm.GetPageTable().GetGlobalPageNumber();
    // A string variable's value is the number of the page that holds its text, which gives a page
    // that exists but is of the wrong kind for a struct page.
    const std::int32_t stringPage = machine->Global(2);
    const std::int32_t ip = vm.GetCodeOffset();
    const struct {
        const char* what;
        SBent bent;
        bool loads;
        std::string report;
    } cases[] = {
        {"the present state", {.ip = ip}, true, ""},
        {"a struct page on top", {.ip = ip, .structs = {globalPage, stringPage}}, false,
         vmtest::Cp932("構造体ページ【 ") + std::to_string(stringPage) + vmtest::Cp932(" 】の取得に失敗しました")},
        {"a global page as the current local page", {.ip = ip, .ownLocalTop = false, .localTop = globalPage}, false,
         vmtest::Cp932("ローカルページ【 ") + std::to_string(globalPage) + vmtest::Cp932(" 】の取得に失敗しました")},
        {"no instruction pointer", {.ip = -1}, false, ""},
        {"more return addresses than the stack holds", {.ip = ip, .returns = CIntStack::kCapacity + 1}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases reported, so the comparison at the end of the loop sees the
        // reports of this case only.
        CHeadlessUi::Instance().Reset();
        StoreMemoryImage(vm, "<memory>bent", BentImage(vm, c.bent));
        // Taken anew for each case, because the first one loads and may move the machine away from
        // where it stood.
        const SSnapshot present = Snapshot(vm);
        EXPECT_EQ(resume.Load("<memory>bent", vm, "key", vm.GetResumeManager()), c.loads);
        if (!c.loads) {
            EXPECT_EQ(Snapshot(vm), present);
        }
        // An empty report text means that no report at all is expected, which also holds for the
        // two refusals without a message.
        EXPECT_EQ(machine->Reports(), c.report.empty() ? std::vector<std::string>{} : std::vector{c.report});
    }
}

TEST_F(ResumeImage, CommentsStayWithTheirImage)
{
    CJaffaVM& vm = machine->VM();
    CResumeManager& images = vm.GetResumeManager();
    CResume resume;
    std::vector<std::string> comments;

    // A name with no image gets a comment-only image, which loads nothing.
    ASSERT_TRUE(resume.WriteComments("c.rsm", "k", {"day 3", "the harbour"}, images));
    ASSERT_TRUE(resume.ReadComments("c.rsm", "k", comments, images));
    EXPECT_EQ(comments, (std::vector<std::string>{"day 3", "the harbour"}));
    // The right name with another key is refused for comments just as it is for a load.
    EXPECT_FALSE(resume.ReadComments("c.rsm", "other", comments, images));
    EXPECT_FALSE(resume.Load("c.rsm", vm, "k", images));
    CReadFile stored;
    ASSERT_TRUE(images.Fetch("c.rsm", stored, true));
    std::string text;
    std::int32_t version = 0;
    ASSERT_TRUE(stored.ReadString(text) && stored.ReadInt32(version));
    // Comment-only images carry a version number of their own behind the leading text, which sets
    // them apart from images with a state.
    EXPECT_EQ(version, CResume::kCommentVersion);

    // Saving over it keeps the comments; new comments keep the state.
    ASSERT_TRUE(resume.Save("c.rsm", vm, "k", images));
    ASSERT_TRUE(resume.ReadComments("c.rsm", "k", comments, images));
    EXPECT_EQ(comments, (std::vector<std::string>{"day 3", "the harbour"}));
    ASSERT_TRUE(resume.WriteComments("c.rsm", "k", {"day 4"}, images));
    ASSERT_TRUE(resume.ReadComments("c.rsm", "k", comments, images));
    EXPECT_EQ(comments, std::vector<std::string>{"day 4"});
    EXPECT_TRUE(resume.Load("c.rsm", vm, "k", images));

    // Comments under another key replace the whole image.
    ASSERT_TRUE(resume.WriteComments("c.rsm", "new", {}, images));
    // The state saved under "k" is gone, and the new image holds none, so neither key loads.
    // Reading its comments still succeeds, with an empty list as the answer.
    EXPECT_FALSE(resume.Load("c.rsm", vm, "k", images));
    EXPECT_FALSE(resume.Load("c.rsm", vm, "new", images));
    EXPECT_TRUE(resume.ReadComments("c.rsm", "new", comments, images));
    EXPECT_TRUE(comments.empty());
}

TEST_F(Resume, TheSaveCallReportsAResultItCannotStore)
{
    // A format string: the page number is known only once the machine exists, and the index comes
    // from the case. The page has two variables, at 0 and 1, so index 2 is the first one outside
    // and -1 lies before the start.
    const std::string outOfRange = "【 system.ResumeSave 】命令\n変数設定エラー\nData(Page : %d, Index : %d) = 1\n"
                                   "Pageの最大インデックス = 2";
    const struct {
        const char* target;
        // Doubles as the switch for the expected text: 0 marks the case whose page does not exist,
        // and the other values go into the out-of-range text.
        int index;
    } cases[] = {{"PUSH 999 PUSH 0", 0}, {"PUSHGLOBALPAGE PUSH 2", 2}, {"PUSHGLOBALPAGE PUSH -1", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The target pushes the page and index where the save call is to store its result, so it
        // has to come last before the call.
        auto machine = Machine(Program(std::string("main: S_PUSH \"k\" S_PUSH \"<memory>r\" ") + c.target +
                                           " CALLHLL \"system\" \"ResumeSave\" void"
                                           " PUSHGLOBALPAGE PUSH 0 INC CALLHLL \"system\" \"Peek\" void",
                                       "", "globals { int after, int spare }"));
        machine->RunToPump();
        char report[256];
        const int globals = machine->VM().GetPageTable().GetGlobalPageNumber();
        if (c.index == 0)
            std::snprintf(report, sizeof report, "%s", Cp932("【 system.ResumeSave 】命令\nページが存在しません (Page : 999, Index : 0)").c_str());
        else
            std::snprintf(report, sizeof report, Cp932(outOfRange).c_str(), globals, c.index);
        EXPECT_EQ(machine->Reports(), std::vector<std::string>{report});
        EXPECT_TRUE(machine->VM().GetResumeManager().Exists("<memory>r")) << "stored before the report";
        EXPECT_EQ(machine->Global(0), 0) << "stopped";
        EXPECT_EQ(machine->VM().GetOperandStack().Count(), 0u) << "nothing pushed";
    }
}

TEST_F(Resume, AFailedLoadStopsTheScriptWithItsName)
{
    // The 3 pushed first is never used by the script. It is there to show that the failed call
    // takes its two strings and pushes no answer, leaving a count of 1.
    auto machine = Machine(Program(R"(
        main:
            PUSH 3
            S_PUSH "k" S_PUSH "gone.rsm" CALLHLL "system" "ResumeLoad" void
            PUSHGLOBALPAGE PUSH 0 INC
            CALLHLL "system" "Peek" void
    )",
                                   "", "globals { int after }"));
    machine->RunToPump();
    EXPECT_EQ(machine->Reports(),
              std::vector{Cp932("セーブファイル【 gone.rsm 】のロードに失敗しました\nプログラムを停止します")});
    EXPECT_EQ(machine->Global(0), 0);
    EXPECT_EQ(machine->VM().GetState(), vmstate::Polling);
    EXPECT_EQ(machine->VM().GetOperandStack().Count(), 1u) << "only the word that was there";
}

// Native code up the call chain (here the machine running the global
// constructor) holds the running state: a load there is refused, even of
// an image that would load later.
TEST_F(Resume, NoLoadWhileNativeCodeRunsScriptCode)
{
    const std::string tables = "globals { int loads }";
    // Both programs have the same main, and the image is taken there. The constructor differs
    // between them but is not on the saved call path, so its CRC cannot be the reason for the
    // refusal.
    auto saver = Machine(Program(R"(
        main:
            S_PUSH "k" S_PUSH "n.rsm" PUSHGLOBALPAGE PUSH 0 CALLHLL "system" "ResumeSave" void POP
            CALLHLL "system" "Peek" void
        constructor:
            RETURN
    )",
                                 R"("0" void () at constructor,)", tables));
    saver->RunToPump();
    ASSERT_TRUE(saveData->files.contains("n.rsm"));

    auto loader = Machine(Program(R"(
        main:
            S_PUSH "k" S_PUSH "n.rsm" PUSHGLOBALPAGE PUSH 0 CALLHLL "system" "ResumeSave" void POP
            CALLHLL "system" "Peek" void
        constructor:
            S_PUSH "k" S_PUSH "n.rsm" CALLHLL "system" "ResumeLoad" void
            PUSHGLOBALPAGE PUSH 0 INC
            RETURN
    )",
                                  R"("0" void () at constructor,)", tables));
    // Initialize runs the constructor and still returns true although the load inside it stopped
    // the script. The INC after the load is not reached, which the last check shows.
    EXPECT_TRUE(loader->Initialize());
    EXPECT_EQ(loader->Reports(),
              std::vector{Cp932("セーブファイル【 n.rsm 】のロードに失敗しました\nプログラムを停止します")});
    EXPECT_EQ(loader->Global(0), 0);
}

TEST_F(Resume, TheCommentCallsFillAndReadStringArrays)
{
    auto machine = Machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 2 S_PUSH "k" S_PUSH "<memory>c" PUSHGLOBALPAGE PUSH 0 REF
            CALLHLL "system" "ResumeReadComment" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 S_PUSH "k" S_PUSH "<memory>d" PUSHGLOBALPAGE PUSH 0 REF
            CALLHLL "system" "ResumeWriteComment" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 4 S_PUSH "k" S_PUSH "<memory>c" PUSHGLOBALPAGE PUSH 1 REF
            CALLHLL "system" "ResumeReadComment" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 5 S_PUSH "other" S_PUSH "<memory>c" PUSHGLOBALPAGE PUSH 1 REF
            CALLHLL "system" "ResumeReadComment" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 6 S_PUSH "<memory>d" CALLHLL "system" "ExistsResume" void ASSIGN POP
            CALLHLL "system" "Peek" void
    )",
                                   "",
                                   "globals { array<string> filled, array<string> emptied, bool read, bool written, "
                                   "bool again, bool other, bool exists }"));
    // Initializing apart from running leaves room to put the comments in place before the script's
    // first instruction reads them.
    ASSERT_TRUE(machine->Initialize());
    CJaffaVM& vm = machine->VM();
    CResume resume;
    // The empty comment in the middle has to keep its place, so that three entries arrive and
    // "three" stays at index 2.
    ASSERT_TRUE(resume.WriteComments("<memory>c", "k", {"one", "", "three"}, vm.GetResumeManager()));
    vm.RunUntilMessagePump();
    EXPECT_TRUE(machine->Reports().empty()) << machine->Reports().front();

    // An array variable's value is the number of its page, so the page table leads from global 0
    // to the filled array.
    CArrayPage* first = vm.GetPageTable().GetArrayPage(machine->Global(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetCount(), 3);
    EXPECT_STREQ(first->GetString(0)->Get(), "one");
    EXPECT_STREQ(first->GetString(2)->Get(), "three");
    EXPECT_EQ(machine->Global(2), 1);
    EXPECT_EQ(machine->Global(3), 1);
    std::vector<std::string> written;
    ASSERT_TRUE(resume.ReadComments("<memory>d", "k", written, vm.GetResumeManager()));
    EXPECT_EQ(written, (std::vector<std::string>{"one", "", "three"}));

    EXPECT_EQ(machine->Global(4), 1);
    EXPECT_EQ(machine->Global(5), 0) << "another key";
    // The script first reads three comments into this array with the right key. The second read,
    // under "other", fails and must clear them instead of leaving old entries behind.
    EXPECT_EQ(vm.GetPageTable().GetArrayPage(machine->Global(1))->GetCount(), 0) << "emptied by the failed read";
    EXPECT_EQ(machine->Global(6), 1);
}

TEST_F(Resume, AnErrorWritesTheMemoryDumpWhenTheScriptKeepsOne)
{
    const std::string dumpFile = Cp932("ダンプファイル_メモリ.asd");
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        CHeadlessUi::Instance().Reset();
        // Without this the dump of the first round would still be there and the second would seem
        // to have written one.
        saveData->files.clear();
        const std::string name = keeps ? "<memory>ダンプファイル_メモリ" : "<memory>other";
        // The script is converted as a whole, so the image name inside it has the same encoding as
        // the names used in the checks. It ends with a REF on page 999, which does not exist, and
        // that raises the error after the save.
        auto machine = Machine(Program(Cp932("main: S_PUSH \"k\" S_PUSH \"" + name + "\" PUSHGLOBALPAGE PUSH 0"
                                             " CALLHLL \"system\" \"ResumeSave\" void POP"
                                             " PUSH 999 PUSH 0 REF"),
                                       "", "globals { int saved }"));
        machine->RunToPump();
        ASSERT_EQ(machine->Reports().size(), 1u);
        EXPECT_EQ(saveData->files.contains(dumpFile), keeps);
        EXPECT_EQ(machine->Boxes().size(), keeps ? 1u : 0u);
        if (!keeps)
            continue;
        // rfind with start 0 tests only the beginning of the text, so the rest of the message is
        // left open.
        EXPECT_EQ(machine->Boxes()[0].rfind(Cp932("セーブフォルダに「ダンプファイル_メモリ.asd／"), 0), 0u);
        // The dump is the image as saved, and loads.
        CReadFile dump;
        // Fetched with expansion, so the file can be compared byte for byte with the image in
        // memory.
        ASSERT_TRUE(machine->VM().GetResumeManager().Fetch(dumpFile, dump, true));
        EXPECT_EQ(std::vector<std::uint8_t>(dump.Buffer().Data(), dump.Buffer().Data() + dump.GetSize()),
                  MemoryImage(machine->VM(), Cp932(name)));
    }
}

} // namespace
