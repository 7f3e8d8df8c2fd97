/*
 * Builds the bytes of a Flat from a description tree. BuildFlatFromDescription reads and parses
 * the text and finds the tree, and BuildFlatFromTree hands it to CBuilder, which gathers header,
 * atlases, library entries and time lines and feeds them to one CFlatWriter. The small readers at
 * the top and CRow supply a default where a name is absent, so a missing setting is no error,
 * while a named file that cannot be read ends the build. Tables of fields drive the reading of
 * emitters and graphic keys.
 */
#include "tools/flat/FlatDescription.h"

#include "data/exfile/DefineData.h"
#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXAnalyser.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "parts/flat/FlatFormat.h"
#include "platform/HostPath.h"
#include "tools/flat/FlatFieldTable.h"
#include "tools/flat/FlatWriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace flattool {

namespace {

// A picture, a sound or a description given to the tool: held to a
// gigabyte.
constexpr std::uint32_t kMaxInputBytes = 1u << 30;

namespace ff = partsengine::flatformat;
using exfile::CDefineDataTable;
using exfile::CDefineDataTree;
using partsengine::CFlatKeyDataGraphic;

// Null stands both for a missing child and for a child that has no value of its own, so the
// readers below treat the two alike.
const exfile::CDefineData* ValueOf(const CDefineDataTree& tree, const char* name)
{
    const CDefineDataTree* child = tree.GetChild(name);
    return child ? child->GetValue() : nullptr;
}

// The default is used here when there is no value, and handed on to ReadInt so that the reading of
// a present value has the same fallback. Float and Text work the same way.
int Int(const CDefineDataTree& tree, const char* name, int defaultValue)
{
    const exfile::CDefineData* value = ValueOf(tree, name);
    return value ? value->ReadInt(defaultValue) : defaultValue;
}

float Float(const CDefineDataTree& tree, const char* name, float defaultValue)
{
    const exfile::CDefineData* value = ValueOf(tree, name);
    return value ? value->ReadFloat(defaultValue) : defaultValue;
}

std::string Text(const CDefineDataTree& tree, const char* name, const std::string& defaultValue = "")
{
    const exfile::CDefineData* value = ValueOf(tree, name);
    return value ? value->GetString(defaultValue) : defaultValue;
}

// A table child, or null when the name holds something else or nothing.
const CDefineDataTable* TableOf(const CDefineDataTree& tree, const char* name)
{
    const exfile::CDefineData* value = ValueOf(tree, name);
    return value && value->GetType() == exfile::kEXTable ? &value->GetTable() : nullptr;
}

// The cells of a table row by column name, with defaults for what a row
// or the table lacks.
class CRow {
public:
    // Keeps a reference to the table, so a row must not outlive it. ForEachRow makes one for the
    // length of a single visit.
    CRow(const CDefineDataTable& table, int row) : m_table(table), m_row(row) {}

    int Int(const char* column, int defaultValue) const
    {
        const auto cell = Cell(column);
        return cell ? cell->ReadInt(defaultValue) : defaultValue;
    }
    float Float(const char* column, float defaultValue) const
    {
        const auto cell = Cell(column);
        return cell ? cell->ReadFloat(defaultValue) : defaultValue;
    }
    std::string Text(const char* column, const std::string& defaultValue = "") const
    {
        const auto cell = Cell(column);
        return cell ? cell->GetString(defaultValue) : defaultValue;
    }
    // Tells an absent cell from a cell that holds zero. GraphicKeys needs the difference to leave
    // unnamed fields alone.
    bool Has(const char* column) const { return Cell(column).has_value(); }

private:
    std::optional<exfile::CTableCell> Cell(const char* column) const
    {
        // The index goes to Cell unchecked, and an empty result covers an unknown column as well
        // as a row that is too short. The cast lets a const table be asked for its column index.
        return m_table.Cell(m_row, const_cast<CDefineDataTable&>(m_table).GetColumnIndex(column));
    }

    const CDefineDataTable& m_table;
    int m_row;
};

// A null table counts as one without rows, so the result of TableOf can be passed in directly. The
// visitor cannot end the walk early; one that can fail has to note it in a variable of its own, as
// Build does with filesRead.
template <class Visit>
void ForEachRow(const CDefineDataTable* table, Visit visit)
{
    if (!table)
        return;
    for (int row = 0; row < table->RowCount(); ++row)
        visit(CRow(*table, row));
}

// Fills the named fields a source gives, leaving the others as they are.
template <class T, class Read>
void ReadFields(std::span<const SField<T>> fields, T& record, Read read)
{
    // The callback decides where a value comes from and whether the field changes at all; this
    // loop writes nothing itself.
    for (const SField<T>& field : fields)
        read(field, record);
}

class CBuilder {
public:
    CBuilder(const std::string& folder, std::string& error) : m_folder(folder), m_error(error) {}

