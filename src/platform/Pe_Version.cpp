#include "platform/Pe_Version.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/Charset.h"

namespace tq {

namespace {

// The root node of a version block states its length in 16 bits, so no query
// reaches past 64 KiB; a larger resource is cut there rather than read whole.
constexpr uint32_t kMax_Block_Bytes = 0x10000;

constexpr uint16_t kPe32_Magic = 0x10B;
constexpr uint16_t kPe32_Plus_Magic = 0x20B;
constexpr uint32_t kResource_Directory_Index = 2;
constexpr uint32_t kRt_Version = 16;
constexpr uint32_t kVersion_Resource_Id = 1;
constexpr uint32_t kHigh_Bit = 0x80000000u;
constexpr size_t kSection_Header_Bytes = 40;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Section {
  uint32_t virtual_address;
  uint32_t span;  // bytes of address space the section covers
  uint32_t raw_size;
  uint32_t raw_offset;
};

// The parts of a PE file the resource lookup needs, read on demand. The
// lookup has a fixed depth (type, name, language, data), so a directory that
// points back at itself costs one extra read and no loop.
class Pe_Image {
 public:
  explicit Pe_Image(Read_Only_File& file) : file_(file), file_size_(file.Size()) {}

  // Reads the headers and section table; the RVA of the resource directory.
  std::optional<uint32_t> Load_Headers();
  // Reads count bytes at rva through the section table; the range must lie in
  // one section (no linker puts resources in the headers). Bytes the section
  // covers beyond its raw data read as zero, as they would in memory.
  bool Read_Rva(uint64_t rva, void* buffer, size_t count);

 private:
  bool Fits(uint64_t offset, uint64_t count) const {
    return offset <= file_size_ && count <= file_size_ - offset;
  }
  bool Read_File(uint64_t offset, void* buffer, size_t count) {
    return count == 0 || (Fits(offset, count) && file_.Read_At(offset, buffer, count));
  }

