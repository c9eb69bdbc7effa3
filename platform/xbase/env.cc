#include "platform/xbase/env.h"

namespace xbase {
namespace {

Env*& InstalledEnv() {
  static Env* installed = nullptr;
  return installed;
}

}  // namespace

Env& CurrentEnv() {
  Env* installed = InstalledEnv();
  return installed != nullptr ? *installed : PlatformEnv();
}

void SetEnv(Env* env) { InstalledEnv() = env; }

}  // namespace xbase
