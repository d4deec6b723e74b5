#include "e2e/Crafted_Pe.h"

#include <cstdint>
#include <vector>

namespace tq::e2e {

namespace {

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
void Pad4(std::string& s) { s.resize((s.size() + 3) & ~size_t{3}, '\0'); }

// UTF-16 code units as UTF-16LE bytes, with the closing NUL.
std::string Utf16(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes + std::string(2, '\0');
}

// ASCII text as UTF-16LE code units, with the closing NUL.
std::string Utf16(std::string_view text) {
  std::u16string units;
  for (char c : text) units += static_cast<char16_t>(static_cast<uint8_t>(c));
  return Utf16(units);
}

// The code units of a version text: each UTF-8 character as its units, the three-byte form of
// a surrogate (ED A0 80 to ED BF BF) as that one unit, any other byte as the unit of its value.
std::u16string Version_Units(std::string_view text) {
  std::u16string units;
  const auto byte = [&](size_t k) { return k < text.size() ? static_cast<uint8_t>(text[k]) : 0; };
  const auto tail = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    const uint32_t lead = byte(i);
    if (lead >= 0xC2 && lead <= 0xDF && tail(i + 1)) {
      units += static_cast<char16_t>((lead & 0x1F) << 6 | (byte(i + 1) & 0x3F));
      i += 2;
      continue;
    }
    if (lead >= 0xE0 && lead <= 0xEF && tail(i + 1) && tail(i + 2)) {
      const uint32_t c = (lead & 0x0F) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3F);
      if (c >= 0x800) {
        units += static_cast<char16_t>(c);
        i += 3;
        continue;
      }
    }
    if (lead >= 0xF0 && lead <= 0xF4 && tail(i + 1) && tail(i + 2) && tail(i + 3)) {
      const uint32_t c = (lead & 0x07) << 18 | (byte(i + 1) & 0x3Fu) << 12 |
                         (byte(i + 2) & 0x3Fu) << 6 | (byte(i + 3) & 0x3F);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        i += 4;
        continue;
      }
    }
    units += static_cast<char16_t>(lead);
    ++i;
  }
  return units;
}

// The start of a version node up to its children: header, key, value, each padded to 4
// bytes. length is the whole node's length, children included; only its low 16 bits fit.
std::string Node_Head(size_t length, uint16_t value_length, bool text, std::string_view key,
                      std::string_view value) {
  std::string node(6, '\0');
  Put16(node, 0, static_cast<uint32_t>(length & 0xFFFF));
  Put16(node, 2, value_length);
  Put16(node, 4, text ? 1 : 0);
  node += Utf16(key);
  Pad4(node);
  node += value;
  Pad4(node);
  return node;
}

// A whole node around children already laid out (each padded to 4 bytes).
std::string Node(std::string_view key, bool text, std::string_view value, uint16_t value_length,
                 std::string_view children = {}) {
  const size_t head = Node_Head(0, value_length, text, key, value).size();
  std::string node = Node_Head(head + children.size(), value_length, text, key, value);
  node += children;
  return node;
}

std::string Padded(std::string node) {
  Pad4(node);
  return node;
}

std::string String_Value(std::string_view key, std::u16string_view units) {
  return Padded(Node(key, true, Utf16(units), static_cast<uint16_t>(units.size() + 1)));
}
std::string String_Value(std::string_view key, std::string_view text) {
  return String_Value(key, Version_Units(text));
}

// VS_FIXEDFILEINFO: the signature, the structure version, the rest zero.
std::string Fixed_Info() {
  std::string info(52, '\0');
  Put32(info, 0, 0xFEEF04BDu);
  Put32(info, 4, 0x00010000u);
  return info;
}

// The chain of the deep tree: count nodes, each the only child of the one before, the
// innermost holding a value.
std::string Deep_Chain(size_t count) {
  const std::string innermost = String_Value("X_Version_Info", "deep");
  const size_t head = Node_Head(0, 0, true, "X_Version_Info", {}).size();
  std::string chain;
  chain.reserve(head * count + innermost.size());
  for (size_t level = 1; level < count; ++level)
    chain += Node_Head(head * (count - level) + innermost.size(), 0, true, "X_Version_Info", {});
  return chain + innermost;
}

std::string Version_Block(std::string_view version, std::string_view kind) {
  std::string strings;
  if (kind == "deep_tree") {
    strings = Deep_Chain(10000);
  } else if (kind == "binary_values") {
    // The release's length passes its node: the next node's head follows its four bytes.
    strings =
        Padded(Node("X_Version_Info", false, version, static_cast<uint16_t>(version.size()))) +
        Padded(Node("X_Release_Info", false, "abcd", 200)) +
        Padded(Node("X_DateTime_Info", false, "2024-05-06 and more", 10));
  } else {
    strings = String_Value("X_Version_Info", version) + String_Value("X_Release_Info", "rel") +
              String_Value("X_DateTime_Info", "2024-05-06");
  }
  std::string translation = "\x09\x04\xB0\x04";
  // The translation comes first, so that it is found even where the strings' lengths fail.
  const std::string var =
      Padded(Node("VarFileInfo", true, {}, 0, Padded(Node("Translation", false, translation, 4))));
  const std::string table = Padded(Node("040904B0", true, {}, 0, strings));
  const std::string string_info = Padded(Node("StringFileInfo", true, {}, 0, table));
  return Node("VS_VERSION_INFO", false, Fixed_Info(), 52, var + string_info);
}

