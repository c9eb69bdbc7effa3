/*
 * Wraps engine failures as DataError with the program's error object and decides whether a failed
 * operation runs again. FromEngineError maps each engine error kind to a generic code with retry
 * and default flags. OfferToHandler first tells any deferral in force of a storage fault, then
 * asks the installed retry policy. StorageFaultOf classifies the operating-system code.
 */
#include "lib/data/data_error.h"

#include <utility>

#include "lib/data/error_deferral.h"
#include "lib/data/escalation.h"

namespace data {
namespace {

std::string Message(const ErrorObject& e) {
  // Example: "SUB/1021 cannot open: BASES/X.DBF"; a file name is preferred over the operation.
  std::string text = e.SUBSYSTEM + "/" + std::to_string(e.SUBCODE) + " " + e.DESCRIPTION;
  if (!e.FILENAME.empty()) return text + ": " + e.FILENAME;
  if (!e.OPERATION.empty()) return text + ": " + e.OPERATION;
  return text;
}

struct KindCodes {
  int gencode;
  bool can_retry;
  bool can_default;
};

KindCodes CodesOf(xbase::ErrorKind kind) {
  using K = xbase::ErrorKind;
  // Open, sharing, lock and write failures may be retried; every kind may be defaulted.
  switch (kind) {
    case K::kOpen:
    case K::kSharingViolation:
      return {EG_OPEN, true, true};
    case K::kCorrupt:
      return {EG_CORRUPTION, false, true};
    case K::kUnsupported:
      return {EG_UNSUPPORTED, false, true};
    case K::kReadOnly:
      return {EG_READONLY, false, true};
    case K::kNoSuchTag:
      return {EG_NOORDER, false, true};
    case K::kNoSuchField:
      return {EG_NOVAR, false, true};
    case K::kExpression:
      return {EG_DATATYPE, false, true};
    case K::kLock:
      return {EG_UNLOCKED, true, true};
    case K::kIo:
      return {EG_WRITE, true, true};
    case K::kArgument:
      return {EG_ARG, false, true};
  }
  // Reached only by a kind value outside the listed ones.
  return {EG_ARG, false, true};
}

}  // namespace

bool OfferToHandler(DataError& error) {
  // Already reported: the caller just rethrows it.
  if (error.reported()) return false;
  // Whoever answers errors, a request hears of every failure of the storage itself.
  const xbase::StorageFault fault = StorageFaultOf(error.error());
  // The deferral hears of the fault even when no policy is installed and before any retry.
  if (ErrorDeferral* deferral = DeferralInForce();
      deferral && fault != xbase::StorageFault::kNone) {
    deferral->StorageFailed(fault, error.error().DESCRIPTION);
  }
  RetryPolicy* policy = InstalledRetryPolicy();
  // Without a policy the error is not marked reported.
  if (!policy) return false;
  // A retry needs both the policy's request and the error's CANRETRY flag.
  if (policy->RunAgain(error.error()) && error.error().CANRETRY) return true;
  error.MarkReported();
  return false;
}

DataError::DataError(ErrorObject error)
    : std::runtime_error(Message(error)), error_(std::move(error)) {}

DataError FromEngineError(const xbase::Error& e, const std::string& subsystem,
                          const std::string& operation) {
  KindCodes codes = CodesOf(e.kind());
  ErrorObject error;
  error.GENCODE = codes.gencode;
  // kOpen: 21, so 1021.
  error.SUBCODE = 1000 + codes.gencode;
  error.OSCODE =
      e.kind() == xbase::ErrorKind::kSharingViolation ? kSharingViolationOsCode : e.os_code();
  error.SUBSYSTEM = subsystem;
  error.DESCRIPTION = e.what();
  error.OPERATION = operation;
  error.FILENAME = e.path();
  error.CANRETRY = codes.can_retry;
  error.CANDEFAULT = codes.can_default;
  return DataError(std::move(error));
}

xbase::StorageFault StorageFaultOf(const ErrorObject& error) {
  // The sharing-violation code is the same on every system and says nothing of the storage.
  if (error.OSCODE == 0 || error.OSCODE == kSharingViolationOsCode)
    return xbase::StorageFault::kNone;
  return xbase::StorageFaultOfCode(error.OSCODE);
}

xbase::StorageFault StorageFaultOf(const std::exception& error) {
  // A DataError is judged by its error object, whose OS code may have been normalised.
  if (const auto* data_error = dynamic_cast<const DataError*>(&error)) {
    return StorageFaultOf(data_error->error());
  }
  if (const auto* engine_error = dynamic_cast<const xbase::Error*>(&error)) {
    return xbase::StorageFaultOf(*engine_error);
  }
  return xbase::StorageFault::kNone;
}

}  // namespace data
