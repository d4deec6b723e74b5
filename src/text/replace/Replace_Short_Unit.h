// Rewriting a short unit (see Replace_Units.cpp): its occurrences are kept as candidates, each
// step is a greedy walk over the candidates of its key, and after a change only the inserted
// values and their edges are looked at again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/replace/Replace_Plan.h"

namespace tq {

class Short_Unit_Rewriter {
 public:
  // A unit that grows past max_bytes is handed over (see Resume_From).
  Short_Unit_Rewriter(Replace_Plan& plan, size_t max_bytes) : plan_(plan), max_bytes_(max_bytes) {}

  // The occurrences in the unit (starts from the unit's start), to be filled before Rewrite.
  std::vector<Replace_Candidate>& Candidates() { return candidates_; }
  // Applies the steps to the unit; true when it changed, its new text then in Text(). A unit
  // that grew long stops early: the steps from Resume_From() on are still to be applied.
  bool Rewrite(const char* unit, size_t n);
  const char* Text() const { return text_.data(); }
  size_t Size() const { return size_; }
  uint32_t Resume_From() const { return resume_from_; }

 private:
  void Rescan(uint32_t from);
  void Update_Candidates(uint32_t k);
  void Find_Edge_Candidates(size_t a, size_t r, uint32_t from);
  void Sort(std::vector<Replace_Candidate>& list);

  Replace_Plan& plan_;
  const size_t max_bytes_;
  uint32_t resume_from_ = kNo_Step;
  std::vector<Replace_Candidate> candidates_, next_, edge_, sorted_;
  std::vector<uint32_t> counts_;
  std::vector<size_t> hits_;
  std::string text_, scratch_;  // the unit's bytes are the first size_ of text_
  size_t size_ = 0;
};

}  // namespace tq
