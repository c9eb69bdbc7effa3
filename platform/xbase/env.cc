/*
 * Keeps the Env that opens go through and tells which storage fault an engine error stands for.
 */
#include "platform/xbase/env.h"

#include "platform/xbase/error.h"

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

StorageFault StorageFaultOf(const Error& error) {
  switch (error.kind()) {
    // Only these kinds carry an operating-system code to classify; every other kind answers kNone.
    case ErrorKind::kOpen:
    case ErrorKind::kIo:
    case ErrorKind::kLock:
      return StorageFaultOfCode(error.os_code());
    default:
      return StorageFault::kNone;
  }
}

}  // namespace xbase
