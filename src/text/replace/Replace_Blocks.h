// Rewriting a unit (see Replace_Engine.h) as a list of blocks and a queue of events (step,
// block), taken in step order and, within a step, in text order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/Pattern_Finder.h"
#include "text/replace/Replace_Plan.h"

namespace tq {

class Block_Rewriter {
 public:
  // Blocks of about block_bytes: a long search's occurrence may span several, so that a change
  // costs a block and what its edges reach, not the longest search. Neighbouring blocks' order
  // labels start 2^label_bits apart.
  Block_Rewriter(Replace_Plan& plan, size_t block_bytes, int label_bits)
      : plan_(plan),
        block_bytes_(std::max(block_bytes, size_t{1})),
        label_bits_(std::clamp(label_bits, 0, 32)) {}

  // Applies the steps from first_step on to the unit; true when it changed, its new text then
  // given by Emit.
  bool Rewrite(const char* unit, size_t n, uint32_t first_step = 0);
  int64_t Size() const { return unit_size_; }
  // Calls write(data, size) for the new text piece by piece; the pieces of a long unit are
  // released on the way.
  template <class Write>
  void Emit(Write&& write) {
    const bool release = block_count_ > 64;
    for (uint32_t b = head_; b != kNo_Step; b = blocks_[b].next) {
      write(blocks_[b].text.data(), blocks_[b].text.size());
      if (release) std::string().swap(blocks_[b].text);
    }
  }

 private:
  struct Block {
    std::string text;
    uint64_t label = 0;  // increases along the unit
    uint32_t prev = kNo_Step, next = kNo_Step;
    bool alive = false;
  };
  struct Event {
    uint32_t step, block;
    uint64_t label;
    // Removed blocks may share labels with live ones; the block breaks ties, so that copies of
    // one event still come out one after another.
    bool operator>(const Event& o) const {
      if (step != o.step) return step > o.step;
      return label != o.label ? label > o.label : block > o.block;
    }
  };

  uint32_t New_Block();
  void Unlink(uint32_t b);
  void Apply(uint32_t step, uint32_t b);
  // Throws when the replacements step k makes in the blocks it is queued for take the units
  // worked out past the limit (Replace_Plan::Check_Ahead).
  void Count_Ahead(uint32_t k, uint32_t first);
  uint32_t Split(uint32_t b);
  void Relabel(uint64_t min_spacing);
  void Register(uint32_t left, uint32_t first, uint32_t last, uint32_t right, size_t left_need,
                size_t right_need, uint32_t from, const char* whole = nullptr);
  void Push(uint32_t step, uint32_t block);
  // Step k took nothing in block b (data: its bytes and those a match may run on into): its
  // key's occurrences there are queued at their next steps.
  void Hand_On(uint32_t k, uint32_t b, const char* data, size_t n, size_t total);

  Replace_Plan& plan_;
  const size_t block_bytes_;
  const int label_bits_;
  std::vector<Block> blocks_;
  uint32_t block_count_ = 0, head_ = kNo_Step;
  std::vector<Event> heap_;
  int64_t unit_size_ = 0;
  bool unit_changed_ = false;
  std::string region_, scratch_, lookahead_;
  std::vector<std::pair<size_t, uint32_t>> segments_;  // region offset where a block's bytes begin
  std::vector<std::pair<uint32_t, size_t>> back_;
  // Per key: the scan of Register that met it last (its stamp) and the block it started in.
  struct Seen {
    uint32_t stamp = 0, owner = kNo_Step, step = kNo_Step;  // step: queued there, where checked
  };
  std::vector<Seen> seen_;
  uint32_t stamp_ = 0;
  std::vector<size_t> hits_;
  std::vector<uint32_t> ahead_;
  std::vector<std::pair<uint32_t, size_t>> skips_;  // (block, leading bytes gone), Count_Ahead
  Pattern_Finder finder_;
  uint32_t finder_step_ = kNo_Step;
};

}  // namespace tq
