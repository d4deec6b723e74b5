/*
 * Decodes a request's records into a platform built for this one call, runs tq on it and encodes
 * the outcome as records again. The whole request is read before the run starts, so the folder,
 * clock and variables may stand anywhere in it. A file's bytes and time must follow its name,
 * since they are held until the next name or the end.
 */
#include "Browser_Run.h"

#include <charconv>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/Platform_Browser.h"
#include "text/Case_Fold.h"

namespace tq {
namespace {

// Text without leading digits, or a number too large for 64 bits, gives 0; "12x" gives 12.
int64_t Number_Of(std::string_view text) {
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

void Append_Record(std::string& out, char tag, std::string_view bytes) {
  const auto size = static_cast<uint32_t>(bytes.size());
  out += tag;
  // Low byte first: a length of 258 is written as 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((size >> shift) & 0xFF);
  out.append(bytes);
}

std::string Run_Browser_Request(std::string_view request, const Run_Options& options) {
  std::string answer;
  try {
    Browser_Platform platform;
    std::vector<std::string> params;
    // The file being read: put in place at the next name and at the end.
    std::string name, contents, current = "/";
    int64_t seconds = 0;
    bool pending = false;
    // Bytes or a time that came before the first name are dropped here.
    auto put = [&] {
      if (pending) platform.Add_File(name, std::move(contents), seconds);
      contents.clear();
      seconds = 0;
    };
    for (size_t at = 0; at + 5 <= request.size();) {
      const char tag = request[at];
      uint32_t size = 0;
      for (int i = 0; i < 4; ++i)
        size |= static_cast<uint32_t>(static_cast<unsigned char>(request[at + 1 + i])) << (8 * i);
      at += 5;
      // A record cut short ends the reading, and the run goes on with what came before it.
      // Subtracting keeps the comparison from overflowing.
      if (size > request.size() - at) break;
      const std::string_view bytes = request.substr(at, size);
      at += size;
      switch (tag) {
        case 'a': params.emplace_back(bytes); break;
        case 'f':
          put();
          name = bytes;
          pending = true;
          break;
        case 'c': contents = bytes; break;
        case 't': seconds = Number_Of(bytes); break;
        case 'd': current = bytes; break;
        case 'n': platform.Set_Now(Number_Of(bytes)); break;
        case 'e': {
          // Splits at the first "=", so A=B=C sets A to B=C.
          const size_t equals = bytes.find('=');
          if (equals != bytes.npos)
            platform.Set_Environment_Variable(std::string(bytes.substr(0, equals)),
                                              std::string(bytes.substr(equals + 1)));
          break;
        }
        default: break;
      }
    }
    put();
    platform.Set_Current_Directory(current);
    Set_System_Case(platform.Upper_Case_Table());
    const int code = Run_Tq(platform, params, options);
    Append_Record(answer, 'x', std::to_string(code));
    Append_Record(answer, 'o', platform.Stdout_Text());
    Append_Record(answer, 'r', platform.Stderr_Text());
    for (const std::string& written : platform.Written()) {
      Append_Record(answer, 'f', written);
      Append_Record(answer, 'c', platform.Find_File(written)->contents);
    }
  } catch (const std::bad_alloc&) {
    // Drops records already appended, so the answer holds one exit code.
    answer.clear();
    Append_Record(answer, 'x', "1");
    Append_Record(answer, 'r',
                  "Failure: out of memory in Run_Tq\r\nThe page does not fit into memory.\r\n");
  }
  return answer;
}

}  // namespace tq
