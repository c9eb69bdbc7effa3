// Processes through CreateProcessW; arguments quoted the way the C runtime splits them again.
#include <windows.h>

#include <fstream>

#include "platform/folders/windows_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& arg) {
  // A non-empty argument with no blank or quote passes bare; anything else is quoted, with
  // backslashes doubled only where they precede a quote, so `x\"y` becomes `"x\\\"y"` and `a b\`
  // becomes `"a b\\"`.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled because the closing quote follows them.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE Spawn(const std::string& program, const std::vector<std::string>& args, HANDLE in,
             HANDLE out, HANDLE err) {
  const std::wstring path = folders::WidePath(program);
  // The program path also opens the command line as argv[0], quoted like any argument.
  std::wstring line = Quoted(path);
  for (const std::string& arg : args) line += L" " + Quoted(folders::WidePath(arg));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // Only RunProgram passes handles; ChildProcess passes none, so its child keeps the test's
  // standard streams and inherits no handle.
  const bool redirect = in != nullptr;
  if (redirect) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
  }
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command-line buffer, so it gets the string's mutable data.
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, redirect, 0, nullptr, nullptr,
                        &startup, &process)) {
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  // The thread handle is not needed and is closed at once; the caller owns the process handle.
  return process.hProcess;
}

int WaitForExit(HANDLE process) {
  DWORD code = static_cast<DWORD>(-1);
  // A failed wait or exit-code query gives -1; the process handle is closed either way, so each
  // handle is waited on once.
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process, &code)) {
    code = static_cast<DWORD>(-1);
  }
  ::CloseHandle(process);
  return static_cast<int>(code);
}

HANDLE OpenInheritable(const std::string& path, bool write) {
  // Inheritable, so the child can receive the handle through STARTUPINFO; a write handle creates
  // or truncates its file.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(folders::WidePath(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, bool merge_streams) {
  TempDir io;
  const std::string in_path = io.File("in"), out_path = io.File("out"), err_path = io.File("err");
  std::ofstream(in_path, std::ios::binary) << input;
  ProgramRun run;
  {
    HANDLE in = OpenInheritable(in_path, false);
    HANDLE out = OpenInheritable(out_path, true);
    // When merged, both streams share the out handle, which is then closed only once.
    HANDLE err = merge_streams ? out : OpenInheritable(err_path, true);
    if (HANDLE process = Spawn(program, args, in, out, err)) run.status = WaitForExit(process);
    ::CloseHandle(in);
    ::CloseHandle(out);
    if (!merge_streams) ::CloseHandle(err);
  }
  // The parent's handles were closed in the block above before the files are read back.
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : handle_(reinterpret_cast<intptr_t>(Spawn(program, args, nullptr, nullptr, nullptr))) {}

ChildProcess::~ChildProcess() { Wait(); }

int ChildProcess::Wait() {
  if (handle_) status_ = WaitForExit(reinterpret_cast<HANDLE>(handle_));
  handle_ = 0;
  return status_;
}

std::string SelfPath() {
  // 32768 wide characters covers the longest extended-length path; the returned length excludes
  // the terminating null.
  wchar_t path[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
  return folders::NarrowName(std::wstring(path, length));
}

}  // namespace testing_support