  Read_Only_File& file_;
  uint64_t file_size_;
  std::vector<Section> sections_;
};

std::optional<uint32_t> Pe_Image::Load_Headers() {
  unsigned char dos[64];
  if (!Read_File(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  const uint64_t pe_offset = Get32(dos + 0x3C);

  unsigned char head[26];  // signature, file header, optional-header magic
  if (!Read_File(pe_offset, head, sizeof head) || std::memcmp(head, "PE\0\0", 4) != 0)
    return std::nullopt;
  const uint16_t section_count = Get16(head + 6);
  const uint16_t optional_size = Get16(head + 20);
  const uint16_t magic = Get16(head + 24);
  size_t directories;  // offset of the data directories in the optional header
  if (magic == kPe32_Magic) {
    directories = 96;
  } else if (magic == kPe32_Plus_Magic) {
    directories = 112;
  } else {
    return std::nullopt;
  }
  const size_t needed = directories + 8 * (kResource_Directory_Index + 1);
  if (optional_size < needed || section_count == 0) return std::nullopt;
  std::vector<unsigned char> optional(needed);
  if (!Read_File(pe_offset + 24, optional.data(), needed)) return std::nullopt;
  if (Get32(optional.data() + directories - 4) <= kResource_Directory_Index) return std::nullopt;
  const uint32_t resource_rva =
      Get32(optional.data() + directories + 8 * kResource_Directory_Index);
  if (resource_rva == 0) return std::nullopt;

  const uint64_t table_offset = pe_offset + 24 + optional_size;
  if (!Fits(table_offset, section_count * kSection_Header_Bytes)) return std::nullopt;
  std::vector<unsigned char> table(section_count * kSection_Header_Bytes);
  if (!Read_File(table_offset, table.data(), table.size())) return std::nullopt;
  sections_.reserve(section_count);
  for (size_t i = 0; i < section_count; ++i) {
    const unsigned char* s = table.data() + i * kSection_Header_Bytes;
    const uint32_t virtual_size = Get32(s + 8);
    const uint32_t raw_size = Get32(s + 16);
    sections_.push_back(
        {Get32(s + 12), virtual_size != 0 ? virtual_size : raw_size, raw_size, Get32(s + 20)});
  }
  return resource_rva;
}

bool Pe_Image::Read_Rva(uint64_t rva, void* buffer, size_t count) {
  for (const Section& s : sections_) {
    if (rva < s.virtual_address || rva - s.virtual_address >= s.span) continue;
    const uint64_t offset = rva - s.virtual_address;
    if (count > s.span - offset) return false;
    const size_t from_file =
        offset < s.raw_size ? static_cast<size_t>(std::min<uint64_t>(count, s.raw_size - offset))
                            : 0;
    if (!Read_File(s.raw_offset + offset, buffer, from_file)) return false;
    if (count > from_file)
      std::memset(static_cast<unsigned char*>(buffer) + from_file, 0, count - from_file);
    return true;
  }
  return false;
}

// The data word of the entry with the given ID in the resource directory at
// rva, or of its first entry (named or not) when id is empty.
std::optional<uint32_t> Find_Entry(Pe_Image& image, uint64_t rva, std::optional<uint32_t> id) {
  unsigned char head[16];
  if (!image.Read_Rva(rva, head, sizeof head)) return std::nullopt;
  const size_t named = Get16(head + 12);
  const size_t ids = Get16(head + 14);
  if (!id) {
    unsigned char entry[8];
    if (named + ids == 0 || !image.Read_Rva(rva + 16, entry, sizeof entry)) return std::nullopt;
    return Get32(entry + 4);
  }
  // Named entries come first; an ID is looked for among the rest only.
  std::vector<unsigned char> entries(ids * 8);
  if (!image.Read_Rva(rva + 16 + named * 8, entries.data(), entries.size())) return std::nullopt;
  for (size_t i = 0; i < ids; ++i)
    if (Get32(&entries[i * 8]) == *id) return Get32(&entries[i * 8 + 4]);
  return std::nullopt;
}

// ---- the version block ----

// A UTF-16 code unit as its Windows-1252 byte, or '?' when it has none.
struct Unit_To_Byte {
  uint16_t unit;
  uint8_t byte;
};
constexpr Unit_To_Byte kUtf16_To_1252[] = {
#include "platform/Utf16_To_1252_Table.inc"
};

char Unit_To_1252(uint16_t unit) {
  const auto* end = std::end(kUtf16_To_1252);
  const auto* it = std::lower_bound(std::begin(kUtf16_To_1252), end, unit,
                                    [](const Unit_To_Byte& e, uint16_t u) { return e.unit < u; });
  return it != end && it->unit == unit ? static_cast<char>(it->byte) : '?';
}

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

uint16_t Unit_At(std::string_view block, size_t offset) {
  return Get16(reinterpret_cast<const unsigned char*>(block.data()) + offset);
}

// UTF-16LE text in block[begin, end) up to its first NUL as Windows-1252 bytes;
// a surrogate pair becomes "??", an odd last byte is ignored.
std::string To_1252(std::string_view block, size_t begin, size_t end) {
  std::string out;
  for (size_t p = begin; p + 2 <= end; p += 2) {
    const uint16_t unit = Unit_At(block, p);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && p + 4 <= end) {
      const uint16_t next = Unit_At(block, p + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out += "??";
        p += 2;
        continue;
      }
    }
    out += Unit_To_1252(unit);
  }
  return out;
}

// One node of the block: {wLength, wValueLength, wType, key, pad, value, pad, children}.
// Every offset is clamped to the node's end.
struct Node {
  size_t key_begin, key_end;  // the key's code units, without the NUL
  size_t value_begin, value_end;
  size_t children_begin, end;
  bool is_text;
};

// The node at offset inside a parent ending at limit; false when it is damaged
// (too short, longer than the parent, key without NUL), which ends its level.
bool Parse_Node(std::string_view block, size_t offset, size_t limit, Node& node) {
  if (offset > limit || limit - offset < 6) return false;
  const size_t length = Unit_At(block, offset);
  if (length < 6 || length > limit - offset) return false;
  node.end = offset + length;
  node.is_text = Unit_At(block, offset + 4) != 0;
  node.key_begin = offset + 6;
  size_t p = node.key_begin;
  while (p + 2 <= node.end && Unit_At(block, p) != 0) p += 2;
  if (p + 2 > node.end) return false;
  node.key_end = p;
  // Offsets are relative to the block, which starts 4-aligned in the file.
  const size_t value_begin = Align4(p + 2);
  const size_t value_bytes = size_t{Unit_At(block, offset + 2)} * (node.is_text ? 2 : 1);
  node.value_begin = std::min(value_begin, node.end);
  node.value_end = std::min(value_begin + value_bytes, node.end);
  node.children_begin = std::min(Align4(value_begin + value_bytes), node.end);
  return true;
}

// UTF-16LE text in block[begin, end) up to its first NUL as UTF-8; a unit of an unpaired
// surrogate becomes U+FFFD, an odd last byte is ignored.
std::string To_Utf8(std::string_view block, size_t begin, size_t end) {
  std::string out;
  const auto put = [&out](uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (size_t p = begin; p + 2 <= end; p += 2) {
    const uint32_t unit = Unit_At(block, p);
    if (unit == 0) break;
    if (unit < 0xD800 || unit > 0xDFFF) {
      put(unit);
      continue;
    }
    const uint32_t next = unit <= 0xDBFF && p + 4 <= end ? Unit_At(block, p + 2) : 0;
    if (next >= 0xDC00 && next <= 0xDFFF) {
      put(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      p += 2;
    } else {
      put(0xFFFD);
    }
  }
  return out;
}

std::string To_Text(std::string_view block, size_t begin, size_t end, Text_Form form) {
  return form == Text_Form::kUtf8 ? To_Utf8(block, begin, end) : To_1252(block, begin, end);
}

// Keys compare as text of the query's form, case folded by the rules of the charset whose
// version strings have that form; a non-ASCII key byte matches the bytes the conversion gives.
bool Key_Matches(std::string_view block, const Node& node, std::string_view name, Text_Form form) {
  return Equal_Ignoring_Case(To_Text(block, node.key_begin, node.key_end, form), name,
                             Charset_Of_Version_Form(form));
}

}  // namespace

std::optional<std::string> Read_Pe_Version_Block(Read_Only_File& file) {
  Pe_Image image(file);
  const std::optional<uint32_t> root = image.Load_Headers();
  if (!root) return std::nullopt;
  const std::optional<uint32_t> type = Find_Entry(image, *root, kRt_Version);
  if (!type || !(*type & kHigh_Bit)) return std::nullopt;
  const std::optional<uint32_t> name =
      Find_Entry(image, uint64_t{*root} + (*type & ~kHigh_Bit), kVersion_Resource_Id);
  if (!name || !(*name & kHigh_Bit)) return std::nullopt;
  const std::optional<uint32_t> language =
      Find_Entry(image, uint64_t{*root} + (*name & ~kHigh_Bit), std::nullopt);
  if (!language || (*language & kHigh_Bit)) return std::nullopt;

  unsigned char data_entry[16];  // RVA, size, code page, reserved
  if (!image.Read_Rva(uint64_t{*root} + *language, data_entry, sizeof data_entry))
    return std::nullopt;
  const uint32_t size = std::min(Get32(data_entry + 4), kMax_Block_Bytes);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!image.Read_Rva(Get32(data_entry), block.data(), block.size())) return std::nullopt;
  return block;
}

std::optional<std::string> Query_Version_Block(std::string_view block, std::string_view path,
                                               Text_Form form) {
  Node node;
  if (!Parse_Node(block, 0, block.size(), node)) return std::nullopt;
  // Each component descends one level, so the depth is bounded by the path;
  // empty components (a leading, doubled or trailing backslash) are skipped.
  size_t pos = 0;
  while (pos < path.size()) {
    size_t stop = path.find('\\', pos);
    if (stop == std::string_view::npos) stop = path.size();
    const std::string_view name = path.substr(pos, stop - pos);
    pos = stop + 1;
    if (name.empty()) continue;
    bool found = false;
    Node child;
    // Each child is at least 6 bytes long, so the walk always moves forward.
    for (size_t at = node.children_begin; Parse_Node(block, at, node.end, child);
         at = Align4(child.end)) {
      if (Key_Matches(block, child, name, form)) {
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
    node = child;
  }
  if (node.is_text) return To_Text(block, node.value_begin, node.value_end, form);
  return std::string(block.substr(node.value_begin, node.value_end - node.value_begin));
}

std::optional<Version_Value> Version_Value_At(std::string_view block, size_t offset) {
  Node node;
  if (!Parse_Node(block, 0, block.size(), node)) return std::nullopt;
  // Each step goes into a child that starts after its parent: the walk ends.
  for (;;) {
    if (node.value_begin == offset && node.value_begin < node.end)
      return Version_Value{node.is_text, node.value_end};
    bool found = false;
    Node child;
    for (size_t at = node.children_begin; Parse_Node(block, at, node.end, child);
         at = Align4(child.end)) {
      if (offset >= at && offset < child.end) {
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
    node = child;
  }
}

}  // namespace tq