    // An empty file counts as a failure like an unreadable one, so a caller that gets true has at
    // least one byte. The message shows the host's form of the path, not the engine's.
    bool File(const std::string& name, Bytes& bytes)
    {
        const std::string path = m_folder + name;
        if (ReadWholeFile(path, kMaxInputBytes, bytes) == EBoundedRead::Read && !bytes.empty())
            return true;
        m_error = "cannot read " + platform::ToHostPath(path);
        return false;
    }

    // Hands the parts to the writer in a fixed order: header, scrambling, atlases, library, main
    // time line. The output is assigned at the end, so a failed build leaves flat as it was.
    bool Build(const CDefineDataTree& root, Bytes& flat)
    {
        CFlatWriter writer;
        SHeader header;
        header.large = Int(root, "LargeHeader", 1) != 0;
        header.version = Int(root, "Version", ff::kNewestVersion);
        // From here on the fallbacks are the values a new SHeader starts with, so the defaults are
        // kept in one place.
        header.framesPerSecond = Int(root, "FramesPerSecond", header.framesPerSecond);
        header.viewWidth = Int(root, "ViewWidth", header.viewWidth);
        header.viewHeight = Int(root, "ViewHeight", header.viewHeight);
        header.cameraDistance = Float(root, "CameraDistance", header.cameraDistance);
        header.viewWidthInMetres = Float(root, "ViewWidthInMetres", header.viewWidthInMetres);
        // The part size falls back to the view size read above, so these two lines must come after
        // it. A description with ViewWidth = 800 and no PartWidth gets a part width of 800.
        header.partWidth = Int(root, "PartWidth", header.viewWidth);
        header.partHeight = Int(root, "PartHeight", header.viewHeight);
        writer.Header(header);
        if (Int(root, "Scrambled", 0) != 0)
            writer.Scrambled();

        std::vector<SAtlas> atlases;
        if (const CDefineDataTree* node = root.GetChild("Atlases")) {
            for (const auto& child : node->GetChildren()) {
                // The reference holds for this turn of the loop only, since the next emplace_back
                // may move the atlases.
                SAtlas& atlas = atlases.emplace_back();
                const std::string image = Text(*child, "Image");
                // An atlas that names no image is kept with empty image bytes, and no file is
                // looked for.
                if (!image.empty() && !File(image, atlas.image))
                    return false;
                ForEachRow(TableOf(*child, "Pieces"), [&](const CRow& row) {
                    atlas.pieces.push_back({row.Text("Name"), row.Int("X", 0), row.Int("Y", 0), row.Int("Width", 0),
                                            row.Int("Height", 0)});
                });
            }
            writer.Atlases(atlases);
        }

        std::vector<SLibraryEntry> entries;
        // Shared by the texture and sound tables, whose visitors cannot stop the walk. After the
        // first failure the && keeps File from being called again, so the error names the first
        // file that failed. The entries still pushed with empty bytes are dropped by the return
        // below.
        bool filesRead = true;
        ForEachRow(TableOf(root, "Textures"), [&](const CRow& row) {
            Bytes image;
            filesRead = filesRead && File(row.Text("File"), image);
            entries.push_back(TextureEntry(row.Text("Name"), std::move(image), row.Int("Mipmap", 0) == 1));
        });
        ForEachRow(TableOf(root, "Sounds"), [&](const CRow& row) {
            Bytes sound;
            filesRead = filesRead && File(row.Text("File"), sound);
            entries.push_back(SoundEntry(row.Text("Name"), std::move(sound)));
        });
        if (!filesRead)
            return false;
        ForEachRow(TableOf(root, "StopMotions"), [&](const CRow& row) {
            entries.push_back(StopMotionEntry(row.Text("Name"), row.Text("CG"), row.Int("FramesPerPicture", 1),
                                              row.Int("PlayMode", 0)));
        });
        // The payload is Size bytes of zero, four of them when the column is absent.
        ForEachRow(TableOf(root, "Others"), [&](const CRow& row) {
            entries.push_back({row.Text("Name"), row.Int("Type", 3), Bytes(std::size_t(row.Int("Size", 4)), 0), 0});
        });
        if (const CDefineDataTree* node = root.GetChild("Emitters")) {
            // The payload is laid out for the version the header was given, so the header has to
            // be read before this.
            for (const auto& child : node->GetChildren())
                entries.push_back(EmitterEntry(child->GetName(), WriteEmitterPayload(Emitter(*child), header.version)));
        }
        const CDefineDataTree* timeLines = root.GetChild("TimeLines");
        const CDefineDataTree* main = nullptr;
        if (timeLines) {
            for (const auto& child : timeLines->GetChildren()) {
                // The time line named Main is set aside, because it goes to the writer by itself
                // after the library, while the others become library entries. If several children
                // bear the name, the last one is used.
                if (child->GetName() == "Main")
                    main = child.get();
                else
                    entries.push_back(
                        TimeLineEntry(child->GetName(), WriteTimeLinePayload(TimeLine(*child), header.version)));
            }
        }
        // Without entries no library is written at all.
        if (!entries.empty())
            writer.Library(entries);
        if (main)
            writer.MainTimeLine(TimeLine(*main));
        flat = writer.GetBytes();
        return true;
    }

private:
    // Starts from a new emitter and passes the present value of a field as its default, so a name
    // the node lacks changes nothing. A field added to EmitterFields is read here without further
    // code.
    static partsengine::SFlatEmitterValues Emitter(const CDefineDataTree& node)
    {
        partsengine::SFlatEmitterValues emitter;
        ReadFields(EmitterFields(), emitter, [&](const SField<partsengine::SFlatEmitterValues>& field, auto& e) {
            switch (field.kind) {
            case EFieldKind::Float:
                field.Float(e) = Float(node, field.name, field.Float(e));
                break;
            case EFieldKind::Int:
                field.Int(e) = Int(node, field.name, field.Int(e));
                break;
            case EFieldKind::Flag:
                // Only 1 sets a flag; another number such as 2 clears it. An absent name keeps the
                // flag, because its present state is passed as 1 or 0.
                field.Flag(e) = Int(node, field.name, field.Flag(e) ? 1 : 0) == 1;
                break;
            case EFieldKind::Text:
                field.Text(e) = Text(node, field.name, field.Text(e));
                break;
            }
        });
        return emitter;
    }