// File offsets of the parts the damaged kinds change.
constexpr size_t kPe_Offset = 0x40;
constexpr size_t kOptional = kPe_Offset + 24;
constexpr size_t kSection = kOptional + 240;
constexpr size_t kRaw = 0x200;             // the resource section's bytes
constexpr uint32_t kRva = 0x1000;          // and their address
constexpr size_t kType_Entry = kRaw + 16;  // root directory: one entry, type 16
constexpr size_t kName_Dir = kRaw + 0x18;
constexpr size_t kName_Entry = kName_Dir + 16;
constexpr size_t kLanguage_Dir = kRaw + 0x30;
constexpr size_t kLanguage_Entry = kLanguage_Dir + 16;
constexpr size_t kData_Entry = kRaw + 0x48;
constexpr size_t kBlock = kRaw + 0x58;

// A 64-bit program of headers and one resource section holding the version block.
std::string Sound_Pe(const std::string& block) {
  std::string f(kBlock, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, kPe_Offset);
  f.replace(kPe_Offset, 4, std::string("PE\0\0", 4));
  Put16(f, kPe_Offset + 4, 0x8664);  // machine
  Put16(f, kPe_Offset + 6, 1);       // sections
  Put16(f, kPe_Offset + 20, 240);    // optional header
  Put16(f, kPe_Offset + 22, 0x22);   // executable, large addresses
  Put16(f, kOptional, 0x20B);        // PE32+
  Put32(f, kOptional + 32, 0x1000);  // section alignment
  Put32(f, kOptional + 36, 0x200);   // file alignment
  Put32(f, kOptional + 108, 16);     // data directories
  Put32(f, kOptional + 112 + 16, kRva);
  Put32(f, kOptional + 112 + 20, static_cast<uint32_t>(f.size() - kRaw + block.size()));
  const size_t section_bytes = (kBlock - kRaw + block.size() + 0x1FF) & ~size_t{0x1FF};
  f.replace(kSection, 6, ".rsrc\0", 6);
  Put32(f, kSection + 8, static_cast<uint32_t>(section_bytes));
  Put32(f, kSection + 12, kRva);
  Put32(f, kSection + 16, static_cast<uint32_t>(section_bytes));
  Put32(f, kSection + 20, kRaw);
  Put32(f, kSection + 36, 0x40000040u);  // initialised data, readable
  // Type 16, name 1, language 0409, each directory with one entry by number.
  const struct {
    size_t dir;
    uint32_t id, target;
  } directories[] = {
      {kRaw, 16, 0x80000000u | (kName_Dir - kRaw)},
      {kName_Dir, 1, 0x80000000u | (kLanguage_Dir - kRaw)},
      {kLanguage_Dir, 0x0409, kData_Entry - kRaw},
  };
  for (const auto& d : directories) {
    Put16(f, d.dir + 14, 1);
    Put32(f, d.dir + 16, d.id);
    Put32(f, d.dir + 20, d.target);
  }
  Put32(f, kData_Entry, static_cast<uint32_t>(kRva + kBlock - kRaw));
  Put32(f, kData_Entry + 4, static_cast<uint32_t>(block.size()));
  f += block;
  f.resize(kRaw + section_bytes, '\0');
  return f;
}

}  // namespace

std::optional<std::string> Crafted_Pe(std::string_view kind, std::string_view version) {
  std::string f = Sound_Pe(Version_Block(version, kind));
  const struct {
    const char* kind;
    size_t at;
    uint32_t value;
  } damage[] = {
      {"type_loop", kType_Entry + 4, 0x80000000u},
      {"name_loop", kName_Entry + 4, 0x80000000u | (kName_Dir - kRaw)},
      {"language_loop", kLanguage_Entry + 4, 0x80000000u | (kLanguage_Dir - kRaw)},
      {"data_past_end", kData_Entry, kRva + 0x100000},
      {"raw_data_past_end", kSection + 20, 0xFFFFFE00u},
      {"data_size_wraps", kData_Entry + 4, 0xFFFFFFFFu},
      {"data_address_wraps", kData_Entry, 0xFFFFFFF0u},
      {"pe_offset_wraps", 0x3C, 0xFFFFFFF8u},
  };
  if (kind == "sound" || kind == "deep_tree" || kind == "binary_values") return f;
  if (kind == "many_sections") {
    Put16(f, kPe_Offset + 6, 0xFFFF);
    return f;
  }
  for (const auto& d : damage)
    if (kind == d.kind) {
      Put32(f, d.at, d.value);
      return f;
    }
  return std::nullopt;
}

}  // namespace tq::e2e
