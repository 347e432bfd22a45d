// The preferences file, big-endian throughout:
//   file   := count:int32 record*             (the count is written but not trusted on reading)
//   record := type:uint8 nameLength:uint8 name:bytes[nameLength] value
//   value  := by type: 2 int32 | 5 double | 8 length:int32 bytes[length] | 11 uint8 | 31 float
//             | 32 int32 seconds since 1904 | 33 red:int32 green:int32 blue:int32
//             | 34 top:int16 left:int16 height:int16 width:int16
// A record of an unknown type consumes only its type and name. The reader never asks for more
// bytes than remain, so a cut-short or hostile file reads what it can and nothing more.
#include "shared/PrefsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

constexpr std::int64_t kMaxNameBytes = 255;

std::int64_t Remaining(const fw::BinaryStream& stream) { return stream.Length() - stream.Position(); }

// Whole seconds within the field's range: fractions go down to the second they fall in, and
// dates beyond the range are held at its ends.
std::int32_t WholeSeconds(double totalSeconds) {
    if (std::isnan(totalSeconds)) return 0;
    const double seconds = std::floor(totalSeconds);
    if (seconds <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (seconds >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

// Colours in the file are 0 to 255 per channel; anything else is held to that range.
int Channel(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); }

}  // namespace

PrefsManager::PrefsManager(const fw::Ref<fw::FolderItem>& file) : PrefsManager() {
    if (!file) return;
    pFile = file;
    PrefsManager::Read();
}

bool PrefsManager::Save() {
    if (!pFile) return false;
    const fw::Ref<fw::BinaryStream> stream = pFile->CreateBinaryFile("prefs");
    if (!stream) return false;
    WriteTo(*stream);
    // The new file takes the old one's place only when every byte reached it.
    return stream->Close();
}

bool PrefsManager::SaveAs(const fw::Ref<fw::FolderItem>& file) {
    if (!file) return false;
    pFile = file;
    return Save();
}

void PrefsManager::Refresh() {
    ResetToPlaceholders();
    Read();
}

void PrefsManager::Read() {
    if (!pFile || !pFile->Exists()) return;
    const fw::Ref<fw::BinaryStream> stream = pFile->OpenAsBinaryFile(false);
    if (!stream) return;
    ReadFrom(*stream);
    stream->Close();
}

void PrefsManager::ReadFrom(fw::BinaryStream& stream) {
    stream.ReadLong();  // the count of records, which the records themselves make up for
    while (!stream.EOF() && !stream.Error()) {
        if (!ReadRecord(stream)) break;
        fw::Yield();
    }
}

// Reads one record and appends its entry. False when the file ends inside the record: such a
// record is dropped, and reading stops.
bool PrefsManager::ReadRecord(fw::BinaryStream& stream) {
    const int type = stream.ReadByte();
    if (Remaining(stream) < 1) return false;
    const int nameLength = stream.ReadByte();
    if (Remaining(stream) < nameLength) return false;
    const fw::String name = stream.Read(nameLength);

    switch (type) {
    case kPrefInteger:
        if (Remaining(stream) < 4) return false;
        Append(name, type, PrefValue(stream.ReadLong()));
        break;
    case kPrefDouble:
        if (Remaining(stream) < 8) return false;
        Append(name, type, PrefValue(stream.ReadDouble()));
        break;
    case kPrefString: {
        if (Remaining(stream) < 4) return false;
        const std::int32_t length = stream.ReadLong();
        if (length < 0) break;  // no text has a negative length: drop the record, as an unknown type
        if (Remaining(stream) < length) return false;
        Append(name, type, PrefValue(stream.Read(length)));
        break;
    }
    case kPrefBoolean:
        if (Remaining(stream) < 1) return false;
        Append(name, type, PrefValue(stream.ReadByte() != 0));
        break;
    case kPrefSingle:
        if (Remaining(stream) < 4) return false;
        Append(name, type, PrefValue(stream.ReadSingle()));
        break;
    case kPrefDate: {
        if (Remaining(stream) < 4) return false;
        auto date = fw::MakeRef<fw::Date>();
        date->SetTotalSeconds(stream.ReadLong());
        Append(name, type, PrefValue(date));
        break;
    }
    case kPrefColor: {
        if (Remaining(stream) < 12) return false;
        const int red = Channel(stream.ReadLong());
        const int green = Channel(stream.ReadLong());
        const int blue = Channel(stream.ReadLong());
        theColors.push_back(fw::RGB(red, green, blue));
        Append(name, type, PrefValue(PrefValue::ColorIndex{static_cast<std::int32_t>(theColors.size() - 1)}));
        break;
    }
    case kPrefWindowRect: {
        if (Remaining(stream) < 8) return false;
        WindowRect rect;
        rect.top = stream.ReadShort();
        rect.left = stream.ReadShort();
        rect.height = stream.ReadShort();
        rect.width = stream.ReadShort();
        Append(name, type, PrefValue(rect));
        break;
    }
    default:
        break;  // type 0 or unknown: only the type and the name belong to this record
    }
    return true;
}

// Whether entry i can be written: the file has no room for a name over 255 bytes or a text over
// 2^31 - 1 bytes, and a Date entry without a date has no value to write. Such entries are left
// out of the file and out of its count.
bool PrefsManager::IsWritable(std::size_t i) const {
    if (theFlags[i] != 0) return false;
    if (static_cast<std::int64_t>(theNames[i].size()) > kMaxNameBytes) return false;
    switch (theTypes[i]) {
    case kPrefString: return thePrefs[i].Text().size() <= std::size_t(std::numeric_limits<std::int32_t>::max());
    case kPrefDate: return static_cast<bool>(thePrefs[i].DateValue());
    case kPrefInteger: case kPrefDouble: case kPrefBoolean: case kPrefSingle: case kPrefColor:
    case kPrefWindowRect: return true;
    default: return false;
    }
}

void PrefsManager::WriteTo(fw::BinaryStream& stream) const {
    std::int32_t count = 0;
    for (std::size_t i = 1; i < thePrefs.size(); ++i) {
        if (IsWritable(i)) ++count;
        fw::Yield();
    }
    stream.WriteLong(count);

    for (std::size_t i = 1; i < thePrefs.size(); ++i) {
        if (!IsWritable(i)) continue;
        const PrefValue& value = thePrefs[i];
        stream.WriteByte(static_cast<std::uint8_t>(theTypes[i]));
        stream.WritePString(theNames[i]);
        switch (theTypes[i]) {
        case kPrefInteger: stream.WriteLong(value.IntegerValue()); break;
        case kPrefDouble: stream.WriteDouble(value.DoubleValue()); break;
        case kPrefString: {
            const fw::String& text = value.Text();
            stream.WriteLong(static_cast<std::int32_t>(text.size()));
            stream.Write(text);
            break;
        }
        case kPrefBoolean: stream.WriteByte(value.BooleanValue() ? 1 : 0); break;
        case kPrefSingle: stream.WriteSingle(value.SingleValue()); break;
        case kPrefDate: stream.WriteLong(WholeSeconds(value.DateValue()->TotalSeconds())); break;
        case kPrefColor: {
            const fw::Color color = ColorAt(value.ColorIndexValue());
            stream.WriteLong(color.red);
            stream.WriteLong(color.green);
            stream.WriteLong(color.blue);
            break;
        }
        case kPrefWindowRect: {
            const WindowRect rect = value.WindowRectValue();
            stream.WriteShort(rect.top);
            stream.WriteShort(rect.left);
            stream.WriteShort(rect.height);
            stream.WriteShort(rect.width);
            break;
        }
        default: break;
        }
        fw::Yield();
    }
}

}  // namespace quillark