    // The kind may be given as a word or as a number. A text that is not one of the three words,
    // matched in exact case, is read as a number, and a missing kind gives 0.
    static std::int32_t Kind(const CDefineDataTree& node)
    {
        static const std::map<std::string, std::int32_t> kNames{
            {"graphic", ff::kLayerGraphic}, {"sound", ff::kLayerSound}, {"script", ff::kLayerScript}};
        const std::string text = Text(node, "Kind");
        const auto named = kNames.find(text);
        return named != kNames.end() ? named->second : Int(node, "Kind", 0);
    }

    // Makes one layer for each child, in the order of the tree. The kind decides whether the Keys
    // table is read as graphic rows, as script rows or not at all.
    static STimeLine TimeLine(const CDefineDataTree& node)
    {
        STimeLine timeLine;
        for (const auto& child : node.GetChildren()) {
            const CDefineDataTree& l = *child;
            SLayer& layer = timeLine.layers.emplace_back();
            layer.name = l.GetName();
            layer.item = Text(l, "Item");
            layer.kind = Kind(l);
            layer.firstFrame = Int(l, "First", 0);
            layer.frameCount = Int(l, "Count", 0);
            // GraphicKeys uses the first frame and the frame count, so both must be set by now.
            if (layer.kind == ff::kLayerGraphic)
                GraphicKeys(l, layer);
            // Frames is read whatever the kind of the layer.
            if (const exfile::CDefineData* frames = ValueOf(l, "Frames")) {
                const exfile::CDefineDataArray& array = frames->GetArray();
                for (int i = 0; i < array.Size(); ++i)
                    layer.soundFrames.push_back(array.At(i)->ReadInt(0));
            }
            if (layer.kind == ff::kLayerScript) {
                ForEachRow(TableOf(l, "Keys"), [&](const CRow& row) {
                    layer.scriptKeys.push_back(MakeScriptKey(row.Int("Frame", 0), row.Int("Jump", -1),
                                                             row.Int("Stop", 0) == 1, row.Text("Text")));
                });
            }
        }
        return timeLine;
    }

