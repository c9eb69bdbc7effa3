#pragma once
// The server window's busy flag (EX_ZIRUVUZ::In_Process) for the length of a scope.

// Marks the window busy while a read or an accept runs, so that the idle sweep keeps its
// hands off the connection table. One run nested in another (inside a message box of the
// table layer) leaves the window busy for the outer one.
class BusyScope {
 public:
  explicit BusyScope(int& flag) : flag_(flag), previous_(flag) { flag_ = 1; }
  ~BusyScope() { flag_ = previous_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& flag_;
  int previous_;
};
