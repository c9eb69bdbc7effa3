/*
 * Keeps the installed person and retry policy as two unowned pointers in one function-local
 * static, which the setters simply overwrite. With no person installed, AlertPerson writes
 * "caption: text" to standard error and returns at once.
 */
#include "lib/data/escalation.h"

#include <cstdio>

namespace data {
namespace {

struct Installed {
  Person* person = nullptr;
  RetryPolicy* retry_policy = nullptr;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

void SetPerson(Person* person) { Current().person = person; }

void SetRetryPolicy(RetryPolicy* policy) { Current().retry_policy = policy; }

void AlertPerson(const std::string& text, const std::string& caption) {
  if (Current().person) {
    Current().person->Alert(text, caption);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

RetryPolicy* InstalledRetryPolicy() { return Current().retry_policy; }

}  // namespace data
