#include "text/Piece_Sharing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tq {
namespace {

// Pieces cover the text in order, each at least piece_bytes long (the last one may be shorter)
// and ending where the rule allows, or at the end.
TEST(Piece_Sharing, Cuts_Where_The_Rule_Allows) {
  const std::string text = "aaaa bb ccccccc d  eeeeeeeeeeee";
  for (size_t piece_bytes : {size_t{1}, size_t{3}, size_t{8}, size_t{100}}) {
    const std::vector<Text_Piece> pieces =
        Cut_Pieces(text, piece_bytes, [&](size_t to) { return text[to - 1] == ' '; });
    size_t at = 0;
    for (const Text_Piece& p : pieces) {
      EXPECT_EQ(p.from, at);
      EXPECT_TRUE(p.to == text.size() || (p.to - p.from >= piece_bytes && text[p.to - 1] == ' '))
          << piece_bytes << ": " << p.from << ".." << p.to;
      at = p.to;
    }
    EXPECT_EQ(at, text.size());
  }
  EXPECT_TRUE(Cut_Pieces("", 4, [](size_t) { return true; }).empty());
}

// Pieces worked out at the same time: each written at its place, unchanged ones copied; no
// change gives false; the limit and a failure in a thread come out of the call, once.
TEST(Piece_Sharing, Rewrites_In_Parallel) {
  const std::unique_ptr<Platform> platform = Make_System_Platform();
  std::string text;
  for (int i = 0; i < 2000; ++i) text += (i % 3 ? "ab " : "x ");
  const std::vector<Text_Piece> pieces =
      Cut_Pieces(text, 16, [&](size_t to) { return text[to - 1] == ' '; });
  ASSERT_GT(pieces.size(), 100u);
  auto doubled_x = [&](size_t k, size_t& size) {
    size = 0;
    bool changed = false;
    for (size_t i = pieces[k].from; i < pieces[k].to; ++i) {
      size += text[i] == 'x' ? 2 : 1;
      changed = changed || text[i] == 'x';
    }
    return changed;
  };
  auto write_x = [&](size_t k, char* out) {
    for (size_t i = pieces[k].from; i < pieces[k].to; ++i) {
      *out++ = text[i];
      if (text[i] == 'x') *out++ = 'x';
    }
  };
  std::string want;
  for (char c : text) want += c == 'x' ? std::string("xx") : std::string(1, c);
  for (Platform* p : {static_cast<Platform*>(nullptr), platform.get()}) {
    std::string out;
    EXPECT_TRUE(Rewrite_In_Pieces(
        text, pieces, p, SIZE_MAX, doubled_x, write_x, [] { throw std::length_error("limit"); },
        out));
    EXPECT_EQ(out, want);
    EXPECT_FALSE(Rewrite_In_Pieces(
        text, pieces, p, SIZE_MAX, [](size_t, size_t&) { return false; },
        [](size_t, char*) { FAIL(); }, [] {}, out));
    EXPECT_THROW(Rewrite_In_Pieces(
                     text, pieces, p, want.size() - 1, doubled_x, write_x,
                     [] { throw std::length_error("limit"); }, out),
                 std::length_error);
    std::atomic<int> thrown{0};
    EXPECT_THROW(Share_Out(p, pieces.size(),
                           [&](size_t k) {
                             if (k % 7 == 3) {
                               ++thrown;
                               throw std::runtime_error("piece " + std::to_string(k));
                             }
                           }),
                 std::runtime_error);
    EXPECT_GE(thrown.load(), 1);
  }
}

}  // namespace
}  // namespace tq