    // Works in two passes: the rows are first grouped by frame in a sorted map, then the layer's
    // frames are filled from first to last. Rows with the same frame become several keys of that
    // frame, in table order. A row outside the layer's range gets no frame of its own, but can
    // still be held or mixed from as a neighbour.
    static void GraphicKeys(const CDefineDataTree& node, SLayer& layer)
    {
        std::map<std::int32_t, std::vector<CFlatKeyDataGraphic>> rows;
        ForEachRow(TableOf(node, "Keys"), [&](const CRow& row) {
            CFlatKeyDataGraphic key;
            ReadFields(GraphicKeyFields(), key, [&](const SField<CFlatKeyDataGraphic>& field, auto& k) {
                // An absent cell leaves the field as a new key has it, which need not be zero.
                if (!row.Has(field.name))
                    return;
                if (field.kind == EFieldKind::Float)
                    field.Float(k) = row.Float(field.name, 0.0f);
                else if (field.kind == EFieldKind::Int)
                    field.Int(k) = row.Int(field.name, 0);
                else
                    field.Flag(k) = row.Int(field.name, 0) == 1;
            });
            // A row without a Frame cell belongs to the layer's first frame.
            rows[row.Int("Frame", layer.firstFrame)].push_back(key);
        });
        const bool tween = Int(node, "Tween", 0) == 1;
        for (std::int32_t i = 0; i < layer.frameCount; ++i) {
            const std::int32_t frame = layer.firstFrame + i;
            // Finds the first row at or after this frame. With rows at 10 and 14, frame 10 finds
            // its own keys, frame 11 finds 14 and looks back to 10, and frame 15 finds the end and
            // also looks back, to 14.
            const auto next = rows.lower_bound(frame);
            if (next != rows.end() && next->first == frame) {
                layer.frames.push_back(next->second);
            } else if (next == rows.begin()) {
                // No row lies at or before this frame, so it stays empty. A layer without rows
                // takes this branch for each of its frames.
                layer.frames.emplace_back();
            } else {
                const auto before = std::prev(next);
                // Mixing needs exactly one key on both sides, since several keys have no set
                // pairing. Between rows at 10 and 14, frame 11 gets t = 1 / 4 = 0.25. Otherwise
                // the frame before is repeated, or, at the start of the layer, the keys of a row
                // that lies ahead of it.
                if (tween && next != rows.end() && before->second.size() == 1 && next->second.size() == 1)
                    layer.frames.push_back({Between(before->second[0], next->second[0],
                                                    float(frame - before->first) / float(next->first - before->first))});
                else
                    layer.frames.push_back(layer.frames.empty() ? before->second : layer.frames.back());
            }
        }
    }

    // The numbers of a and b mixed by t; flags taken from a.
    static CFlatKeyDataGraphic Between(const CFlatKeyDataGraphic& a, const CFlatKeyDataGraphic& b, float t)
    {
        CFlatKeyDataGraphic key = a;
        for (const SField<CFlatKeyDataGraphic>& field : GraphicKeyFields()) {
            // The field accessors give writable references, hence the casts; a and b are only
            // read.
            auto& from = const_cast<CFlatKeyDataGraphic&>(a);
            auto& to = const_cast<CFlatKeyDataGraphic&>(b);
            // Whole numbers are rounded to the nearest, with halves away from zero: from 10 to 13
            // at t = 0.5 the step of 1.5 becomes 2, which gives 12.
            if (field.kind == EFieldKind::Float)
                field.Float(key) = field.Float(from) + (field.Float(to) - field.Float(from)) * t;
            else if (field.kind == EFieldKind::Int)
                field.Int(key) =
                    field.Int(from) + std::int32_t(std::lround(float(field.Int(to) - field.Int(from)) * t));
        }
        return key;
    }

    std::string m_folder;
    std::string& m_error;
};

} // namespace

bool BuildFlatFromTree(CDefineDataTree& root, const std::string& folder, Bytes& flat, std::string& error)
{
    return CBuilder(folder, error).Build(root, flat);
}

// The path is turned into the engine's form for reading and for finding the folder, while the
// error messages keep the spelling the caller gave.
bool BuildFlatFromDescription(const std::string& descriptionPath, Bytes& flat, std::string& error)
{
    const std::string path = platform::ToEnginePath(descriptionPath);
    Bytes text;
    // An empty description passes this test, unlike an empty file in CBuilder::File, and is left
    // to the analyser.
    if (ReadWholeFile(path, kMaxInputBytes, text) != EBoundedRead::Read) {
        error = "cannot read " + descriptionPath;
        return false;
    }
    exfile::CDefineDataFactory definitions;
    exfile::CEXAnalyser analyser;
    if (!analyser.AnalyseText(definitions, text.data(), text.size(), nullptr)) {
        // The analyser has written its log to the developer log already.
        error = "cannot analyse " + descriptionPath;
        return false;
    }
    // The tree belongs to definitions, which therefore has to live until the build is done.
    CDefineDataTree* root = definitions.FindTree("Flat");
    if (!root) {
        error = descriptionPath + " holds no tree \"Flat\"";
        return false;
    }
    return BuildFlatFromTree(*root, GetDirectoryPath(path), flat, error);
}

} // namespace flattool
