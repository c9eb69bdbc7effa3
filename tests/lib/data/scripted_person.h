#pragma once
// A person for tests: each alert of the data layer is handed to a function, or recorded as
// "caption|text", instead of shown.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/data/escalation.h"

namespace testing_support {

class ScriptedPerson : public data::Person {
 public:
  using Answer = std::function<void(const std::string& text, const std::string& caption)>;
  explicit ScriptedPerson(Answer answer) : answer_(std::move(answer)) {}
  // Records into `alerts`, which must outlive the person.
  explicit ScriptedPerson(std::vector<std::string>& alerts)
      : answer_([&alerts](const std::string& text, const std::string& caption) {
          alerts.push_back(caption + "|" + text);
        }) {}
  void Alert(const std::string& text, const std::string& caption) override {
    answer_(text, caption);
  }

 private:
  Answer answer_;
};

}  // namespace testing_support
