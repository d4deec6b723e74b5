// A failure that nothing in a run handles: it ends the run with the failure report.
#pragma once

#include <stdexcept>
#include <string>

namespace tq {

class Tq_Failure : public std::runtime_error {
 public:
  // kind names the failure, where the routine it arose in; message ends with a full stop.
  Tq_Failure(std::string kind, std::string where, const std::string& message)
      : std::runtime_error(message), kind_(std::move(kind)), where_(std::move(where)) {}
  const std::string& Kind() const { return kind_; }
  const std::string& Where() const { return where_; }

 private:
  std::string kind_;
  std::string where_;
};

}  // namespace tq
